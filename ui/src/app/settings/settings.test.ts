import { TestBed } from '@angular/core/testing';
import { provideRouter } from '@angular/router';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { NotificationService } from '../core/notification-service';
import { ToastService } from '../core/toast-service';
import { FakeIpc } from '../testing/fake-ipc';
import { Settings, playbackFailureText } from './settings';

describe('Settings', () => {
  let ipc: FakeIpc;

  beforeEach(() => {
    localStorage.clear();
    vi.spyOn(console, 'log').mockImplementation(() => {});
    vi.spyOn(console, 'error').mockImplementation(() => {});
    ipc = new FakeIpc()
      .on('get_log_file_path_cmd', () => '/home/u/Library/Application Support/Morvo/morvo_detections.log')
      .on('plugin:autostart|is_enabled', () => false)
      .on('plugin:notification|is_permission_granted', () => false)
      .install();
    TestBed.configureTestingModule({ providers: [provideRouter([])] });
  });

  afterEach(() => {
    TestBed.resetTestingModule();
    FakeIpc.uninstall();
    vi.restoreAllMocks();
  });

  async function open() {
    const fixture = TestBed.createComponent(Settings);
    await fixture.whenStable();
    await fixture.componentInstance.ngOnInit();
    fixture.detectChanges();
    await fixture.whenStable();
    return { fixture, page: fixture.nativeElement as HTMLElement };
  }

  it('shows a stored volume below the slider range as it is, with the slider at its lowest', async () => {
    localStorage.setItem('alertVolume', '10');
    const { page } = await open();
    expect(page.querySelector('.volume-value')?.textContent).toBe('10%');
    const slider = page.querySelector('#volume') as HTMLInputElement;
    expect(slider.value).toBe('25');
    slider.value = '30';
    slider.dispatchEvent(new Event('input'));
    expect(localStorage.getItem('alertVolume')).toBe('30');
  });

  it('stops a playing preview when another sound is picked, and follows the volume while playing', async () => {
    const play = vi.spyOn(HTMLMediaElement.prototype, 'play').mockResolvedValue(undefined);
    const pause = vi.spyOn(HTMLMediaElement.prototype, 'pause').mockImplementation(() => {});
    const fetched = vi
      .spyOn(globalThis, 'fetch')
      .mockResolvedValue({ ok: true, blob: async () => new Blob(['mp3']) } as Response);
    URL.createObjectURL = vi.fn(() => 'blob:sound');
    URL.revokeObjectURL = vi.fn();
    const { fixture, page } = await open();
    (page.querySelector('.play') as HTMLButtonElement).click();
    await vi.waitFor(() => expect(play).toHaveBeenCalledTimes(1));
    fixture.detectChanges();
    // Played from memory: the web view's player takes no source from the app's scheme.
    expect(fetched).toHaveBeenCalledWith('assets/beep-warning.mp3');
    expect((play.mock.contexts[0] as HTMLAudioElement).src).toBe('blob:sound');
    expect((play.mock.contexts[0] as HTMLAudioElement).volume).toBe(0.75);
    expect((page.querySelector('.play') as HTMLButtonElement).disabled).toBe(true);
    expect(page.querySelector('.playing')?.textContent).toContain('Playing alert...');

    (fixture.componentInstance as unknown as { pickSound(v: string): void }).pickSound('soft-bell.mp3');
    await fixture.whenStable();
    expect(pause).toHaveBeenCalledTimes(1);
    expect(URL.revokeObjectURL).toHaveBeenCalledWith('blob:sound');
    expect((page.querySelector('.play') as HTMLButtonElement).disabled).toBe(false);
    expect(localStorage.getItem('selectedAlert')).toBe('soft-bell.mp3');
  });

  it('says the file may not be found when the sound cannot be fetched', async () => {
    vi.spyOn(globalThis, 'fetch').mockResolvedValue({ ok: false, status: 404, statusText: 'Not Found' } as Response);
    const { fixture, page } = await open();
    (page.querySelector('.play') as HTMLButtonElement).click();
    await vi.waitFor(() => {
      fixture.detectChanges();
      expect(page.querySelector('.box.error')?.textContent).toBe('Failed to play alert. File may not be found.');
    });
    expect((page.querySelector('.play') as HTMLButtonElement).disabled).toBe(false);
  });

  it.each([
    [{ name: 'NotAllowedError' }, 'Failed to play alert. Audio playback blocked. Please interact with the page first.'],
    [{ name: 'NotSupportedError' }, 'Failed to play alert. Audio format not supported.'],
    [new Error('decoder crashed'), 'Failed to play alert. decoder crashed'],
    [{}, 'Failed to play alert. Unknown error.'],
  ])('turns a refused playback %o into its text', (error, text) => {
    expect(playbackFailureText(error)).toBe(text);
  });

  it('leaves notifications off when permission is refused', async () => {
    const notifications = TestBed.inject(NotificationService);
    vi.spyOn(notifications, 'requestPermission').mockResolvedValue(false);
    const { fixture, page } = await open();
    (page.querySelectorAll('app-switch .switch')[0] as HTMLButtonElement).click();
    await fixture.whenStable();
    expect(notifications.isEnabled()).toBe(false);
    expect(page.querySelectorAll('app-switch .switch')[0].getAttribute('aria-checked')).toBe('false');
    expect(console.log).toHaveBeenCalledWith('Notification permission denied');
  });

  it('keeps the launch switch and says so when autostart cannot be changed', async () => {
    ipc.on('plugin:autostart|enable', () => {
      throw 'Failed to write autostart entry: Read-only file system (os error 30)';
    });
    const toasts = TestBed.inject(ToastService);
    const error = vi.spyOn(toasts, 'error').mockImplementation(() => {});
    const { fixture, page } = await open();
    const launch = () => page.querySelectorAll('app-switch .switch')[1] as HTMLButtonElement;
    launch().click();
    await fixture.whenStable();
    expect(error).toHaveBeenCalledWith('Failed to update autostart setting');
    expect(launch().getAttribute('aria-checked')).toBe('false');
  });
});
