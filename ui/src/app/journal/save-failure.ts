/** A journal change that did not reach the journal file, with why in plain words. */
export class JournalSaveError extends Error {
  constructor(readonly reason: string) {
    super(`The journal file could not be written: ${reason}`);
    this.name = 'JournalSaveError';
  }
}

/** What the system's error numbers mean to someone whose reflection was not saved. */
const REASONS: Record<number, string> = {
  1: 'Morvo may not write to its data folder.',
  5: 'The disk reported an error.',
  13: 'Morvo may not write to its data folder.',
  27: 'The journal is larger than the disk allows.',
  28: 'The disk is full.',
  30: 'The disk is read-only.',
  122: 'The disk quota is used up.',
};

/** Plain words for the backend's "... (os error N)" text of a journal file that could not be written. */
export function plainSaveReason(error: unknown): string {
  const text = typeof error === 'string' ? error : error instanceof Error ? error.message : String(error);
  const code = /\(os error (\d+)\)/.exec(text)?.[1];
  return (code !== undefined && REASONS[Number(code)]) || 'The journal file could not be written.';
}

/** The page's failure text, followed by the reason when the journal file refused the change. */
export function saveFailureText(text: string, error: unknown): string {
  return error instanceof JournalSaveError ? `${text} ${error.reason}` : text;
}
