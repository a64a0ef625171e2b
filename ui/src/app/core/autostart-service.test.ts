import { TestBed } from '@angular/core/testing';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { FakeIpc } from '../testing/fake-ipc';
import { AutostartService } from './autostart-service';

describe('AutostartService', () => {
  beforeEach(() => {
    localStorage.clear();
    vi.spyOn(console, 'log').mockImplementation(() => {});
    vi.spyOn(console, 'error').mockImplementation(() => {});
  });
  afterEach(() => FakeIpc.uninstall());

  it('enables once on the first launch, and tries again after a failure', async () => {
    let fail = true;
    const ipc = new FakeIpc()
      .on('plugin:autostart|enable', () => {
        if (fail) throw 'no autostart folder';
        return null;
      })
      .install();
    const autostart = TestBed.inject(AutostartService);
    await autostart.enableOnFirstLaunch();
    expect(localStorage.getItem('hasEnabledAutostart')).toBeNull();
    fail = false;
    await autostart.enableOnFirstLaunch();
    expect(localStorage.getItem('hasEnabledAutostart')).toBe('true');
    await autostart.enableOnFirstLaunch();
    expect(ipc.calls('plugin:autostart|enable')).toHaveLength(2);
  });

  it('reads a failed query as disabled', async () => {
    new FakeIpc()
      .on('plugin:autostart|is_enabled', () => {
        throw 'broken';
      })
      .install();
    await expect(TestBed.inject(AutostartService).isEnabled()).resolves.toBe(false);
  });
});
