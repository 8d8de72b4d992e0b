// The Teams tab of an organization scope: the organization's teams, searchable; administrators
// create and delete teams, and a team's page opens from its row.
import { Plus, Search, Users } from "lucide-react";
import { useEffect, useState } from "react";
import { Button } from "../../components/ui/button";
import { ConfirmDialog } from "../../components/ui/confirm-dialog";
import { EmptyState } from "../../components/ui/empty-state";
import { Input } from "../../components/ui/input";
import { Skeleton } from "../../components/ui/skeleton";
import { reportUiError } from "../../stores/report";
import { useScopeStore } from "../../stores/scope";
import { useTeamsStore } from "../../stores/teams";
import { showToast } from "../../stores/toast";
import { NewTeamPage } from "./NewTeamPage";
import { LoadFailedAlert } from "./LoadFailedAlert";
import { TeamRow } from "./TeamRow";
import { TeamSettingsPage } from "./TeamSettingsPage";
import { canEditTeam, filterTeams, isOrgAdminRole, teamDeleteText } from "./team-rules";

// A page other than the list belongs to the organization it was opened in: after a switch it is
// not shown (nor its members asked for) under the next organization, even for the one render
// before the switch's effects run.
type Page = { kind: "list" } | { kind: "new"; org: string } | { kind: "team"; slug: string; org: string };

export function TeamsView() {
  const scope = useScopeStore((s) => s.scope);
  const organizations = useScopeStore((s) => s.organizations);
  const teams = useTeamsStore((s) => s.teams);
  const teamProjects = useTeamsStore((s) => s.teamProjects);
  const teamsError = useTeamsStore((s) => s.teamsError);
  const [search, setSearch] = useState("");
  const [page, setPage] = useState<Page>({ kind: "list" });
  const [deleting, setDeleting] = useState<string | null>(null);
  const orgSlug = scope.kind === "organization" ? scope.slug : null;
  // Until the first answer of this visit (even in the render before it is asked for), no teams
  // shown is not "No teams".
  const loading = useTeamsStore((s) => s.loading.fetchTeams === true || s.answeredFor.teams !== orgSlug);
  const orgRole = organizations.find((o) => o.slug === orgSlug)?.role ?? null;
  const isAdmin = isOrgAdminRole(orgRole);

  useEffect(() => {
    setPage({ kind: "list" });
    if (orgSlug) void useTeamsStore.getState().fetchTeams(orgSlug);
  }, [orgSlug]);

  if (!orgSlug) return null;
  if (page.kind === "new" && page.org === orgSlug) return <NewTeamPage orgSlug={orgSlug} onBack={() => setPage({ kind: "list" })} />;
  if (page.kind === "team" && page.org === orgSlug) {
    const team = teams.find((t) => t.slug === page.slug);
    if (team)
      return (
        <TeamSettingsPage
          key={team.slug}
          team={team}
          orgSlug={orgSlug}
          canManage={canEditTeam(team, orgRole)}
          onBack={() => setPage({ kind: "list" })}
        />
      );
  }

  const shown = filterTeams(teams, search);
  const deletingTeam = teams.find((t) => t.slug === deleting);
  const deletingProjects = teamProjects.filter((p) => p.teamSlug === deleting);
  const confirmDelete = async () => {
    const slug = deleting;
    setDeleting(null);
    if (!slug) return;
    try {
      await useTeamsStore.getState().deleteTeam(orgSlug, slug);
      showToast("success", "Team deleted");
    } catch (error) {
      reportUiError("Failed to delete team", error);
    }
  };

  let body;
  if (loading && teams.length === 0) {
    body = (
      <div role="status" aria-busy="true" aria-label="Loading teams" className="flex flex-col gap-2">
        {[0, 1, 2, 3].map((i) => (
          <Skeleton key={i} className="h-14 w-full" />
        ))}
      </div>
    );
  } else if (shown.length > 0) {
    body = (
      <div className="flex flex-col gap-2">
        {shown.map((team) => (
          <TeamRow
            key={team.slug}
            team={team}
            isAdmin={isAdmin}
            onOpen={() => setPage({ kind: "team", slug: team.slug, org: orgSlug })}
            onDelete={() => setDeleting(team.slug)}
          />
        ))}
      </div>
    );
  } else if (teams.length === 0 && teamsError) {
    // Not loaded is not "no teams": the alert above says why.
    body = null;
  } else if (teams.length === 0) {
    body = (
      <EmptyState
        icon={<Users className="size-7 text-muted-foreground" aria-hidden="true" />}
        title="No teams"
        description={
          isAdmin ? "Create a team to organize members and share projects." : "This organization has no teams yet."
        }
        action={isAdmin && <Button onClick={() => setPage({ kind: "new", org: orgSlug })}>Create Team</Button>}
      />
    );
  } else {
    body = (
      <EmptyState
        icon={<Search className="size-7 text-muted-foreground" aria-hidden="true" />}
        title="No matching teams"
        description="Try adjusting your search."
      />
    );
  }

  return (
    <div className="flex min-h-0 flex-1 flex-col">
      <div className="flex items-center gap-2 border-b px-4 py-3">
        <div className="relative flex-1">
          <Search className="absolute left-2.5 top-2.5 size-4 text-muted-foreground" aria-hidden="true" />
          <Input className="pl-8" placeholder="Search teams..." value={search} onChange={(e) => setSearch(e.target.value)} />
        </div>
        {isAdmin && (
          <Button onClick={() => setPage({ kind: "new", org: orgSlug })}>
            <Plus aria-hidden="true" />
            New
          </Button>
        )}
      </div>
      <div className="min-h-0 flex-1 overflow-y-auto p-4">
        {teamsError && (
          <LoadFailedAlert
            title="Couldn't load teams"
            reason={teamsError}
            onRetry={() => void useTeamsStore.getState().fetchTeams(orgSlug)}
          />
        )}
        {body}
      </div>
      <ConfirmDialog
        open={deletingTeam !== undefined}
        onOpenChange={(open) => !open && setDeleting(null)}
        title="Delete Team"
        description={deletingTeam ? teamDeleteText(deletingTeam.name, deletingProjects.length) : undefined}
        confirmLabel="Delete"
        destructive
        onConfirm={() => void confirmDelete()}
      >
        {deletingProjects.length > 0 && (
          <ul className="list-disc pl-6 text-sm">
            {deletingProjects.map((p) => (
              <li key={p.id}>{p.name}</li>
            ))}
          </ul>
        )}
      </ConfirmDialog>
    </div>
  );
}
