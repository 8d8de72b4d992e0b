// The Projects tab: the current scope's projects (and, in an organization, its team projects)
// as cards with search, reordering and deletion; the editor takes the list's place while open.
import { FolderPlus, Search, Users } from "lucide-react";
import { lazy, memo, Suspense, useEffect, useMemo, useRef, useState, type ReactNode } from "react";
import { Button } from "../../components/ui/button";
import { EmptyState } from "../../components/ui/empty-state";
import { Input } from "../../components/ui/input";
import { Skeleton } from "../../components/ui/skeleton";
import { Spinner } from "../../components/ui/spinner";
import { DeferredTooltip } from "../../components/ui/deferred-popups";
import { preloadPopupParts } from "../../components/ui/popup-code";
import type { Project, TeamProject, UpdateTeamProjectRequest } from "../../lib/bindings";
import { afterNextPaint, afterNextPaintOr } from "../../lib/after-paint";
import { announcePageShown } from "../../lib/native/host";
import { asSentence } from "../../lib/sentence";
import { reportUiError } from "../../stores/report";
import { useNavigationStore } from "../../stores/navigation";
import { useCreatorStore, useDevPackagesFor } from "../../stores/creator";
import { useProjectsStore } from "../../stores/projects";
import { useScriptsStore } from "../../stores/scripts";
import { useSessionsStore } from "../../stores/sessions";
import { useScopeStore } from "../../stores/scope";
import { useSyncStore } from "../../stores/sync";
import { useTeamsStore } from "../../stores/teams";
import { draftChanges } from "../../stores/draft-changes";
import type { BlockedPublish } from "./team/draft-flows";
import { TeamProjectCard } from "./team/TeamProjectCard";
import { cachedTeamProjects } from "./team/cached-projects";
import { LoadFailedAlert } from "../teams/LoadFailedAlert";
import type { EditorTarget } from "./editor/project-form";
import { deleteConfirmText, deleteListedProject, runningSessionsOf, type Deleting } from "./delete-project";
import {
  buildProjectList,
  canEditTeam,
  createRights,
  orgRoleOf,
  owningTeamSlug,
  type ProjectItem,
} from "./project-list";
import { ProjectCard } from "./ProjectCard";
import { ProjectScriptsMenuItems } from "./scripts/ProjectScriptsMenu";
import {
  devOverrideCount,
  ProjectLaunchControls,
  useDevPackageNames,
  useIsProjectReady,
  useLaunchProgressLine,
} from "./launch/ProjectLaunchControls";
import { commands } from "../../lib/bindings";
import { useEditionsStore } from "../../stores/editions";
import { SortableGroup } from "./SortableGroup";
import { replaceBuild, useBuildUnavailableStore } from "./launch/build-unavailable";
import { prepareProject } from "./launch/use-launch-actions";

// The editor and the dialogs that only a card's action opens load their code when first needed.
const ProjectEditor = lazy(() => import("./editor/ProjectEditor").then((m) => ({ default: m.ProjectEditor })));
const BuildUnavailableDialog = lazy(() =>
  import("./launch/BuildUnavailableDialog").then((m) => ({ default: m.BuildUnavailableDialog })),
);
// The delete confirmation loads once the list is on screen.
const ConfirmDialog = lazy(() => import("../../components/ui/confirm-dialog").then((m) => ({ default: m.ConfirmDialog })));
// Publishing and discarding a card's draft load their code at first use.
const draftFlows = () => import("./team/draft-flows");
const PublishBlockedDialog = lazy(() =>
  import("./team/PublishBlockedDialog").then((m) => ({ default: m.PublishBlockedDialog })),
);

