// The editor's warning above the packages when some can no longer be installed as written, with
// the dialog that fixes them.
import { AlertTriangle } from "lucide-react";
import { useMemo, useState } from "react";
import { Button } from "../../../components/ui/button";
import type { PackageIssue } from "../../../lib/bindings";
import { showToast } from "../../../stores/toast";
import type { PackageRow } from "../editor/project-form";
import { MissingPackagesDialog } from "./MissingPackagesDialog";
import { applyIssueChoices, choiceCounts, fromVerification, issuesSummary } from "./package-issues";

export function PackageIssuesWarning({
  issues,
  projectName,
  isTeam,
  rows,
  onApply,
}: {
  issues: PackageIssue[];
  projectName: string;
  isTeam: boolean;
  rows: PackageRow[];
  onApply: (rows: PackageRow[]) => void;
}) {
  const [open, setOpen] = useState(false);
  const [treated, setTreated] = useState<Set<string>>(new Set());
  const shown = useMemo(
    () => issues.filter((i) => !treated.has(i.slug)).map(fromVerification),
    [issues, treated],
  );
  if (shown.length === 0) return null;
  return (
    <div role="alert" className="flex items-start gap-3 rounded-md border border-amber-500/60 bg-amber-500/10 p-3 text-sm">
      <AlertTriangle className="mt-0.5 size-4 shrink-0 text-amber-500" aria-hidden="true" />
      <div className="flex-1 space-y-1">
        <p className="font-medium">Some packages are no longer available</p>
        <p>
          {issuesSummary(shown.length)}. Leaving them in place breaks installs
          {isTeam ? " and blocks publishing this project" : ""}.
        </p>
      </div>
      <Button size="sm" variant="outline" onClick={() => setOpen(true)}>
        Review and fix
      </Button>
      <MissingPackagesDialog
        open={open}
        onOpenChange={setOpen}
        projectName={projectName}
        issues={shown}
        onApply={async (choices) => {
          onApply(applyIssueChoices(rows, choices));
          setTreated((old) => new Set([...old, ...Object.keys(choices)]));
          const { removed, updated } = choiceCounts(choices);
          const parts = [removed > 0 ? `Removed ${removed}` : "", updated > 0 ? `Updated ${updated}` : ""].filter(Boolean);
          showToast("success", "Package list updated", { description: parts.join(", ") });
        }}
      />
    </div>
  );
}
