// The page's one way into the backend: __MORVO_IPC__.invoke(command, args)
// resolves with the command's value or rejects with its error text.
(() => {
  const channel = window.webkit?.messageHandlers?.morvo;
  if (!channel || window.__MORVO_IPC__) return;
  const asText = (e) => (typeof e === 'string' ? e : (e && e.message) || String(e));
  const invoke = (command, args) =>
    channel.postMessage(JSON.stringify({ command: String(command), args: args ?? {} })).then(
      (reply) => {
        if ('error' in reply) throw reply.error;
        return reply.value;
      },
      (e) => {
        throw asText(e);
      },
    );
  Object.defineProperty(window, '__MORVO_IPC__', {
    value: Object.freeze({ invoke }),
    enumerable: false,
    configurable: false,
    writable: false,
  });
})();
