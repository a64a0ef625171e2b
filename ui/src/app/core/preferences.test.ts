import { beforeEach, describe, expect, it } from 'vitest';
import { DEFAULT_ALERT, detectorSettings, readLeadingInteger, storedVolume } from './preferences';

describe('preferences', () => {
  beforeEach(() => localStorage.clear());

  it.each([
    ['150', 100],
    ['-5', 0],
    ['abc', null],
    ['42.7', 42],
    ['80.9', 80],
    ['  +60px', 60],
    ['', null],
  ])('reads the stored volume %j as %j', (stored, expected) => {
    localStorage.setItem('alertVolume', stored);
    expect(storedVolume()).toBe(expected);
  });

  it('reads integers like strtol', () => {
    expect(readLeadingInteger(null)).toBeNull();
    expect(readLeadingInteger('- 5')).toBeNull();
    expect(readLeadingInteger('\t-7x')).toBe(-7);
  });

  it('starts with the default alert and volume on fresh storage', () => {
    expect(detectorSettings()).toEqual({ alert: DEFAULT_ALERT, volume: 75, camera: '' });
  });

  it('uses "silent" only when silent mode is exactly "true"', () => {
    localStorage.setItem('selectedAlert', 'soft-bell.mp3');
    localStorage.setItem('silentMode', 'TRUE');
    expect(detectorSettings().alert).toBe('soft-bell.mp3');
    localStorage.setItem('silentMode', 'true');
    expect(detectorSettings()).toEqual({ alert: 'silent', volume: 75, camera: '' });
  });

  it('treats an empty alert as the default and keeps unknown names unchanged', () => {
    localStorage.setItem('selectedAlert', '');
    expect(detectorSettings().alert).toBe(DEFAULT_ALERT);
    localStorage.setItem('selectedAlert', 'custom.mp3');
    expect(detectorSettings().alert).toBe('custom.mp3');
  });
});
