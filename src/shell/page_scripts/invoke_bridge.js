// The page's one way into the backend: __MORVO_IPC__.invoke(command, args)
// resolves with the command's value or rejects with its error text. The
// message channel itself lives in a script world of its own (invoke_channel.js);
// calls and replies travel between the two as events carrying JSON text.
(() => {
  if (window.__MORVO_IPC__) return;
  const asText = (e) => (typeof e === 'string' ? e : (e && e.message) || String(e));
  // A lone surrogate (a note cut through an emoji) is not valid text for the
  // backend: it travels as U+FFFD, in names as in values.
  const loneSurrogate = /[\ud800-\udbff](?![\udc00-\udfff])|(?<![\ud800-\udbff])[\udc00-\udfff]/g;
  const clean = (text) => text.replace(loneSurrogate, '\ufffd');
  const wellFormed = (key, value) => {
    if (typeof value === 'string') return clean(value);
    if (value === null || typeof value !== 'object' || Array.isArray(value)) return value;
    return Object.fromEntries(Object.entries(value).map(([name, member]) => [clean(name), member]));
  };
  // JSON.stringify writes lone surrogates, and only those, as \ud8xx-\udfxx
  // escapes: text without one needs no second pass.
  const escapedSurrogate = /\\ud[89a-f]/;
  const messageText = (message) => {
    const text = JSON.stringify(message);
    return escapedSurrogate.test(text) ? JSON.stringify(message, wellFormed) : text;
  };
  const pending = new Map();
  let nextId = 1;
  // Calls made before the channel is there (scripts run at document start) wait for it.
  let waiting = [];
  const send = (detail) =>
    waiting ? waiting.push(detail) : document.dispatchEvent(new CustomEvent('morvo-invoke', { detail }));
  document.addEventListener('morvo-invoke-ready', () => {
    const queued = waiting ?? [];
    waiting = null;
    for (const detail of queued) send(detail);
  });
  document.addEventListener('morvo-invoke-reply', (event) => {
    let id, reply;
    try {
      ({ id, reply } = JSON.parse(event.detail));
    } catch {
      return; // not one of the channel's replies
    }
    const call = pending.get(id);
    if (!call) return;
    pending.delete(id);
    if (reply && typeof reply === 'object' && 'error' in reply) call.reject(asText(reply.error));
    else call.resolve(reply?.value);
  });
  // The backend logs the page's first call; the mark lets a benchmark time the page from there.
  let first = true;
  const invoke = (command, args) =>
    new Promise((resolve, reject) => {
      if (first) {
        first = false;
        performance.mark('morvo:first-invoke');
      }
      const id = nextId++;
      // A message that cannot be written (nested too deep, say) is refused here, with its reason.
      const message = messageText({ command: String(command), args: args ?? {} });
      pending.set(id, { resolve, reject });
      send(JSON.stringify({ id, message }));
    }).catch((e) => {
      throw asText(e);
    });
  document.dispatchEvent(new CustomEvent('morvo-invoke-hello'));
  Object.defineProperty(window, '__MORVO_IPC__', {
    value: Object.freeze({ invoke }),
    enumerable: false,
    configurable: false,
    writable: false,
  });
})();
