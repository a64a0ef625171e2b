import { TestBed } from '@angular/core/testing';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { BackendService, inDesktopShell } from './backend-service';

describe('BackendService', () => {
  afterEach(() => {
    delete window.__MORVO_IPC__;
  });

  it('passes the command and its arguments to the shell channel', async () => {
    const invoke = vi.fn().mockResolvedValue('Hello, Ada');
    window.__MORVO_IPC__ = { invoke };
    const backend = TestBed.inject(BackendService);
    await expect(backend.invoke('greet', { name: 'Ada' })).resolves.toBe('Hello, Ada');
    expect(invoke).toHaveBeenCalledWith('greet', { name: 'Ada' });
  });

  it('sends an empty object for commands without arguments and keeps error texts', async () => {
    const invoke = vi.fn().mockRejectedValue('No detector process is running');
    window.__MORVO_IPC__ = { invoke };
    const backend = TestBed.inject(BackendService);
    await expect(backend.invoke('stop_detector')).rejects.toBe('No detector process is running');
    expect(invoke).toHaveBeenCalledWith('stop_detector', {});
  });

  it('rejects outside the desktop shell', async () => {
    expect(inDesktopShell()).toBe(false);
    await expect(TestBed.inject(BackendService).invoke('get_detector_status')).rejects.toBe(
      'The desktop shell is not available',
    );
  });
});
