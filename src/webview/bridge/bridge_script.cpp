#include "webview/bridge/bridge_script.hpp"

#include "webview/bridge/page_message.hpp"

namespace webview {
namespace {

// Calls go out as [id, command, argumentsJson] on the message channel, the page's "first
// screen painted" notice as ["shown"] and its "first frame painted" notice as ["painted"]; the
// native side knows the caller from the web view itself. Answers come back through
// receive(text) as data.
constexpr std::string_view kScript = R"JS((() => {
  if (window.__BF_BRIDGE__) return;
  const channel = window.webkit.messageHandlers.@CHANNEL@;
  const pending = new Map();
  const callbacks = new Map();
  const seed = new Uint32Array(1);
  crypto.getRandomValues(seed);
  let nextCall = seed[0] % 0x40000000;
  let nextCallback = 1;

  function invoke(cmd, args) {
    return new Promise((resolve, reject) => {
      const id = ++nextCall;
      pending.set(id, { resolve, reject });
      try {
        const body = JSON.stringify(args === undefined ? {} : args);
        // Arguments with no JSON form (a function, say) would otherwise never be answered.
        if (typeof body !== "string") throw "invalid arguments for " + String(cmd);
        channel.postMessage([id, String(cmd), body]);
      } catch (e) {
        pending.delete(id);
        reject(String(e));
      }
    });
  }

  function transformCallback(callback, once) {
    const id = nextCallback++;
    callbacks.set(id, (value) => {
      if (once) callbacks.delete(id);
      callback(value);
    });
    return id;
  }

  async function listen(event, handler, target) {
    const callback = transformCallback(handler, false);
    const eventId = await invoke("plugin:event|listen",
        { event, target: target || { kind: "Any" }, handler: callback });
    return () => {
      callbacks.delete(callback);
      return invoke("plugin:event|unlisten", { event, eventId });
    };
  }

  async function once(event, handler, target) {
    // An event may arrive before the subscription's answer does; it still counts as the one.
    let fired = false;
    let unlisten = null;
    unlisten = await listen(event, (e) => {
      if (fired) return;
      fired = true;
      if (unlisten) unlisten();
      handler(e);
    }, target);
    if (fired) unlisten();
    return unlisten;
  }

  // The page has painted the screen it starts with: the host may now start work that would
  // compete with that first paint (the hidden windows' pages, say). Only the first call counts.
  let shown = false;
  function pageShown() {
    if (shown) return;
    shown = true;
    channel.postMessage(["shown"]);
  }

  // The page has put its first frame on screen, which may come before the screen it starts
  // with (an early picture of the window); nothing waits on it. Only the first call counts.
  let painted = false;
  function pagePainted() {
    if (painted) return;
    painted = true;
    channel.postMessage(["painted"]);
  }

  const emit = (event, payload) => invoke("plugin:event|emit", { event, payload });
  const emitTo = (target, event, payload) =>
      invoke("plugin:event|emit_to", { target, event, payload });

  function receive(text) {
    if (text[0] === "R") {
      const first = text.indexOf(":");
      const id = Number(text.slice(1, first));
      const call = pending.get(id);
      if (!call) return;
      pending.delete(id);
      let value;
      try {
        value = JSON.parse(text.slice(first + 3));
      } catch (e) {
        call.reject("invalid reply");
        return;
      }
      (text[first + 1] === "1" ? call.resolve : call.reject)(value);
    } else if (text[0] === "E") {
      const message = JSON.parse(text.slice(1));
      for (const [handler, id] of message.listeners) {
        const callback = callbacks.get(handler);
        if (!callback) continue;
        try {
          callback({ event: message.event, id, payload: message.payload });
        } catch (e) {
          console.error(e);
        }
      }
    }
  }

  Object.defineProperty(window, "__BF_BRIDGE__", {
    value: Object.freeze({
      invoke, listen, once, emit, emitTo, transformCallback, receive, pageShown, pagePainted,
      metadata: Object.freeze({
        currentWindow: Object.freeze({ label: @WINDOW@ }),
        currentWebview: Object.freeze({ label: @WEBVIEW@ }),
      }),
    }),
    writable: false,
    configurable: false,
  });
})();
)JS";

void replace(std::string& text, std::string_view token, std::string_view value) {
  const auto at = text.find(token);
  if (at != std::string::npos)
    text.replace(at, token.size(), value);
}

} // namespace

std::string bridge_script(std::string_view window_label, std::string_view webview_label) {
  std::string script(kScript);
  replace(script, "@CHANNEL@", kBridgeChannel);
  replace(script, "@WINDOW@", json_quote(window_label));
  replace(script, "@WEBVIEW@", json_quote(webview_label));
  return script;
}

} // namespace webview
