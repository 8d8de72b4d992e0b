// A stand-in for the program's script bridge, injected before the page's own scripts. The test
// sets window.__BF_FAKE_CONFIG__ = { label, responses } first; a response is { ok: value },
// { err: value } or { hang: true }. Commands without a response reject as the real bridge
// does for a command it does not serve. window.__fakeBridge lets the test emit events and read
// the calls made.
(() => {
  const config = window.__BF_FAKE_CONFIG__ || {};
  const responses = { ...(config.responses || {}) };
  const calls = [];
  const listeners = new Map();
  const callbacks = new Map();
  let nextListener = 1;
  let nextCallback = 1;

  function deliver(event, payload) {
    const handlers = listeners.get(event);
    if (!handlers) return;
    for (const [id, handler] of [...handlers]) {
      try {
        handler({ event, id, payload });
      } catch (e) {
        console.error(e);
      }
    }
  }

  function invoke(cmd, args = {}) {
    calls.push({ cmd, args: JSON.parse(JSON.stringify(args ?? {})) });
    if (cmd === "plugin:event|listen") return Promise.resolve(args.handler);
    if (cmd === "plugin:event|unlisten") return Promise.resolve(null);
    if (cmd === "plugin:event|emit") {
      setTimeout(() => deliver(args.event, args.payload), 0);
      return Promise.resolve(null);
    }
    const response = responses[cmd];
    if (!response) return Promise.reject(`Command ${cmd} not found`);
    if (response.hang) return new Promise(() => {});
    return "err" in response ? Promise.reject(response.err) : Promise.resolve(response.ok);
  }

  async function listen(event, handler) {
    const id = nextListener++;
    await invoke("plugin:event|listen", { event, target: { kind: "Any" }, handler: id });
    if (!listeners.has(event)) listeners.set(event, new Map());
    listeners.get(event).set(id, handler);
    return () => {
      listeners.get(event)?.delete(id);
      return invoke("plugin:event|unlisten", { event, eventId: id });
    };
  }

  async function once(event, handler) {
    let unlisten = null;
    unlisten = await listen(event, (e) => {
      unlisten?.();
      handler(e);
    });
    return unlisten;
  }

  window.__BF_BRIDGE__ = Object.freeze({
    invoke,
    listen,
    once,
    emit: (event, payload) => invoke("plugin:event|emit", { event, payload }),
    emitTo: (target, event, payload) => invoke("plugin:event|emit_to", { target, event, payload }),
    transformCallback(callback) {
      const id = nextCallback++;
      callbacks.set(id, callback);
      return id;
    },
    metadata: Object.freeze({
      currentWindow: Object.freeze({ label: config.label || "main" }),
      currentWebview: Object.freeze({ label: config.label || "main" }),
    }),
  });

  window.__fakeBridge = {
    calls,
    emit: deliver,
    respond(cmd, response) {
      responses[cmd] = response;
    },
    callbacks,
    listenerCount: (event) => listeners.get(event)?.size ?? 0,
  };
})();