export function ProjectsView() {
  const projects = useProjectsStore((s) => s.projects);
  const loadingProjects = useProjectsStore((s) => !!s.loading.fetchProjects);
  const loadedTeamProjects = useTeamsStore((s) => s.teamProjects);
  const teams = useTeamsStore((s) => s.teams);
  const teamProjectDrafts = useTeamsStore((s) => s.teamProjectDrafts);
  const teamsError = useTeamsStore((s) => s.teamsError);
  const teamProjectsError = useTeamsStore((s) => s.teamProjectsError);
  const cachedProjects = useSyncStore((s) => s.cachedProjects);
  const packageSyncStatus = useSyncStore((s) => s.packageSyncStatus);
  const scope = useScopeStore((s) => s.scope);
  const orgSlug = scope.kind === "organization" ? scope.slug : undefined;
  // An organization's lists are loading until the first answer of this visit, even in the
  // render before the load is asked for: an empty list until then is not an empty organization.
  const awaitingTeamLists = useTeamsStore(
    (s) => orgSlug !== undefined && (s.answeredFor.teams !== orgSlug || s.answeredFor.teamProjects !== orgSlug),
  );
  // The teams decide which empty state an organization without projects shows (and whether the
  // user may create one): until they are in, it is still loading.
  const loadingTeams =
    useTeamsStore((s) => !!s.loading.fetchTeamProjects || !!s.loading.fetchTeams) || awaitingTeamLists;
  const organizations = useScopeStore((s) => s.organizations);
  const devLinks = useCreatorStore((s) => s.devPackagesByTargetId);
  const [search, setSearch] = useState("");
  const [editor, setEditor] = useState<EditorTarget | null>(null);
  const [deleting, setDeleting] = useState<Deleting | null>(null);
  // A number, so that the list's re-listings re-render nothing here while no delete is asked.
  const runningForDeleting = useSessionsStore((s) => (deleting ? runningSessionsOf(deleting.project.id, s.sessions) : 0));
  // The delete confirmation mounts (closed) once the list has been painted, or at the first
  // delete if that comes sooner, so that it opens as it always did from a card's menu.
  const [confirmMounted, setConfirmMounted] = useState(false);
  const askToDelete = (target: Deleting) => {
    setConfirmMounted(true);
    setDeleting(target);
  };
  const [blockedPublish, setBlockedPublish] = useState<BlockedPublish | null>(null);
  const orgRole = orgRoleOf(scope, organizations);
  // A failed load is not an empty organization: its error shows, and until a load succeeds the
  // list is what the last sync brought.
  const loadError = orgSlug ? (teamsError ?? teamProjectsError) : null;
  const teamProjects = useMemo(
    () =>
      orgSlug && teamProjectsError && loadedTeamProjects.length === 0
        ? cachedTeamProjects(cachedProjects, orgSlug)
        : loadedTeamProjects,
    [orgSlug, teamProjectsError, loadedTeamProjects, cachedProjects],
  );
  const retryTeams = () => {
    if (!orgSlug) return;
    void useTeamsStore.getState().fetchTeams(orgSlug);
    void useTeamsStore.getState().fetchTeamProjects(orgSlug);
  };

  const [debugBuilds, setDebugBuilds] = useState<Set<string>>(new Set());
  const cardActions = useRef<LocalCardActions>(null!);
  const stableCardActions = useRef<LocalCardActions>({
    edit: (project) => cardActions.current.edit(project),
    remove: (project) => cardActions.current.remove(project),
    toggleDebugBuild: (projectId) => cardActions.current.toggleDebugBuild(projectId),
  }).current;
  // What only the launch buttons and the card menus read waits for the list's first paint (a
  // second at most, for a window that does not paint): its answers would otherwise render every
  // card again ahead of that paint.
  useEffect(
    () =>
      afterNextPaintOr(kCardDetailsLatestMs, () => {
        void useEditionsStore.getState().fetchEditions();
        void useCreatorStore.getState().fetchAllDevPackages();
        commands
          .listDebugBuildProjects()
          .then((ids) => setDebugBuilds(new Set(ids)))
          .catch((error) => reportUiError("Failed to load dev build profiles", error, { toast: false }));
      }),
    [],
  );
  // The first listing renders the cards of one screen; the rest follow once it is painted, so
  // a long list delays the first screen no more than a short one.
  const [listedInFull, setListedInFull] = useState(false);
  // The debug profile flips at once and flips back when the change cannot be stored.
  const toggleDebugBuild = (projectId: string) => {
    const flip = (ids: Set<string>) => {
      const next = new Set(ids);
      if (next.has(projectId)) next.delete(projectId);
      else next.add(projectId);
      return next;
    };
    const debug = !debugBuilds.has(projectId);
    setDebugBuilds(flip);
    commands.setDevBuildProfile(projectId, debug ? "debug" : "release").catch((error) => {
      setDebugBuilds(flip);
      reportUiError("Failed to update dev build profile", error);
    });
  };
  // The cards call back through one object that keeps its identity, so that a card whose own
  // data did not change is not rendered again with the view.
  cardActions.current = {
    edit: (project) => setEditor({ mode: "edit", project }),
    remove: (project) => askToDelete({ kind: "local", project }),
    toggleDebugBuild,
  };
  useEffect(() => {
    let cancelPaint: (() => void) | undefined;
    void useProjectsStore
      .getState()
      .fetchProjects()
      .finally(() => {
        cancelPaint = afterNextPaint(() => {
          announcePageShown();
          preloadPopupParts();
          setListedInFull(true);
          setConfirmMounted(true);
        });
      });
    return () => cancelPaint?.();
  }, []);
  // Script finish notifications while the list is shown.
  useEffect(() => {
    void useScriptsStore.getState().initListener();
    return () => useScriptsStore.getState().cleanup();
  }, []);
  useEffect(() => {
    if (orgSlug) {
      void useTeamsStore.getState().fetchTeams(orgSlug);
      void useTeamsStore.getState().fetchTeamProjects(orgSlug);
    } else {
      useTeamsStore.getState().reset();
    }
  }, [orgSlug]);
  // A closed editor whose project was removed meanwhile has nothing to go back to.
  useEffect(() => setEditor(null), [orgSlug]);

  const items = useMemo(
    () => buildProjectList({ projects, teamProjects, teams, scope, search, orgRole }),
    [projects, teamProjects, teams, scope, search, orgRole],
  );
  const rights = createRights(scope, teams, orgRole);

  const openCreate = () => {
    const firstTeam = teams.find((t) => canEditTeam(t, orgRole));
    setEditor({ mode: "create", orgSlug, teamSlug: orgSlug ? firstTeam?.slug : undefined, defaultVersion: "" });
  };

  if (editor) {
    return (
      <Suspense fallback={null}>
        <ProjectEditor
          key={editor.mode === "create" ? "create" : editor.project.id}
          target={editor}
          onClose={() => setEditor(null)}
        />
      </Suspense>
    );
  }

  const local = items.filter((i): i is Extract<ProjectItem, { kind: "local" }> => i.kind === "local");
  const team = items.filter((i): i is Extract<ProjectItem, { kind: "team" }> => i.kind === "team");
  const localById = new Map(local.map((i) => [i.project.id, i.project]));
  const teamById = new Map(team.map((i) => [i.project.id, i]));
  const firstScreen = listedInFull ? undefined : cardsOnOneScreen();
  const noSearch = search === "";
  const editTeam = (project: TeamProject) => {
    const draft = teamProjectDrafts[project.id]?.data as UpdateTeamProjectRequest | undefined;
    setEditor({ mode: "edit-team", project, draft, orgSlug });
  };

  const confirmDelete = async () => {
    if (!deleting) return;
    await deleteListedProject(deleting, orgSlug, teams);
    setDeleting(null);
  };

  const newButton = (
    <Button onClick={openCreate} disabled={!rights.allowed}>
      <FolderPlus aria-hidden="true" /> New
    </Button>
  );

  let body;
  if ((loadingProjects || loadingTeams) && items.length === 0) {
    body = (
      <div role="status" aria-busy="true" aria-label="Loading projects" className="space-y-2">
        {[0, 1, 2, 3].map((i) => (
          <Skeleton key={i} className="h-16 w-full" />
        ))}
      </div>
    );
  } else if (items.length > 0) {
    body = (
      <div className="space-y-2">
        {awaitingTeamLists && (
          <div role="status" aria-busy="true" className="text-sm text-muted-foreground">
            <Spinner size="sm" label="Loading team projects..." />
          </div>
        )}
        <SortableGroup
          ids={local.map((i) => i.project.id)}
          sortable={local.length > 1 && noSearch}
          onReorder={(ids) => void useProjectsStore.getState().reorderProjects(ids)}
          shownCount={firstScreen}
          renderItem={(id, handle) => {
            const project = localById.get(id)!;
            return (
              <LocalProjectCard
                project={project}
                debugBuild={debugBuilds.has(project.id)}
                dragHandle={handle}
                actions={stableCardActions}
              />
            );
          }}
        />
        {team.length > 0 && (
          <SortableGroup
            ids={team.map((i) => i.project.id)}
            sortable={team.length > 1 && noSearch && team.every((i) => i.canEdit)}
            onReorder={(ids) => orgSlug && void useTeamsStore.getState().reorderTeamProjects(orgSlug, ids)}
            shownCount={firstScreen === undefined ? undefined : Math.max(0, firstScreen - local.length)}
            renderItem={(id, handle) => {
              const item = teamById.get(id)!;
              // A draft shows only to those who may edit the project, and only while it differs.
              const draft = teamProjectDrafts[id]?.data as UpdateTeamProjectRequest | undefined;
              const changes = draft && item.canEdit ? draftChanges(draft, item.project) : [];
              const hasDraft = changes.length > 0;
              return (
                <TeamProjectCard
                  project={item.project}
                  orgSlug={orgSlug ?? ""}
                  draft={draft}
                  debugBuild={debugBuilds.has(id)}
                  onToggleDebugBuild={() => toggleDebugBuild(id)}
                  canEdit={item.canEdit}
                  hasDraft={hasDraft}
                  pendingChanges={changes}
                  draftPackageIds={hasDraft ? (draft?.packageIds ?? undefined) : undefined}
                  draftName={hasDraft ? (draft?.name ?? undefined) : undefined}
                  packageSyncStatus={packageSyncStatus[id]}
                  devPackageNames={devLinks[id]?.map((link) => link.name)}
                  dragHandle={handle}
                  extraMenuItems={<ProjectScriptsMenuItems projectId={id} />}
                  onMenuOpen={() => void useScriptsStore.getState().fetchScripts(id)}
                  onEdit={() => editTeam(item.project)}
                  onDelete={() => askToDelete({ kind: "team", project: item.project })}
                  onPublish={
                    orgSlug
                      ? () => {
                          // A record without its team's slug is published through the team
                          // its edit right comes from.
                          const teamSlug = owningTeamSlug(item.project, teams);
                          const owner = teams.find((t) => t.slug === teamSlug);
                          const mayEdit = owner ? canEditTeam(owner, orgRole) : false;
                          draftFlows()
                            .then((m) => m.publishFromCard(orgSlug, { ...item.project, teamSlug }, mayEdit, setBlockedPublish))
                            .catch((error) => reportUiError("Publish failed", error));
                        }
                      : undefined
                  }
                  onDiscardDraft={() =>
                    draftFlows()
                      .then((m) => m.discardFromCard(item.project))
                      .catch((error) => reportUiError("Failed to discard unpublished changes", error))
                  }
                />
              );
            }}
          />
        )}
      </div>
    );
  } else if (loadError) {
    body = null;
  } else if (!noSearch) {
    body = (
      <EmptyState
        icon={<Search className="size-7 text-muted-foreground" aria-hidden="true" />}
        title="No matching projects"
        description="Try adjusting your search."
      />
    );
  } else if (!rights.allowed) {
    const orgName = organizations.find((o) => o.slug === orgSlug)?.name || "This organization";
    body = rights.admin ? (
      <EmptyState
        icon={<Users className="size-7 text-muted-foreground" aria-hidden="true" />}
        title="Create a team first"
        description="Organization projects belong to a team. Create your first team, then come back here to add projects."
        action={<Button onClick={() => useNavigationStore.getState().setActiveTab("teams")}>Create Team</Button>}
      />
    ) : (
      <EmptyState
        icon={<Users className="size-7 text-muted-foreground" aria-hidden="true" />}
        title="No team access"
        description={
          rights.noTeam
            ? `${orgName}'s projects are shared through teams, and you are not on a team yet. Contact an organization admin to get assigned to a team.`
            : "Ask an organization admin to add you to a team as a Team Admin to start creating projects."
        }
      />
    );
  } else {
    body = (
      <EmptyState
        icon={<FolderPlus className="size-7 text-muted-foreground" aria-hidden="true" />}
        title="No projects yet"
        description="Create your first project to get started."
        action={<Button onClick={openCreate}>Create Project</Button>}
      />
    );
  }

  return (
    <div className="flex h-full min-h-0 flex-col">
      <div className="flex shrink-0 items-center gap-2 border-b px-4 py-2">
        <div className="relative flex-1">
          <Search className="absolute top-2.5 left-2.5 size-4 text-muted-foreground" aria-hidden="true" />
          <Input
            className="pl-8"
            placeholder="Search projects..."
            value={search}
            onChange={(e) => setSearch(e.target.value)}
          />
        </div>
        {rights.allowed ? (
          newButton
        ) : (
          <DeferredTooltip content={teamsError ? `Teams could not be loaded: ${teamsError}` : rights.reason}>
            <span>{newButton}</span>
          </DeferredTooltip>
        )}
      </div>
      <div className="min-h-0 flex-1 overflow-y-auto p-4">
        {loadError && (
          <LoadFailedAlert
            title={teamsError ? "Couldn't load teams" : "Couldn't load team projects"}
            reason={
              teamProjectsError && teamProjects.length > 0
                ? `${asSentence(loadError)} Showing the team projects as last synced.`
                : loadError
            }
            onRetry={retryTeams}
          />
        )}
        {body}
      </div>
      {confirmMounted && (
        <Suspense fallback={null}>
          <ConfirmDialog
            open={deleting !== null}
            onOpenChange={(open) => !open && setDeleting(null)}
            title="Delete Project"
            description={deleteConfirmText(deleting?.project.name ?? "", runningForDeleting)}
            confirmLabel="Delete"
            destructive
            onConfirm={() => void confirmDelete()}
          />
        </Suspense>
      )}
      {blockedPublish && (
        <Suspense fallback={null}>
          <PublishBlockedDialog blocked={blockedPublish} onClose={() => setBlockedPublish(null)} />
        </Suspense>
      )}
      <ReplacementBuildDialog />
    </div>
  );
}

