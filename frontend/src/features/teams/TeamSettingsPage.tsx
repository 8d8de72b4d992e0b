// A team's settings: its name, description and privacy, saved on their own a moment after the
// last change, and its members, added, re-roled and removed one at a time.
import { ArrowLeft, Search, Users } from "lucide-react";
import { useCallback, useEffect, useRef, useState } from "react";
import type { Team } from "../../lib/bindings";
import { ConfirmDialog } from "../../components/ui/confirm-dialog";
import { EmptyState } from "../../components/ui/empty-state";
import { Button } from "../../components/ui/button";
import { Input } from "../../components/ui/input";
import { Skeleton } from "../../components/ui/skeleton";
import { Switch } from "../../components/ui/switch";
import { errorMessage } from "../../lib/errors";
import { reportUiError } from "../../stores/report";
import { useTeamsStore } from "../../stores/teams";
import { showToast } from "../../stores/toast";
import { MemberRow } from "./MemberRow";
import { filterMembers, mergeMembers } from "./team-rules";
import { useEscapeBack } from "./use-escape-back";

export const SAVE_DEBOUNCE_MS = 1500;

type Values = { name: string; description: string; isPrivate: boolean };

function valuesOf(team: Team): Values {
  return { name: team.name, description: team.description ?? "", isPrivate: team.isPrivate ?? false };
}

function differs(values: Values, snapshot: Values): boolean {
  return (
    values.name.trim() !== snapshot.name.trim() ||
    values.description.trim() !== snapshot.description.trim() ||
    values.isPrivate !== snapshot.isPrivate
  );
}

export function TeamSettingsPage({
  team,
  orgSlug,
  canManage,
  onBack,
}: {
  team: Team;
  orgSlug: string;
  canManage: boolean;
  onBack: () => void;
}) {
  const updateTeam = useTeamsStore((s) => s.updateTeam);
  const [values, setValues] = useState<Values>(() => valuesOf(team));
  const snapshot = useRef<Values>(valuesOf(team));
  const timer = useRef<ReturnType<typeof setTimeout> | null>(null);
  const lastError = useRef<string | null>(null);
  const latest = useRef(values);
  latest.current = values;

  const save = useCallback(async () => {
    timer.current = null;
    const current = latest.current;
    const name = current.name.trim();
    if (!name) return;
    const before = snapshot.current;
    const request: { name?: string; description?: string; isPrivate?: boolean } = {};
    if (name !== before.name.trim()) request.name = name;
    const description = current.description.trim();
    if (description !== before.description.trim() && description) request.description = description;
    if (current.isPrivate !== before.isPrivate) request.isPrivate = current.isPrivate;
    try {
      await updateTeam(orgSlug, team.slug, request);
      snapshot.current = { name, description, isPrivate: current.isPrivate };
      lastError.current = null;
    } catch (error) {
      const message = errorMessage(error);
      if (message !== lastError.current) reportUiError("Failed to save team changes", error);
      lastError.current = message;
    }
  }, [orgSlug, team.slug, updateTeam]);

  // A pending save runs at once when the page is left.
  useEffect(
    () => () => {
      if (timer.current !== null) {
        clearTimeout(timer.current);
        void save();
      }
    },
    [save],
  );

  // The fields follow the team record while nothing waits to be saved.
  useEffect(() => {
    if (timer.current !== null) return;
    snapshot.current = valuesOf(team);
    setValues(valuesOf(team));
  }, [team]);

  const change = (next: Partial<Values>) => {
    const merged = { ...latest.current, ...next };
    setValues(merged);
    latest.current = merged;
    if (!canManage) return;
    if (timer.current !== null) clearTimeout(timer.current);
    timer.current = differs(merged, snapshot.current) ? setTimeout(() => void save(), SAVE_DEBOUNCE_MS) : null;
  };

  useEscapeBack(onBack);
  const title = values.name.trim() || team.name;
  return (
    <div className="flex min-h-0 flex-1 flex-col">
      <header className="flex items-center gap-2 border-b px-4 py-3">
        <Button variant="ghost" size="icon" aria-label="Back to teams" onClick={onBack}>
          <ArrowLeft aria-hidden="true" />
        </Button>
        <div>
          <h2 className="text-lg font-semibold">{title}</h2>
          <p className="text-xs text-muted-foreground">{canManage ? "Team settings" : "Team"}</p>
        </div>
      </header>
      <div className="flex min-h-0 flex-1 flex-col gap-4 overflow-y-auto p-4">
        <label className="flex flex-col gap-1.5 text-sm">
          <span className="font-medium">Name</span>
          <Input
            placeholder="Team name"
            readOnly={!canManage}
            value={values.name}
            onChange={(e) => change({ name: e.target.value })}
          />
        </label>
        <label className="flex flex-col gap-1.5 text-sm">
          <span className="font-medium">Description</span>
          <Input
            placeholder="Optional description..."
            readOnly={!canManage}
            value={values.description}
            onChange={(e) => change({ description: e.target.value })}
          />
        </label>
        <div className="flex items-center justify-between gap-4 text-sm">
          <div>
            <div className="font-medium">Private</div>
            <div className="text-muted-foreground">Only visible to team members</div>
          </div>
          <Switch
            checked={values.isPrivate}
            disabled={!canManage}
            onCheckedChange={(isPrivate) => change({ isPrivate })}
            aria-label="Private"
          />
        </div>
        <MembersSection orgSlug={orgSlug} teamSlug={team.slug} canManage={canManage} />
      </div>
    </div>
  );
}

