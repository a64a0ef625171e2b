// The page's one way into the backend: __MORVO_IPC__.invoke(command, args)
// resolves with the command's value or rejects with its error text.
(() => {
  const channel = window.webkit?.messageHandlers?.morvo;
  if (!channel || window.__MORVO_IPC__) return;
  const asText = (e) => (typeof e === 'string' ? e : (e && e.message) || String(e));
  // A lone surrogate (a note cut through an emoji) is not valid text for the
  // backend: it travels as U+FFFD.
  const loneSurrogate = /[\ud800-\udbff](?![\udc00-\udfff])|(?<![\ud800-\udbff])[\udc00-\udfff]/g;
  const wellFormed = (key, value) => (typeof value === 'string' ? value.replace(loneSurrogate, '\ufffd') : value);
  // JSON.stringify writes lone surrogates, and only those, as \ud8xx-\udfxx
  // escapes: text without one needs no second pass.
  const escapedSurrogate = /\\ud[89a-f]/;
  const messageText = (message) => {
    const text = JSON.stringify(message);
    return escapedSurrogate.test(text) ? JSON.stringify(message, wellFormed) : text;
  };
  // The backend logs the page's first call; the mark lets a benchmark time the page from there.
  let first = true;
  const invoke = (command, args) => {
    if (first) {
      first = false;
      performance.mark('morvo:first-invoke');
    }
    return channel.postMessage(messageText({ command: String(command), args: args ?? {} })).then(
      (reply) => {
        if ('error' in reply) throw reply.error;
        return reply.value;
      },
      (e) => {
        throw asText(e);
      },
    );
  };
  Object.defineProperty(window, '__MORVO_IPC__', {
    value: Object.freeze({ invoke }),
    enumerable: false,
    configurable: false,
    writable: false,
  });
})();
