import { TestBed } from '@angular/core/testing';
import { Router, provideRouter } from '@angular/router';
import { Component } from '@angular/core';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { FakeIpc } from './testing/fake-ipc';
import { App } from './app';

@Component({ template: 'page' })
class PageStub {}

describe('App', () => {
  beforeEach(() => {
    vi.spyOn(console, 'log').mockImplementation(() => {});
    localStorage.clear();
    localStorage.setItem('hasCompletedWelcome', 'true');
    new FakeIpc()
      .on('get_detector_status', () => false)
      .on('read_log_file', () => '')
      .on('plugin:autostart|enable', () => null)
      .install();
    TestBed.configureTestingModule({
      providers: [
        provideRouter([
          { path: '', pathMatch: 'full', redirectTo: 'home' },
          { path: 'home', component: PageStub },
          { path: 'dashboard', component: PageStub },
          { path: 'dashboard/detail', component: PageStub },
        ]),
      ],
    });
  });
  afterEach(() => {
    TestBed.resetTestingModule();
    FakeIpc.uninstall();
  });

  async function activeLabels(url: string): Promise<string[]> {
    const fixture = TestBed.createComponent(App);
    await TestBed.inject(Router).navigateByUrl(url);
    await fixture.whenStable();
    return [...(fixture.nativeElement as HTMLElement).querySelectorAll('.nav-item.active .nav-label')].map(
      (e) => e.textContent ?? '',
    );
  }

  it.each([[null], ['yes'], ['TRUE']])('shows only the welcome flow while the stored flag is %s', async (flag) => {
    if (flag === null) localStorage.removeItem('hasCompletedWelcome');
    else localStorage.setItem('hasCompletedWelcome', flag);
    const fixture = TestBed.createComponent(App);
    await fixture.whenStable();
    const page = fixture.nativeElement as HTMLElement;
    expect(page.querySelector('app-welcome-modal')).not.toBeNull();
    expect(page.querySelector('nav')).toBeNull();
    (page.querySelector('app-welcome-screen .skip') as HTMLButtonElement).click();
    await fixture.whenStable();
    expect(page.querySelector('app-welcome-modal')).toBeNull();
    expect(page.querySelector('nav')).not.toBeNull();
    expect(localStorage.getItem('hasCompletedWelcome')).toBe('true');
  });

  it('marks Home only on exactly /home, the others by prefix', async () => {
    expect(await activeLabels('/')).toEqual(['Home']);
    expect(await activeLabels('/dashboard/detail')).toEqual(['Dashboard']);
  });

  it('switches launching at login on, on the first launch only', async () => {
    TestBed.createComponent(App).detectChanges();
    await vi.waitFor(() => expect(localStorage.getItem('hasEnabledAutostart')).toBe('true'));
  });
});