const kCardDetailsLatestMs = 1000;

// The cards one screen can hold at most, a card being never shorter than this with its gap (the
// plainest card is 66 px high, 74 px with the gap; the margin covers other fonts' metrics).
const kLeastCardPitch = 64;

function cardsOnOneScreen(): number {
  return Math.max(1, Math.ceil(window.innerHeight / kLeastCardPitch));
}

function ReplacementBuildDialog() {
  const request = useBuildUnavailableStore((s) => s.request);
  if (request === null) return null;
  return (
    <Suspense fallback={null}>
      <BuildUnavailableDialog
        open
        onOpenChange={(open) => !open && useBuildUnavailableStore.getState().close()}
        projectName={request.projectName}
        requestedVersion={request.details.requestedVersion}
        availableBuilds={request.details.availableBuilds}
        mode={request.mode}
        ownerLabel={request.ownerLabel}
        onConfirm={(build) => replaceBuild(request, build)}
      />
    </Suspense>
  );
}

type LocalCardActions = {
  edit: (project: Project) => void;
  remove: (project: Project) => void;
  toggleDebugBuild: (projectId: string) => void;
};

const LocalProjectCard = memo(function LocalProjectCard({
  project,
  debugBuild,
  dragHandle,
  actions,
}: {
  project: Project;
  debugBuild: boolean;
  dragHandle: ReactNode;
  actions: LocalCardActions;
}) {
  const progress = useLaunchProgressLine(project.id);
  const hasDevOverrides = devOverrideCount(project.packageIds, useDevPackageNames(project.id)) > 0;
  // Scripts run in the project's Houdini environment, so they are offered once it is ready.
  const ready = useIsProjectReady(project);
  const devLinks = useDevPackagesFor(project.id);
  return (
    <ProjectCard
      project={project}
      canEdit
      devPackageNames={devLinks.map((link) => link.name)}
      debugBuild={hasDevOverrides ? { checked: debugBuild, onToggle: () => actions.toggleDebugBuild(project.id) } : undefined}
      dragHandle={dragHandle}
      extraMenuItems={ready === true ? <ProjectScriptsMenuItems projectId={project.id} /> : undefined}
      onMenuOpen={() => void useScriptsStore.getState().fetchScripts(project.id)}
      progress={progress}
      actions={
        <ProjectLaunchControls
          project={project}
          debugBuild={debugBuild}
          onPrepare={() => void prepareProject(project.id)}
        />
      }
      onEdit={() => actions.edit(project)}
      onDelete={() => actions.remove(project)}
    />
  );
});
