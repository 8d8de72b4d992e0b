// The page that creates a team: name, description and privacy.
import { ArrowLeft } from "lucide-react";
import { useState, type FormEvent } from "react";
import { Button } from "../../components/ui/button";
import { Input } from "../../components/ui/input";
import { Spinner } from "../../components/ui/spinner";
import { Switch } from "../../components/ui/switch";
import { reportUiError } from "../../stores/report";
import { useTeamsStore } from "../../stores/teams";
import { showToast } from "../../stores/toast";
import { useEscapeBack } from "./use-escape-back";

export function NewTeamPage({ orgSlug, onBack }: { orgSlug: string; onBack: () => void }) {
  const createTeam = useTeamsStore((s) => s.createTeam);
  const [name, setName] = useState("");
  const [description, setDescription] = useState("");
  const [isPrivate, setIsPrivate] = useState(false);
  const [submitting, setSubmitting] = useState(false);
  useEscapeBack(onBack);

  const submit = async (event: FormEvent) => {
    event.preventDefault();
    const trimmed = name.trim();
    if (!trimmed) return;
    setSubmitting(true);
    try {
      await createTeam(orgSlug, {
        name: trimmed,
        description: description.trim() || undefined,
        isPrivate,
      });
      showToast("success", "Team created");
      onBack();
    } catch (error) {
      reportUiError("Failed to create team", error);
    } finally {
      setSubmitting(false);
    }
  };

  return (
    <form onSubmit={submit} className="flex min-h-0 flex-1 flex-col">
      <header className="flex items-center gap-2 border-b px-4 py-3">
        <Button variant="ghost" size="icon" aria-label="Go back" onClick={onBack}>
          <ArrowLeft aria-hidden="true" />
        </Button>
        <h2 className="text-lg font-semibold">New Team</h2>
      </header>
      <div className="flex min-h-0 flex-1 flex-col gap-4 overflow-y-auto p-4">
        <label className="flex flex-col gap-1.5 text-sm">
          <span className="font-medium">Name</span>
          <Input required autoFocus placeholder="Team name" value={name} onChange={(e) => setName(e.target.value)} />
        </label>
        <label className="flex flex-col gap-1.5 text-sm">
          <span className="font-medium">Description</span>
          <Input
            placeholder="Optional description..."
            value={description}
            onChange={(e) => setDescription(e.target.value)}
          />
        </label>
        <div className="flex items-center justify-between gap-4 text-sm">
          <div>
            <div className="font-medium">Private</div>
            <div className="text-muted-foreground">Only visible to team members</div>
          </div>
          <Switch checked={isPrivate} onCheckedChange={setIsPrivate} aria-label="Private" />
        </div>
      </div>
      <footer className="flex justify-end gap-2 border-t px-4 py-3">
        <Button variant="outline" onClick={onBack}>
          Cancel
        </Button>
        <Button type="submit" disabled={!name.trim() || submitting}>
          {submitting && <Spinner size="sm" />}
          Create
        </Button>
      </footer>
    </form>
  );
}
