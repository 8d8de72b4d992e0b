// Reports its first screen only when the native side says "go", so that a test can tell what
// waits for that report.
const bridge = window.__BF_BRIDGE__;
await bridge.listen("go", () => bridge.pageShown());
await bridge.invoke("ready", {});
