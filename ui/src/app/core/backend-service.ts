import { Injectable } from '@angular/core';

/** The channel the desktop shell injects into the page. */
export interface MorvoIpc {
  invoke(command: string, args?: Record<string, unknown>): Promise<unknown>;
}

declare global {
  interface Window {
    __MORVO_IPC__?: MorvoIpc;
  }
}

/** Whether the detector can open its camera (or test source) now. */
export type CameraState = 'ready' | 'missing' | 'denied' | 'busy';

/**
 * Beside running and ready: a pause and its end (ms since the epoch), the
 * wait for a busy camera, or the step aside while the screen is locked.
 */
export interface WatchState {
  until: number | null;
  waiting: boolean;
  locked: boolean;
}

/** Every backend command and plug-in operation, with its arguments and result. */
export interface CommandMap {
  start_detector: { args: { alert: string; volume?: number | null; camera?: string | null }; result: string };
  stop_detector: { args: Record<string, never>; result: string };
  get_detector_status: { args: Record<string, never>; result: boolean };
  get_detector_ready: { args: Record<string, never>; result: boolean };
  get_detector_logs: { args: Record<string, never>; result: string[] };
  get_detector_last_error: { args: Record<string, never>; result: string | null };
  /** Stops the detector until `until` (ms since the epoch), then starts it with these settings. */
  pause_detection: {
    args: { until: number; alert: string; volume?: number | null; camera?: string | null };
    result: WatchState;
  };
  resume_detection: { args: Record<string, never>; result: string };
  get_watch_state: { args: Record<string, never>; result: WatchState };
  /** Ends the pause without starting the detector. */
  cancel_pause: { args: Record<string, never>; result: WatchState };
  /** Gives up waiting for a busy camera. */
  stop_waiting: { args: Record<string, never>; result: WatchState };
  /** The video capture devices, by index. */
  list_cameras: { args: Record<string, never>; result: { path: string; name: string }[] };
  /** The page's alert, volume and camera, for starts that do not come from it (the tray). */
  remember_detector_settings: {
    args: { alert: string; volume?: number | null; camera?: string | null };
    result: WatchState;
  };
  set_keep_watching: { args: { on: boolean }; result: null };
  /** Whether a panel shows the tray item; the page hears 'morvo-panel' when that changes. */
  read_panel: { args: Record<string, never>; result: boolean };
  /** The detections the user marked as not biting, by timestamp (YYYY-MM-DD HH:MM:SS). */
  read_detection_marks: { args: Record<string, never>; result: string[] };
  set_detection_mark: { args: { timestamp: string; marked: boolean }; result: string[] };
  /** How many poses the detector holds alerts back for, learned from the marks; forgetting keeps the marks. */
  read_not_biting_poses: { args: Record<string, never>; result: number };
  forget_not_biting_poses: { args: Record<string, never>; result: null };
  check_camera: { args: Record<string, never>; result: { state: CameraState; source: string } };
  read_log_file: { args: Record<string, never>; result: string };
  clear_log_file: { args: Record<string, never>; result: string };
  get_log_file_path_cmd: { args: Record<string, never>; result: string };
  get_log_file_stamp: { args: Record<string, never>; result: string };
  read_backend_log_file: { args: Record<string, never>; result: string };
  clear_backend_log_file: { args: Record<string, never>; result: string };
  get_backend_log_file_path_cmd: { args: Record<string, never>; result: string };
  read_journal: { args: Record<string, never>; result: string | null };
  save_journal: { args: { contents: string }; result: null };
  /** With contents: keeps them in a file of their own; without: moves the journal file aside. The new path. */
  set_aside_journal: { args: { contents?: string }; result: string };
  save_reflections_export: { args: { filename: string; contents: string }; result: string };
  /** The report as HTML and, printed from it, PDF on the desktop; pdf is null when printing failed. */
  save_weekly_report: {
    args: { name: string; contents: string };
    result: { html: string; pdf: string | null; pdfError: string | null };
  };
  focus_window: { args: Record<string, never>; result: null };
  greet: { args: { name: string }; result: string };
  'plugin:autostart|is_enabled': { args: Record<string, never>; result: boolean };
  'plugin:autostart|enable': { args: Record<string, never>; result: null };
  'plugin:autostart|disable': { args: Record<string, never>; result: null };
  'plugin:opener|open_url': { args: { url: string }; result: null };
}

export type Command = keyof CommandMap;

/** Whether the page runs inside the desktop shell. */
export function inDesktopShell(): boolean {
  return typeof window !== 'undefined' && !!window.__MORVO_IPC__;
}

/** The one typed client of the invoke channel; rejects with the backend's error text. */
@Injectable({ providedIn: 'root' })
export class BackendService {
  invoke<C extends Command>(command: C, ...args: ArgsOf<C>): Promise<CommandMap[C]['result']> {
    const ipc = window.__MORVO_IPC__;
    if (!ipc) return Promise.reject('The desktop shell is not available');
    return ipc.invoke(command, args[0] ?? {}) as Promise<CommandMap[C]['result']>;
  }
}

type ArgsOf<C extends Command> = CommandMap[C]['args'] extends Record<string, never>
  ? []
  : [CommandMap[C]['args']];
