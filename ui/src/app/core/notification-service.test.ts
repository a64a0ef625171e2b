import { TestBed } from '@angular/core/testing';
import { provideRouter, Router } from '@angular/router';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { FakeIpc } from '../testing/fake-ipc';
import { NotificationService } from './notification-service';

class FakeNotification extends EventTarget {
  static permission = 'granted';
  static shown: FakeNotification[] = [];
  static requestPermission = vi.fn(async () => FakeNotification.permission);
  onclick: (() => void) | null = null;
  onclose: (() => void) | null = null;
  onerror: (() => void) | null = null;
  closed = false;
  constructor(
    readonly title: string,
    readonly options: NotificationOptions,
  ) {
    super();
    FakeNotification.shown.push(this);
  }
  close(): void {
    if (this.closed) return;
    this.closed = true;
    this.onclose?.();
  }
}

describe('NotificationService', () => {
  let ipc: FakeIpc;

  beforeEach(() => {
    vi.useFakeTimers();
    vi.spyOn(console, 'log').mockImplementation(() => {});
    localStorage.clear();
    FakeNotification.permission = 'granted';
    FakeNotification.shown = [];
    vi.stubGlobal('Notification', FakeNotification);
    ipc = new FakeIpc().on('focus_window', () => null).install();
    TestBed.configureTestingModule({ providers: [provideRouter([])] });
  });

  afterEach(() => {
    TestBed.resetTestingModule();
    FakeIpc.uninstall();
    vi.unstubAllGlobals();
    vi.useRealTimers();
  });

  async function enabledService(): Promise<NotificationService> {
    localStorage.setItem('notificationSettings', JSON.stringify({ enabled: true, permission: 'granted' }));
    const service = TestBed.inject(NotificationService);
    await vi.advanceTimersByTimeAsync(0);
    return service;
  }

  it('shows at most one detection notification per active period', async () => {
    const service = await enabledService();
    await service.showDetectionNotification();
    await vi.advanceTimersByTimeAsync(5000);
    await service.showDetectionNotification();
    expect(FakeNotification.shown).toHaveLength(1);
    expect(FakeNotification.shown[0].title).toBe('Nail Biting Detected');
    expect(FakeNotification.shown[0].options).toMatchObject({
      body: "I'm detecting you're biting your nails, let's talk about it",
      tag: 'nail-biting-detection',
      requireInteraction: true,
    });
    await vi.advanceTimersByTimeAsync(8000); // 13 s after the first
    await service.showDetectionNotification();
    expect(FakeNotification.shown).toHaveLength(2);
  });

  it('stays silent when off or without permission, and never prompts on detection', async () => {
    const off = TestBed.inject(NotificationService);
    await off.showDetectionNotification();
    expect(FakeNotification.shown).toHaveLength(0);
    TestBed.resetTestingModule();
    TestBed.configureTestingModule({ providers: [provideRouter([])] });
    FakeNotification.permission = 'default';
    const noPermission = await enabledService();
    await noPermission.showDetectionNotification();
    expect(FakeNotification.shown).toHaveLength(0);
    expect(FakeNotification.requestPermission).not.toHaveBeenCalled();
  });

  it('removes stored settings that are not JSON', () => {
    vi.spyOn(console, 'error').mockImplementation(() => {});
    localStorage.setItem('notificationSettings', '{');
    const service = TestBed.inject(NotificationService);
    expect(service.isEnabled()).toBe(false);
    expect(localStorage.getItem('notificationSettings')).toBeNull();
  });

  it('a click, or the next focus after a notification, opens the journal; an answer on it does not', async () => {
    const service = await enabledService();
    const router = TestBed.inject(Router);
    const navigate = vi.spyOn(router, 'navigate').mockResolvedValue(true);
    await service.showDetectionNotification();
    FakeNotification.shown[0].onclick?.();
    expect(navigate).toHaveBeenCalledWith(['/journal']);
    window.dispatchEvent(new Event('focus')); // the click already consumed the expectation
    expect(ipc.calls('focus_window')).toHaveLength(0);

    await vi.advanceTimersByTimeAsync(13_000);
    await service.showDetectionNotification();
    window.dispatchEvent(new Event('focus'));
    expect(ipc.calls('focus_window')).toHaveLength(1);
    expect(navigate).toHaveBeenCalledTimes(2);

    // "Not biting" answers the notification: the next focus leads nowhere.
    await vi.advanceTimersByTimeAsync(13_000);
    const actions: string[] = [];
    await service.showDetectionNotification((action) => actions.push(action));
    const acted = Object.assign(new Event('action'), { action: 'not-biting' });
    (FakeNotification.shown[2] as unknown as { onaction: (e: Event) => void }).onaction(acted);
    expect(actions).toEqual(['not-biting']);
    window.dispatchEvent(new Event('focus'));
    expect(ipc.calls('focus_window')).toHaveLength(1);
    expect(navigate).toHaveBeenCalledTimes(2);
  });

  it('sends the test notification even when the setting is off', async () => {
    const service = TestBed.inject(NotificationService);
    await vi.advanceTimersByTimeAsync(0);
    await service.testNotification();
    expect(FakeNotification.shown.map((n) => n.title)).toEqual(['Test Notification']);
  });
});
