// A minimal W3C WebDriver client for WebKitWebDriver.
export class WebDriverSession {
  constructor(base, id) {
    this.base = base;
    this.id = id;
  }

  static async create(base, capabilities) {
    const value = await request(base, 'POST', '/session', { capabilities: { alwaysMatch: capabilities } });
    return new WebDriverSession(base, value.sessionId);
  }

  call(method, path, body) {
    return request(this.base, method, `/session/${this.id}${path}`, body);
  }

  title() {
    return this.call('GET', '/title');
  }
  url() {
    return this.call('GET', '/url');
  }
  windowRect() {
    return this.call('GET', '/window/rect');
  }
  /** Runs script in the page; it finishes by calling `done(value)`. */
  executeAsync(script, args = []) {
    return this.call('POST', '/execute/async', {
      script: `const done = arguments[arguments.length - 1]; ${script}`,
      args,
    });
  }
  execute(script, args = []) {
    return this.call('POST', '/execute/sync', { script, args });
  }
  /** Invokes a backend command from the page: {value} or {error}. */
  invoke(command, args) {
    return this.executeAsync(
      `window.__MORVO_IPC__.invoke(arguments[0], arguments[1]).then(v => done({ value: v }), e => done({ error: e }));`,
      [command, args ?? {}],
    );
  }
  /** Polls script until it returns a true value; a page being replaced meanwhile is waited out. */
  async waitFor(script, timeoutMs = 10000) {
    const end = Date.now() + timeoutMs;
    for (;;) {
      let failure = null;
      try {
        const value = await this.execute(script);
        if (value) return value;
      } catch (error) {
        failure = error;
      }
      if (Date.now() > end) throw failure ?? new Error(`timed out waiting for: ${script}`);
      await new Promise((r) => setTimeout(r, 100));
    }
  }
  closeWindow() {
    return this.call('DELETE', '/window');
  }
  async delete() {
    try {
      await this.call('DELETE', '');
    } catch {
      // the app may already be gone
    }
  }
}

async function request(base, method, path, body) {
  const response = await fetch(base + path, {
    // No command takes this long: a hang becomes a failure that names the command.
    signal: AbortSignal.timeout(90000),
    method,
    headers: body === undefined ? {} : { 'Content-Type': 'application/json' },
    body: body === undefined ? undefined : JSON.stringify(body),
  });
  const payload = await response.json().catch(() => ({}));
  if (!response.ok) {
    const v = payload.value ?? {};
    throw new Error(`WebDriver ${method} ${path}: ${v.error ?? response.status} ${v.message ?? ''}`);
  }
  return payload.value;
}