function MembersSection({ orgSlug, teamSlug, canManage }: { orgSlug: string; teamSlug: string; canManage: boolean }) {
  const members = useTeamsStore((s) => s.teamMembers[teamSlug]);
  const available = useTeamsStore((s) => s.availableTeamMembers[teamSlug]);
  const loading = useTeamsStore((s) => s.loading.fetchTeamMembers === true);
  const { fetchTeamMembers, addTeamMember, updateTeamMember, removeTeamMember } = useTeamsStore.getState();
  const [search, setSearch] = useState("");
  const [pending, setPending] = useState<Set<string>>(new Set());
  const [removing, setRemoving] = useState<{ userId: string; label: string } | null>(null);

  useEffect(() => {
    void fetchTeamMembers(orgSlug, teamSlug);
  }, [orgSlug, teamSlug, fetchTeamMembers]);

  const run = async (userId: string, work: () => Promise<unknown>, success: string, failure: string) => {
    setPending((p) => new Set(p).add(userId));
    try {
      await work();
      showToast("success", success);
    } catch (error) {
      reportUiError(failure, error);
    } finally {
      setPending((p) => {
        const next = new Set(p);
        next.delete(userId);
        return next;
      });
    }
  };

  const entries = mergeMembers(members ?? [], available ?? []);
  const shown = filterMembers(entries, search);
  const memberCount = members?.length ?? 0;
  return (
    <section className="flex flex-col gap-2 pt-2">
      <h3 className="text-sm font-semibold">
        Members{memberCount > 0 && <span className="ml-1.5 text-muted-foreground">{memberCount}</span>}
      </h3>
      <div className="relative">
        <Search className="absolute left-2.5 top-2.5 size-4 text-muted-foreground" aria-hidden="true" />
        <Input
          className="pl-8"
          placeholder="Search by name or email..."
          value={search}
          onChange={(e) => setSearch(e.target.value)}
        />
      </div>
      {loading && entries.length === 0 ? (
        <div role="status" aria-busy="true" aria-label="Loading members" className="flex flex-col gap-2">
          {[0, 1, 2].map((i) => (
            <Skeleton key={i} className="h-10 w-full" />
          ))}
        </div>
      ) : shown.length === 0 ? (
        search.trim() ? (
          <EmptyState icon={<Search className="size-7" aria-hidden="true" />} title="No matches" description="Try a different search." />
        ) : (
          <EmptyState
            icon={<Users className="size-7" aria-hidden="true" />}
            title="No organization members"
            description="This organization has no members."
          />
        )
      ) : (
        <div className="divide-y">
          {shown.map(({ kind, member }) => (
            <MemberRow
              key={member.userId}
              member={member}
              isMember={kind === "member"}
              canManage={canManage}
              pending={pending.has(member.userId)}
              onRoleChange={(role) =>
                void run(
                  member.userId,
                  () => updateTeamMember(orgSlug, teamSlug, member.userId, { role }),
                  "Role updated",
                  "Failed to update role",
                )
              }
              onToggle={(on) => {
                if (on) {
                  void run(
                    member.userId,
                    () => addTeamMember(orgSlug, teamSlug, { userId: member.userId, role: "TEAM_MEMBER" }),
                    "Member added",
                    "Failed to add member",
                  );
                } else {
                  setRemoving({ userId: member.userId, label: member.name ?? member.email });
                }
              }}
            />
          ))}
        </div>
      )}
      <ConfirmDialog
        open={removing !== null}
        onOpenChange={(open) => !open && setRemoving(null)}
        title="Remove Member"
        description={`Are you sure you want to remove ${removing?.label ?? ""} from this team?`}
        confirmLabel="Remove"
        destructive
        onConfirm={() => {
          const target = removing;
          setRemoving(null);
          if (target)
            void run(
              target.userId,
              () => removeTeamMember(orgSlug, teamSlug, target.userId),
              "Member removed",
              "Failed to remove member",
            );
        }}
      />
    </section>
  );
}
