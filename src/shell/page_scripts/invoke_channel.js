// The only holder of the backend's message channel. It runs in a script world
// of its own, which page scripts cannot reach: whatever a page script does,
// every message the channel carries is one the page's invoke bridge wrote,
// and every one is answered. Calls arrive as "morvo-invoke" events whose
// detail is the text {"id": ..., "message": ...}; each reply leaves as a
// "morvo-invoke-reply" event whose detail is the text {"id": ..., "reply": ...}.
// Either script may start first: the channel says "morvo-invoke-ready" when it
// starts and whenever the bridge says "morvo-invoke-hello".
(() => {
  const channel = window.webkit?.messageHandlers?.morvo;
  if (!channel) return;
  const ready = () => document.dispatchEvent(new CustomEvent('morvo-invoke-ready'));
  document.addEventListener('morvo-invoke-hello', ready);
  const answer = (id, reply) =>
    document.dispatchEvent(new CustomEvent('morvo-invoke-reply', { detail: JSON.stringify({ id, reply }) }));
  document.addEventListener('morvo-invoke', (event) => {
    let call;
    try {
      call = typeof event.detail === 'string' ? JSON.parse(event.detail) : null;
    } catch {
      call = null;
    }
    if (!call || typeof call.id !== 'number' || typeof call.message !== 'string') return;
    channel.postMessage(call.message).then(
      (reply) => answer(call.id, reply),
      (e) => answer(call.id, { error: (e && e.message) || String(e) }),
    );
  });
  ready();
})();
