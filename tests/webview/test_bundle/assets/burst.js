// Takes a burst of native "line" events and reports, on "end", the payloads in the order they
// arrived; the listener of "gone" ends its subscription before the burst.
const bridge = window.__BF_BRIDGE__;

async function main() {
  const lines = [];
  let gone = 0;
  await bridge.listen("line", (e) => lines.push(e.payload));
  const unlistenGone = await bridge.listen("gone", () => gone++);
  await bridge.listen("end", async () => {
    // An answer asked for in the middle of the events still comes back.
    const echoed = await bridge.invoke("echo", { after: lines.length });
    await bridge.invoke("burst", { lines, gone, echoed });
  });
  await unlistenGone();
  await bridge.invoke("listening", {});
}

main();
