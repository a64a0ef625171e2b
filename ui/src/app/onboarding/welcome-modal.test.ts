import { TestBed } from '@angular/core/testing';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { FakeIpc } from '../testing/fake-ipc';
import { cameraErrorText } from './camera-step';
import { WelcomeModal } from './welcome-modal';

describe('WelcomeModal', () => {
  beforeEach(() => {
    vi.spyOn(console, 'error').mockImplementation(() => {});
    new FakeIpc().on('get_detector_status', () => false).on('stop_detector', () => 'Detector stopped successfully').install();
  });
  afterEach(() => {
    TestBed.resetTestingModule();
    FakeIpc.uninstall();
    vi.restoreAllMocks();
  });

  it('goes from welcome to the steps and back, and completes by skipping', async () => {
    const fixture = TestBed.createComponent(WelcomeModal);
    const completed = vi.fn();
    fixture.componentInstance.completed.subscribe(completed);
    const page = fixture.nativeElement as HTMLElement;
    await fixture.whenStable();
    (page.querySelector('app-welcome-screen .start') as HTMLButtonElement).click();
    await fixture.whenStable();
    expect(page.querySelector('app-setup-steps .progress')?.textContent).toBe('Progress: 0/3 steps completed');
    const continueButton = page.querySelector('app-setup-steps .continue') as HTMLButtonElement;
    expect(continueButton.disabled).toBe(true);
    expect(continueButton.textContent?.trim()).toBe('Complete all steps to continue');
    expect(page.querySelector('app-detection-step .muted')?.textContent).toBe('Complete camera setup first');
    expect(page.querySelector('app-journal-step .muted')?.textContent).toBe('Complete detection test first');

    (page.querySelector('app-setup-steps .back') as HTMLButtonElement).click();
    await fixture.whenStable();
    expect(page.querySelector('app-setup-steps')).toBeNull();
    expect(completed).not.toHaveBeenCalled();
    (page.querySelector('app-welcome-screen .skip') as HTMLButtonElement).click();
    expect(completed).toHaveBeenCalledTimes(1);
  });

  it.each([
    ['NotAllowedError', 'Camera access denied. Please enable it in your browser settings.'],
    ['NotFoundError', 'No camera found. Please connect a camera and try again.'],
    ['NotReadableError', 'Camera is in use by another program. Close it and try again.'],
    ['OverconstrainedError', 'Failed to access camera. Please try again.'],
  ])('explains a camera refused with %s', (name, text) => {
    expect(cameraErrorText(new DOMException('x', name))).toBe(text);
  });
});
