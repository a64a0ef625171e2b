import { Component, OnDestroy, effect, input, output, signal } from '@angular/core';
import { Camera, LucideAngularModule } from 'lucide-angular';
import { inDesktopShell } from '../core/backend-service';

/** Where the shell serves the detector's latest preview frame. */
export const PREVIEW_URL = 'morvo://localhost/__preview/frame';
const FRAME_INTERVAL_MS = 66; // about 15 frames a second at most
const WAITING_INTERVAL_MS = 250; // while no new frame comes

/**
 * The camera as the detector sees it. The detector is the camera's only
 * user (a Linux camera streams to one program at a time), so the preview
 * shows the frames it hands over rather than opening the camera again.
 */
@Component({
  selector: 'app-camera-preview',
  imports: [LucideAngularModule],
  template: `
    <div class="camera">
      @if (frameUrl(); as url) {
        <img [src]="url" alt="Camera preview" [class.mirrored]="mirrored()" />
      } @else {
        <div class="camera-overlay">
          <lucide-icon [img]="Camera" [size]="32" />
          <p>Initializing camera...</p>
        </div>
      }
    </div>
  `,
  styles: `
    .camera {
      position: relative;
      aspect-ratio: 16 / 9;
      background: #000;
      border-radius: var(--radius);
      overflow: hidden;
    }
    img {
      width: 100%;
      height: 100%;
      object-fit: cover;
      display: block;
    }
    .mirrored {
      transform: scaleX(-1);
    }
    .camera-overlay {
      position: absolute;
      inset: 0;
      display: flex;
      flex-direction: column;
      align-items: center;
      justify-content: center;
      gap: 0.5rem;
      background: var(--muted);
      color: var(--muted-foreground);
      font-size: 0.875rem;
    }
    .camera-overlay p {
      margin: 0;
    }
  `,
})
export class CameraPreview implements OnDestroy {
  /** Frames are fetched while this is true (the detector is ready). */
  readonly active = input(false);
  readonly mirrored = input(false);
  /** Whether a frame is on screen. */
  readonly showing = output<boolean>();
  protected readonly Camera = Camera;
  protected readonly frameUrl = signal<string | null>(null);
  private lastFrame = 0;
  private session = 0;

  constructor() {
    effect(() => {
      if (this.active()) this.start();
      else this.stop();
    });
  }

  ngOnDestroy(): void {
    this.stop();
  }

  private start(): void {
    const session = ++this.session;
    const next = async (): Promise<void> => {
      if (session !== this.session) return;
      let gotFrame = false;
      try {
        gotFrame = await this.fetchFrame(session);
      } catch (error) {
        console.error('[CameraPreview] Error fetching a preview frame:', error);
      }
      if (session === this.session) setTimeout(() => void next(), gotFrame ? FRAME_INTERVAL_MS : WAITING_INTERVAL_MS);
    };
    if (inDesktopShell()) void next();
  }

  private stop(): void {
    this.session++;
    this.lastFrame = 0;
    this.show(null);
  }

  /** Shows the next frame if there is one; says whether there was. */
  private async fetchFrame(session: number): Promise<boolean> {
    const response = await fetch(`${PREVIEW_URL}?after=${this.lastFrame}`, { cache: 'no-store' });
    if (session !== this.session || response.status !== 200) return false;
    const number = Number(response.headers.get('X-Preview-Frame') ?? 0);
    const blob = await response.blob();
    if (session !== this.session) return false;
    this.lastFrame = number;
    this.show(URL.createObjectURL(blob));
    return true;
  }

  private show(url: string | null): void {
    const previous = this.frameUrl();
    this.frameUrl.set(url);
    if (previous) URL.revokeObjectURL(previous);
    this.showing.emit(url !== null);
  }
}
