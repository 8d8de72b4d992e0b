// The page the build-relay benchmark serves in a real web view: it listens to a dev build's
// events through the bridge as the logs window does, in two ways one after the other, and
// tells the benchmark when the build's outcome has reached it:
//   "listener"  counts each "dev-build-line" event (reading its payload);
//   "console"   also writes each line to an xterm terminal as the build console does (the
//               lines gathered until the next frame and written in one call, the newest
//               scrollback-and-screen's worth of them), and reports once the terminal has
//               taken in every line written.
// It asks the benchmark to run the builds ("measure") and answers each with "relayed".
#pragma once

#include <string_view>

namespace bench {

inline constexpr std::string_view kRelayPage = R"(<!DOCTYPE html><html><head><meta charset="UTF-8">
<link rel="stylesheet" href="/xterm.css">
<script src="/xterm.js"></script>
<script type="module" src="/relay.js"></script></head>
<body style="margin:0"><div id="console" style="width:800px;height:480px"></div></body></html>)";

inline constexpr std::string_view kRelayScript = R"JS(
const bridge = window.__BF_BRIDGE__;
const ESC = "\u001b";
const SCROLLBACK = 10000;

async function subscribe(mode) {
  let lines = 0;
  let lastSeq = 0;
  let terminal = null;
  if (mode === "console") {
    terminal = new Terminal({ convertEol: true, fontSize: 12, scrollback: SCROLLBACK });
    terminal.open(document.getElementById("console"));
  }
  let pending = [];
  const keep = () => SCROLLBACK + terminal.rows;
  const flush = () => {
    if (pending.length === 0) return;
    terminal.write(pending.slice(-keep()).join("\r\n") + "\r\n");
    pending = [];
  };
  const off = [];
  off.push(await bridge.listen("dev-build-start", () => {
    lines = 0;
    if (terminal) {
      flush();
      terminal.clear();
    }
  }));
  off.push(await bridge.listen("dev-build-line", (e) => {
    const { stream, text, seq } = e.payload;
    if (seq <= lastSeq) return;
    lastSeq = seq;
    lines++;
    if (terminal) {
      pending.push(stream === "info" ? `${ESC}[1;36m${text}${ESC}[0m`
                   : stream === "stderr" ? `${ESC}[31m${text}${ESC}[0m` : text);
      if (pending.length > 2 * keep()) pending = pending.slice(-keep());
      if (pending.length === 1) requestAnimationFrame(flush);
    }
  }));
  off.push(await bridge.listen("dev-build-outcome", () => {
    const report = () => void bridge.invoke("relayed", { lines });
    if (terminal) {
      flush();
      terminal.write("", report);
    } else {
      report();
    }
  }));
  return async () => {
    for (const unlisten of off) await unlisten();
    if (terminal) terminal.dispose();
  };
}

(async () => {
  for (const mode of ["listener", "console"]) {
    if (mode === "console" && typeof Terminal !== "function") continue;
    const stop = await subscribe(mode);
    await bridge.invoke("measure", { mode });
    await stop();
  }
  await bridge.invoke("finished", {});
})();
)JS";

} // namespace bench
