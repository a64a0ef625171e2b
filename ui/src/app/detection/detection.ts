import { Component, ElementRef, OnDestroy, OnInit, inject, signal, viewChild } from '@angular/core';
import { Subscription } from 'rxjs';
import {
  AlertTriangle, Camera, CheckCircle2, LucideAngularModule, Play, Square, Volume2, VolumeX, X,
} from 'lucide-angular';
import { DetectorService } from './detector-service';
import { PREF, isSilentMode } from '../core/preferences';
import { Card } from '../layout/card';

const ATTACH_DELAY_MS = 200;

/** The Live Monitor: starts and stops the detector, silent mode, and the camera preview. */
@Component({
  selector: 'app-detection',
  imports: [Card, LucideAngularModule],
  templateUrl: './detection.html',
  styleUrl: './detection.css',
})
export class Detection implements OnInit, OnDestroy {
  private readonly detector = inject(DetectorService);
  protected readonly icons = { AlertTriangle, Camera, CheckCircle2, Play, Square, Volume2, VolumeX, X };

  protected readonly isRunning = this.detector.isRunning;
  protected readonly isReady = this.detector.isReady;
  protected readonly errorMessage = signal<string | Error | null>(null);
  protected readonly isCameraActive = signal(false);
  protected readonly isSilentMode = signal(false);
  private mediaStream: MediaStream | null = null;
  private readySubscription: Subscription | null = null;
  private readonly video = viewChild<ElementRef<HTMLVideoElement>>('video');

  ngOnInit(): void {
    this.isSilentMode.set(isSilentMode());
    this.readySubscription = this.detector.isReady$.subscribe((ready) => {
      if (ready) {
        console.log('Detector is ready, starting camera preview');
        void this.startPreview();
      } else {
        this.stopPreview();
      }
    });
  }

  ngOnDestroy(): void {
    this.stopPreview();
    this.readySubscription?.unsubscribe();
  }

  protected errorText(): string {
    const error = this.errorMessage();
    return error instanceof Error ? String(error) : (error ?? '');
  }

  protected async start(): Promise<void> {
    this.errorMessage.set(null);
    try {
      await this.detector.startDetector();
    } catch (error) {
      this.errorMessage.set(error instanceof Error ? error : String(error));
    }
  }

  protected async stop(): Promise<void> {
    this.errorMessage.set(null);
    this.stopPreview();
    try {
      await this.detector.stopDetector();
    } catch (error) {
      this.errorMessage.set(error instanceof Error ? error : String(error));
    }
  }

  protected async toggleSilentMode(): Promise<void> {
    const silent = !this.isSilentMode();
    this.isSilentMode.set(silent);
    localStorage.setItem(PREF.silentMode, silent ? 'true' : 'false');
    if (!this.detector.isRunning()) return;
    console.log('Detector is running, restarting with new silent mode setting...');
    try {
      await this.detector.restartWithCurrentSettings();
    } catch (error) {
      console.error('Error restarting detector:', error);
      this.errorMessage.set('Failed to apply silent mode change');
    }
  }

  protected closeError(): void {
    this.errorMessage.set(null);
  }

  private async startPreview(): Promise<void> {
    this.stopPreview();
    try {
      const stream = await navigator.mediaDevices.getUserMedia({
        video: { width: { ideal: 1280 }, height: { ideal: 720 }, facingMode: 'user' },
        audio: false,
      });
      this.mediaStream = stream;
      this.isCameraActive.set(true);
      setTimeout(() => {
        const video = this.video()?.nativeElement;
        if (!video || this.mediaStream !== stream) return;
        video.srcObject = stream;
        video.onloadedmetadata = () => {
          video.play().catch((error: unknown) => {
            if ((error as DOMException)?.name !== 'AbortError') console.error('Error starting video playback:', error);
          });
        };
      }, ATTACH_DELAY_MS);
    } catch (error) {
      console.error('Failed to access camera:', error);
    }
  }

  private stopPreview(): void {
    this.mediaStream?.getTracks().forEach((track) => track.stop());
    this.mediaStream = null;
    this.isCameraActive.set(false);
    const video = this.video()?.nativeElement;
    if (video) {
      video.pause();
      video.srcObject = null;
    }
  }
}
