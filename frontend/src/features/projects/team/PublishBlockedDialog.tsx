// The fix offered when the service refuses to publish a team project for its packages: the
// missing-packages dialog over the refusal's blockers, whose choices are published at once.
import { MissingPackagesDialog } from "../packages/MissingPackagesDialog";
import { fixAndPublish, PUBLISH_BLOCKED_REASON, type BlockedPublish } from "./draft-flows";

export function PublishBlockedDialog({
  blocked,
  onClose,
}: {
  blocked: BlockedPublish | null;
  onClose: () => void;
}) {
  return (
    <MissingPackagesDialog
      open={blocked !== null}
      onOpenChange={(open) => !open && onClose()}
      projectName={blocked?.project.name ?? ""}
      issues={blocked?.issues ?? []}
      reason={PUBLISH_BLOCKED_REASON}
      onApply={async (choices) => {
        if (blocked) await fixAndPublish(blocked, choices);
      }}
    />
  );
}
