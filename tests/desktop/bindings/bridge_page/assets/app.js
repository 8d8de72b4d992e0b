// Calls dispatched commands through the real bridge and reports what came back.
const bridge = window.__BF_BRIDGE__;

async function outcome(command, args) {
  try {
    return { ok: true, value: await bridge.invoke(command, args) };
  } catch (error) {
    return { ok: false, value: error };
  }
}

(async () => {
  const saved = await outcome("team_project_draft_save", {
    projectId: "p1",
    orgSlug: "acme",
    teamSlug: "fx",
    data: { name: "Shot 12", packageIds: [] },
  });
  const notice = await outcome("take_recovery_notice", {});
  const unknown = await outcome("no_such_command", {});
  await bridge.invoke("report", { saved, notice, unknown });
})();
