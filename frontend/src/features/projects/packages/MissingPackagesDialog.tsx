// "Some packages are no longer available": one block per package that can no longer be
// installed as written, each with its fix (update to the newest version, or remove), applied
// together to the project's package list.
import { AlertTriangle } from "lucide-react";
import { useEffect, useState } from "react";
import { Button } from "../../../components/ui/button";
import { Dialog, DialogContent, DialogDescription, DialogFooter, DialogHeader, DialogTitle } from "../../../components/ui/dialog";
import { Spinner } from "../../../components/ui/spinner";
import { applyLabel, defaultIssueChoice, issueText, type IssueChoice, type UnavailablePackage } from "./package-issues";

export function MissingPackagesDialog({
  open,
  onOpenChange,
  projectName,
  issues,
  reason,
  onApply,
}: {
  open: boolean;
  onOpenChange: (open: boolean) => void;
  projectName: string;
  issues: UnavailablePackage[];
  reason?: string;
  onApply: (choices: Record<string, IssueChoice>) => Promise<void>;
}) {
  const [choices, setChoices] = useState<Record<string, IssueChoice>>({});
  const [working, setWorking] = useState(false);
  useEffect(() => {
    if (open) setChoices(Object.fromEntries(issues.map((i) => [i.slug, defaultIssueChoice(i)])));
  }, [open, issues]);

  const count = issues.length;
  const text =
    `${reason ? `${reason} ` : ""}${projectName} uses ` +
    `${count === 1 ? "a package that is" : `${count} packages that are`} no longer installable as configured.` +
    " Choose what to do with each, then apply.";

  const apply = async () => {
    setWorking(true);
    try {
      await onApply(choices);
      onOpenChange(false);
    } finally {
      setWorking(false);
    }
  };

  return (
    <Dialog open={open} onOpenChange={onOpenChange}>
      <DialogContent>
        <DialogHeader>
          <DialogTitle className="flex items-center gap-2">
            <AlertTriangle className="size-5 text-amber-500" aria-hidden="true" />
            Some packages are no longer available
          </DialogTitle>
          <DialogDescription>{text}</DialogDescription>
        </DialogHeader>
        <div className="max-h-80 space-y-3 overflow-y-auto">
          {issues.map((issue) => {
            const fallback = defaultIssueChoice(issue);
            const chosen = choices[issue.slug];
            return (
              <div key={issue.slug} className="rounded-md border p-3 text-sm" data-package={issue.slug}>
                <p>
                  <span className="font-mono font-medium">{issue.slug}</span> {issueText(issue)}.
                </p>
                <div className="mt-2 flex gap-2">
                  {fallback.kind === "upgrade" && (
                    <Button
                      size="sm"
                      variant={chosen?.kind === "upgrade" ? "default" : "outline"}
                      aria-pressed={chosen?.kind === "upgrade"}
                      onClick={() => setChoices((c) => ({ ...c, [issue.slug]: fallback }))}
                    >
                      Update to {fallback.version}
                    </Button>
                  )}
                  <Button
                    size="sm"
                    variant={chosen?.kind === "remove" ? "default" : "outline"}
                    aria-pressed={chosen?.kind === "remove"}
                    onClick={() => setChoices((c) => ({ ...c, [issue.slug]: { kind: "remove" } }))}
                  >
                    Remove from project
                  </Button>
                </div>
              </div>
            );
          })}
        </div>
        <p className="text-xs text-muted-foreground">
          Env var overrides for removed packages are dropped with them. Nothing is installed or uninstalled — only
          this project&apos;s configuration changes.
        </p>
        <DialogFooter>
          <Button variant="outline" onClick={() => onOpenChange(false)}>
            Cancel
          </Button>
          <Button disabled={working || Object.keys(choices).length === 0} onClick={() => void apply()}>
            {working && <Spinner />}
            {working ? "Applying…" : applyLabel(choices)}
          </Button>
        </DialogFooter>
      </DialogContent>
    </Dialog>
  );
}
