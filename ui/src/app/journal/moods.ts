/** The seven moods, from unpleasant (1) to happy (7). */
export type MoodType = 'angry' | 'fearful' | 'disgusted' | 'sad' | 'bad' | 'surprised' | 'happy';

export interface Mood {
  type: MoodType;
  label: string;
  emoji: string;
  /** The mood score, 1 to 7. */
  value: number;
  /** Steps 100, 200 and 400 of the mood's colour scale. */
  palette: { light: string; mid: string; strong: string };
  /** Step 300, the mood's colour in charts. */
  chartColor: string;
}

/** The mood catalogue, in the order of the mood picker. */
export const MOODS: readonly Mood[] = [
  mood('angry', 'Angry', '😠', 1, ['#e5d4ea', '#c8a5d4', '#a56ab8', '#7d3c98']),
  mood('fearful', 'Fearful', '😨', 2, ['#e2f1f8', '#b9dff0', '#76bddf', '#3b93c4']),
  mood('disgusted', 'Disgusted', '🤢', 3, ['#e7def4', '#c5b1e8', '#9b7bd7', '#7444be']),
  mood('sad', 'Sad', '😢', 4, ['#f2e7f6', '#ddc5ea', '#c197d9', '#9d6bc0']),
  mood('bad', 'Bad', '😣', 5, ['#e3f4ef', '#b8e3d8', '#79c8b8', '#3aa08e']),
  mood('surprised', 'Surprised', '😮', 6, ['#fff7d6', '#ffe99a', '#ffd45a', '#e4b824']),
  mood('happy', 'Happy', '😄', 7, ['#fff3dd', '#ffd9a8', '#ffb86b', '#f08a39']),
];

function mood(type: MoodType, label: string, emoji: string, value: number, scale: string[]): Mood {
  const [light, mid, chartColor, strong] = scale;
  return { type, label, emoji, value, palette: { light, mid, strong }, chartColor };
}

/** The feeling words offered for each mood, in display order. */
export const FEELINGS: Readonly<Record<MoodType, readonly string[]>> = {
  happy: ['Playful', 'Content', 'Interested', 'Proud', 'Accepted', 'Powerful', 'Peaceful', 'Trusting', 'Optimistic'],
  sad: ['Lonely', 'Vulnerable', 'Despair', 'Guilty', 'Depressed', 'Hurt', 'Repelled'],
  disgusted: ['Disapproving', 'Disappointed', 'Awful', 'Repelled'],
  angry: ['Let down', 'Humiliated', 'Bitter', 'Mad', 'Aggressive', 'Frustrated', 'Distant', 'Critical'],
  fearful: ['Scared', 'Anxious', 'Insecure', 'Weak', 'Rejected', 'Threatened'],
  bad: ['Tired', 'Stressed', 'Busy', 'Bored'],
  surprised: ['Startled', 'Confused', 'Amazed', 'Excited'],
};

const LEGACY_MOODS: Readonly<Record<string, MoodType>> = {
  'very-happy': 'happy',
  happy: 'happy',
  neutral: 'surprised',
  sad: 'sad',
  'very-sad': 'bad',
};

const BY_TYPE = new Map<string, Mood>(MOODS.map((m) => [m.type, m]));

export function findMood(type: string | null | undefined): Mood | undefined {
  return type == null ? undefined : BY_TYPE.get(type);
}

export function isMoodType(value: unknown): value is MoodType {
  return typeof value === 'string' && BY_TYPE.has(value);
}

export function getMoodEmoji(type: string): string {
  return findMood(type)?.emoji ?? '😶';
}

export function getMoodLabel(type: string): string {
  return findMood(type)?.label ?? type;
}

/** A stored mood as a current mood type: legacy names mapped, anything else "bad". */
export function normalizeMood(value: unknown): MoodType {
  if (isMoodType(value)) return value;
  if (typeof value === 'string' && Object.hasOwn(LEGACY_MOODS, value)) return LEGACY_MOODS[value];
  return 'bad';
}

/** The feeling words for a mood; none for no mood or an unknown one. */
export function feelingsFor(type: string | null | undefined): readonly string[] {
  return isMoodType(type) ? FEELINGS[type] : [];
}

/** The mood score; a mood outside the catalogue counts as 4. */
export function moodValue(type: string): number {
  return findMood(type)?.value ?? 4;
}
