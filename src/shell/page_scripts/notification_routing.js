// Routes the standard Notification interface to desktop notifications.
(() => {
  const ipc = window.__MORVO_IPC__;
  if (!ipc) return;
  let permission = 'default';
  const live = new Map();

  class Notification extends EventTarget {
    #id = null;
    #closed = false;
    constructor(title, options = {}) {
      super();
      this.title = String(title);
      this.body = options.body ?? '';
      this.tag = options.tag ?? '';
      this.icon = options.icon ?? '';
      this.badge = options.badge ?? '';
      this.data = options.data ?? null;
      this.requireInteraction = !!options.requireInteraction;
      this.silent = options.silent ?? null;
      this.onclick = null;
      // Called with an event whose `action` is the key of the action chosen.
      this.onaction = null;
      this.onclose = null;
      this.onerror = null;
      this.onshow = null;
      ipc
        .invoke('plugin:notification|notify', { options: { ...options, title: this.title } })
        .then((id) => {
          this.#id = id;
          if (this.#closed) ipc.invoke('plugin:notification|close', { id }).catch(() => {});
          else live.set(id, this);
          this.#fire('show');
        })
        .catch(() => this.#fire('error'));
    }
    static get permission() {
      return permission;
    }
    static requestPermission(callback) {
      return ipc.invoke('plugin:notification|request_permission').then((answer) => {
        permission = answer === 'prompt' || answer === 'prompt-with-rationale' ? 'default' : answer;
        if (typeof callback === 'function') callback(permission);
        return permission;
      });
    }
    close() {
      if (this.#closed) return;
      this.#closed = true;
      if (this.#id !== null) {
        live.delete(this.#id);
        ipc.invoke('plugin:notification|close', { id: this.#id }).catch(() => {});
      }
      this.#fire('close');
    }
    #fire(type, action) {
      const event = new Event(type);
      if (action !== undefined) event.action = action;
      this.dispatchEvent(event);
      const handler = this['on' + type];
      if (typeof handler === 'function') handler.call(this, event);
    }
    static _clicked(id) {
      const n = live.get(id);
      if (n) n.#fire('click');
    }
    static _acted(id, action) {
      const n = live.get(id);
      if (n) n.#fire('action', String(action));
    }
  }

  // The shell reports clicks as a DOM event; only ids it handed out match.
  window.addEventListener('morvo-notification-click', (e) => Notification._clicked(e.detail));
  window.addEventListener('morvo-notification-action', (e) => Notification._acted(e.detail?.id, e.detail?.action));

  ipc.invoke('plugin:notification|is_permission_granted').then(
    (granted) => {
      permission = granted === true ? 'granted' : granted === false ? 'denied' : 'default';
    },
    () => {},
  );
  Object.defineProperty(window, 'Notification', { value: Notification, writable: true, configurable: true });
})();
