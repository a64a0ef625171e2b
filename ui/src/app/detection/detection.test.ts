import { describe, expect, it } from 'vitest';
import { errorParts } from './detection';

describe('the error box text', () => {
  const report = [
    'Error: Detector exited during startup with status 256 (exit code 1). Recent logs:',
    '[Python stderr] [ WARN:0@0.021] global cap_v4l.cpp:982 open VIDEOIO(V4L2:/dev/video0): can\'t open camera by index',
    '[Python stdout] loading models',
    '[Python stderr] Camera 0 is busy (used by another program)',
    "[Python stderr] (morvo:8542): GStreamer-CRITICAL **: 21:47:07.835: gst_element_post_message: assertion 'GST_IS_ELEMENT (element)' failed",
  ].join('\n');

  it.each([
    ['Error: Detector is already running', 'Error: Detector is already running', null],
    ['No detector process is running', 'No detector process is running', null],
    [report, 'Error: Camera 0 is busy (used by another program)', report],
    [
      'Detector process has finished with error - status: 256 (exit code 1)\n[Python stderr] Camera 0 stopped delivering frames',
      'Camera 0 stopped delivering frames',
      'Detector process has finished with error - status: 256 (exit code 1)\n[Python stderr] Camera 0 stopped delivering frames',
    ],
    ['Error: exited. Recent logs:\n[Python stdout] only output', 'Error: exited. Recent logs:', 'Error: exited. Recent logs:\n[Python stdout] only output'],
  ])('%s leads with its reason', (text, lead, details) => {
    expect(errorParts(text)).toEqual({ lead, details });
  });
});
