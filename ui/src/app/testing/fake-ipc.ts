import { vi } from 'vitest';

type Handler = (args: Record<string, unknown>) => unknown;

/**
 * Stands in for the desktop shell's invoke channel. Each command answers from
 * a handler; a handler that throws makes the call reject with that value.
 */
export class FakeIpc {
  readonly handlers = new Map<string, Handler>();
  readonly invoke = vi.fn(async (command: string, args: Record<string, unknown> = {}) => {
    const handler = this.handlers.get(command);
    if (!handler) throw `command ${command} not found`;
    return handler(args);
  });

  on(command: string, handler: Handler): this {
    this.handlers.set(command, handler);
    return this;
  }

  calls(command: string): Record<string, unknown>[] {
    return this.invoke.mock.calls.filter(([c]) => c === command).map(([, a]) => a ?? {});
  }

  install(): this {
    window.__MORVO_IPC__ = { invoke: this.invoke };
    return this;
  }

  static uninstall(): void {
    delete window.__MORVO_IPC__;
  }
}
