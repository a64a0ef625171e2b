import { Component, OnInit, computed, inject, signal } from '@angular/core';
import { BackendService, inDesktopShell } from '../core/backend-service';
import { PREF } from '../core/preferences';
import { DetectorService } from '../detection/detector-service';
import { Dropdown } from '../layout/dropdown';

interface Camera {
  path: string;
  name: string;
}

/** Which camera the detector watches through; a running detector restarts on a change. */
@Component({
  selector: 'app-camera-choice',
  imports: [Dropdown],
  template: `
    @if (!loaded()) {
      <p class="line">Looking for cameras...</p>
    } @else if (cameras().length === 0) {
      <p class="line" data-testid="no-camera">No camera found. Please connect a camera and try again.</p>
    } @else {
      <app-dropdown
        label="Camera"
        [options]="options()"
        [selectedValue]="shown()"
        (selectionChange)="choose($event)"
      />
      @if (missingNote(); as note) {
        <p class="note" data-testid="camera-missing">{{ note }}</p>
      }
    }
    @if (failure(); as text) {
      <p class="note failure" role="alert">{{ text }}</p>
    }
  `,
  styles: `
    .line,
    .note {
      margin: 0.5rem 0 0;
      font-size: 0.8125rem;
      color: var(--muted-foreground);
    }
    .failure {
      color: var(--danger-fg);
    }
  `,
})
export class CameraChoice implements OnInit {
  private readonly backend = inject(BackendService);
  private readonly detector = inject(DetectorService);

  protected readonly cameras = signal<Camera[]>([]);
  protected readonly loaded = signal(false);
  protected readonly chosen = signal(localStorage.getItem(PREF.cameraDevice) ?? '');
  protected readonly failure = signal<string | null>(null);
  protected readonly options = computed(() => this.cameras().map((c) => ({ value: c.path, label: c.name })));
  /** The camera in use: the chosen one when connected, else the first (as the detector falls back). */
  protected readonly shown = computed(() => {
    const cameras = this.cameras();
    return cameras.find((c) => c.path === this.chosen())?.path ?? cameras[0]?.path ?? '';
  });
  protected readonly missingNote = computed(() => {
    const chosen = this.chosen();
    const cameras = this.cameras();
    if (!chosen || cameras.some((c) => c.path === chosen)) return null;
    return `The camera you chose (${chosen}) is not connected: ${cameras[0].name} is used until it is back.`;
  });

  async ngOnInit(): Promise<void> {
    if (inDesktopShell()) {
      try {
        this.cameras.set(await this.backend.invoke('list_cameras'));
      } catch (error) {
        console.error('Failed to list cameras:', error);
      }
    }
    this.loaded.set(true);
  }

  protected async choose(path: string): Promise<void> {
    this.failure.set(null);
    this.chosen.set(path);
    localStorage.setItem(PREF.cameraDevice, path);
    void this.detector.syncSettings();
    try {
      await this.detector.restartWithCurrentSettings();
    } catch (error) {
      console.error('Error restarting detector:', error);
      this.failure.set('Failed to switch cameras: start the detector again.');
    }
  }
}
