import { inDesktopShell } from './backend-service';

const DOWNLOAD_TIMEOUT_MS = 30_000;

/** The path the desktop shell saved the download of `name` to; rejects with its failure. */
function downloadEnd(name: string): Promise<string> {
  return new Promise((resolve, reject) => {
    const timer = setTimeout(() => finish(() => reject(new Error('The download did not finish'))), DOWNLOAD_TIMEOUT_MS);
    const listener = (event: Event) => {
      const detail = (event as CustomEvent<{ name?: string; path?: string; error?: string }>).detail;
      if (detail?.name !== name) return;
      finish(() => (detail.path ? resolve(detail.path) : reject(new Error(detail.error || 'The download failed'))));
    };
    const finish = (settle: () => void) => {
      clearTimeout(timer);
      window.removeEventListener('morvo-download', listener);
      settle();
    };
    window.addEventListener('morvo-download', listener);
  });
}

/**
 * Hands an HTML document to the web view as a download. Inside the desktop
 * shell it resolves with the path the shell saved it to (or rejects with why
 * it went nowhere); elsewhere with the bare file name.
 */
export async function downloadDocument(filename: string, contents: string): Promise<string> {
  const saved = inDesktopShell() ? downloadEnd(filename) : null;
  const url = URL.createObjectURL(new Blob([contents], { type: 'text/html;charset=utf-8' }));
  const link = document.createElement('a');
  link.href = url;
  link.download = filename;
  link.click();
  setTimeout(() => URL.revokeObjectURL(url));
  return saved ? await saved : filename;
}
