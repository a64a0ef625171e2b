/** Preference keys of local storage, their parsing rules and the alert catalogue. */

export const PREF = {
  selectedAlert: 'selectedAlert',
  alertVolume: 'alertVolume',
  silentMode: 'silentMode',
  theme: 'theme-preference',
  notificationSettings: 'notificationSettings',
  hasEnabledAutostart: 'hasEnabledAutostart',
  hasCompletedWelcome: 'hasCompletedWelcome',
  cameraDevice: 'cameraDevice',
  keepWatching: 'keepWatching',
} as const;

export const DEFAULT_ALERT = 'beep-warning.mp3';
export const DEFAULT_VOLUME = 75;

export interface AlertSound {
  value: string;
  label: string;
  description: string;
}

export const ALERT_SOUNDS: readonly AlertSound[] = [
  { value: 'beep-warning.mp3', label: '\u{1F514} Beep Warning', description: 'Classic alert beep' },
  { value: 'gentle-chime.mp3', label: '\u{1F3B5} Gentle Chime', description: 'Soft notification' },
  { value: 'urgent-alert.mp3', label: '\u26A0\uFE0F Urgent Alert', description: 'Strong attention grab' },
  { value: 'digital-beep.mp3', label: '\u{1F4BB} Digital Beep', description: 'Modern tech sound' },
  { value: 'soft-bell.mp3', label: '\u{1F515} Soft Bell', description: 'Gentle reminder' },
];

/**
 * Reads a decimal integer from the start of the text as C's strtol does:
 * leading white space, an optional sign, then digits; the rest is ignored.
 * Null when no digits can be read.
 */
export function readLeadingInteger(text: string | null): number | null {
  if (text === null) return null;
  const match = /^[\s]*([+-]?)(\d+)/.exec(text);
  if (!match) return null;
  const value = Number.parseInt(match[2], 10);
  return match[1] === '-' ? -value : value;
}

export function clampVolume(value: number): number {
  return Math.min(100, Math.max(0, value));
}

/** The stored alert volume, clamped to 0..100; null when absent or unreadable. */
export function storedVolume(storage: Storage = localStorage): number | null {
  const value = readLeadingInteger(storage.getItem(PREF.alertVolume));
  return value === null ? null : clampVolume(value);
}

export function isSilentMode(storage: Storage = localStorage): boolean {
  return storage.getItem(PREF.silentMode) === 'true';
}

export function selectedAlert(storage: Storage = localStorage): string {
  return storage.getItem(PREF.selectedAlert) || DEFAULT_ALERT;
}

/** Closing the window hides it and detection goes on (off: closing ends the app). */
export function keepsWatching(storage: Storage = localStorage): boolean {
  return storage.getItem(PREF.keepWatching) === 'true';
}

/** What the detector is started with: the alert, its volume and the chosen camera's device path (empty: the first). */
export function detectorSettings(storage: Storage = localStorage): { alert: string; volume: number; camera: string } {
  return {
    alert: isSilentMode(storage) ? 'silent' : selectedAlert(storage),
    volume: storedVolume(storage) ?? DEFAULT_VOLUME,
    camera: storage.getItem(PREF.cameraDevice) ?? '',
  };
}
