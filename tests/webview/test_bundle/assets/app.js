// Drives the bridge from inside the page and reports each finding to the native side with
// the "report" command: {step, ok, detail}.
const bridge = window.__BF_BRIDGE__;

async function report(step, ok, detail) {
  await bridge.invoke("report", { step, ok, detail: String(detail ?? "") });
}

async function main() {
  // An application command reaches the native dispatcher and its answer keeps key order.
  try {
    const echoed = await bridge.invoke("echo", { zebra: 1, apple: "two" });
    await report("invoke", JSON.stringify(echoed) === '{"zebra":1,"apple":"two"}', JSON.stringify(echoed));
  } catch (e) {
    await report("invoke", false, e);
  }

  // A framework command this window is not granted is refused by the allow-list.
  try {
    await bridge.invoke("plugin:window|set_title", { title: "x" });
    await report("refused", false, "call went through");
  } catch (e) {
    await report("refused", e === "Command plugin:window|set_title not allowed by ACL", e);
  }

  // The page is served with its policy, completed with the script hashes.
  try {
    const response = await fetch("/index.html");
    await report("csp", true, response.headers.get("Content-Security-Policy"));
  } catch (e) {
    await report("csp", false, e);
  }

  // A script element added at run time has no hash in the policy and must not run.
  const inline = document.createElement("script");
  inline.textContent = "window.__injectedRan = true;";
  document.head.appendChild(inline);
  await report("inline-blocked", window.__injectedRan !== true && window.__pageInline === 1, "");

  // Native events reach listeners; the native side emits "ping" once it hears "listening".
  await bridge.listen("ping", async (e) => {
    await report("event", e.event === "ping" && typeof e.id === "number", JSON.stringify(e.payload));
    // Leaving the application's origin is refused by the native side.
    location.href = "https://example.invalid/outside";
  });
  await report("listening", true, "");
}

main();
