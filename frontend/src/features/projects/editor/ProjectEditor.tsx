// The full-page form that creates a project or edits one: a personal project's edits are saved
// by themselves 1.5 s after the last change, a team project's go into its local draft.
import { ArrowLeft } from "lucide-react";
import { useCallback, useEffect, useMemo, useRef, useState } from "react";
import { useForm } from "react-hook-form";
import { Button } from "../../../components/ui/button";
import { Spinner } from "../../../components/ui/spinner";
import type { CreateTeamProjectRequest, EnvVarMethod } from "../../../lib/bindings";
import { errorMessage } from "../../../lib/errors";
import { reportUiError } from "../../../stores/report";
import { useNavigationStore } from "../../../stores/navigation";
import { useProjectsStore } from "../../../stores/projects";
import { useTeamsStore } from "../../../stores/teams";
import { showToast } from "../../../stores/toast";
import { BasicInfoSection, type TeamChoice } from "./BasicInfoSection";
import { CustomVariablesSection, type PublishedVariables } from "../packages/CustomVariablesSection";
import { LocalPackagesSection } from "../packages/LocalPackagesSection";
import { overridesForRows, type Overrides } from "../packages/package-rules";
import { canEditTeam, kMissingTeamSlug, orgRoleOf } from "../project-list";
import { useScopeStore } from "../../../stores/scope";
import { PackagesSection } from "../packages/PackagesSection";
import {
  buildFormDefaults,
  createRequest,
  kRules,
  rowToSpec,
  SAVE_DEBOUNCE_MS,
  teamRequest,
  toSavePayload,
  updateRequest,
  type EditorTarget,
  type ProjectFormValues,
} from "./project-form";
import { usePackageChecks } from "./use-package-checks";
import { PackageIssuesWarning } from "../packages/PackageIssuesWarning";
import { reportNotPublishable } from "../packages/report-not-publishable";

function anyDialogOpen(): boolean {
  return document.querySelector('[role="dialog"],[role="alertdialog"]') !== null;
}

/** The methods the project was stored with, which variables taken over as overrides keep. */
function storedMethods(target: EditorTarget): Record<string, EnvVarMethod> {
  if (target.mode === "create") return {};
  if (target.mode === "edit") return target.project.envVarMethods ?? {};
  return target.draft?.envVarMethods ?? target.project.envVarMethods ?? {};
}

function publishedVariables(target: EditorTarget): PublishedVariables | undefined {
  if (target.mode !== "edit-team") return undefined;
  return { envVars: target.project.envVars ?? {}, envVarMethods: target.project.envVarMethods ?? {} };
}

/**
 * The "Team" field's choices, in an organization scope only: the teams the user may edit. A new
 * project picks one; an existing team project keeps its own.
 */
function useTeamChoice(target: EditorTarget): TeamChoice | undefined {
  const scope = useScopeStore((s) => s.scope);
  const organizations = useScopeStore((s) => s.organizations);
  const teams = useTeamsStore((s) => s.teams);
  if (scope.kind !== "organization" || target.mode === "edit") return undefined;
  const role = orgRoleOf(scope, organizations);
  return { teams: teams.filter((t) => canEditTeam(t, role)), locked: target.mode === "edit-team" };
}

export function ProjectEditor({ target, onClose }: { target: EditorTarget; onClose: () => void }) {
  const defaults = useMemo(() => buildFormDefaults(target), []); // eslint-disable-line react-hooks/exhaustive-deps
  const form = useForm<ProjectFormValues>({ defaultValues: defaults, mode: "onChange" });
  const { createProject, updateProject } = useProjectsStore.getState();
  const [submitting, setSubmitting] = useState(false);
  const refreshNonce = useNavigationStore((s) => s.globalRefreshNonce);
  const [refreshCounter, setRefreshCounter] = useState(0);
  const firstNonce = useRef(refreshNonce);
  useEffect(() => {
    if (refreshNonce !== firstNonce.current) setRefreshCounter((n) => n + 1);
  }, [refreshNonce]);

  const rows = form.watch("packageIds");
  const specs = rows.map(rowToSpec).filter((s) => s !== "");
  const targetId = target.mode === "create" ? null : target.project.id;
  const checks = usePackageChecks(specs, targetId, refreshCounter);
  // Saves read the overrides through the reference, so a save scheduled before a render sees
  // the latest map.
  const [overrides, setOverridesState] = useState<Overrides>({});
  const overridesRef = useRef<Overrides>({});
  const setOverrides = useCallback((next: Overrides) => {
    overridesRef.current = next;
    setOverridesState(next);
  }, []);
  // The rows are edited through their section, so their rule is registered here.
  form.register("envVars", kRules.envVars);
  const houdiniVersion = form.watch("houdiniVersion");
  const includeDefaultPackage = form.watch("includeDefaultPackage");
  const customRows = form.watch("envVars");
  const owner = form.watch("owner");
  const teamChoice = useTeamChoice(target);
  const stored = useMemo(() => storedMethods(target), []); // eslint-disable-line react-hooks/exhaustive-deps
  const published = useMemo(() => publishedVariables(target), []); // eslint-disable-line react-hooks/exhaustive-deps

  // Automatic saving (edit modes).
  const timer = useRef<ReturnType<typeof setTimeout> | null>(null);
  const armed = useRef(false);
  const lastError = useRef<string | null>(null);

  const persist = useCallback(async () => {
    if (target.mode === "create") return;
    const valid = await form.trigger(undefined, { shouldFocus: false });
    if (!valid) return;
    const values = form.getValues();
    const payload = toSavePayload(values, overridesRef.current);
    try {
      if (target.mode === "edit") {
        await updateProject(updateRequest(target.project.id, values, payload));
      } else {
        const teams = useTeamsStore.getState();
        const request = teamRequest(values, payload);
        const teamSlug = target.project.teamSlug;
        if (!teamSlug) {
          reportUiError("Cannot save draft", kMissingTeamSlug);
          return;
        }
        if (teams.isUnchangedTeamProject(target.project, request)) {
          if (teams.teamProjectDrafts[target.project.id]) await teams.discardTeamProjectDraft(target.project.id);
        } else {
          await teams.saveTeamProjectDraft(target.project.id, target.orgSlug ?? "", teamSlug, request);
        }
      }
      lastError.current = null;
    } catch (error) {
      const message = errorMessage(error);
      if (message !== lastError.current) reportUiError("Failed to save project changes", error);
      lastError.current = message;
    }
  }, [form, target, updateProject]);

  // The save under way, which closing waits for.
  const saving = useRef<Promise<void> | null>(null);
  const save = useCallback(() => {
    const running = persist();
    saving.current = running;
    void running.finally(() => {
      if (saving.current === running) saving.current = null;
    });
    return running;
  }, [persist]);

  const schedule = useCallback(() => {
    if (target.mode === "create" || !armed.current) return;
    if (timer.current) clearTimeout(timer.current);
    timer.current = setTimeout(() => {
      timer.current = null;
      void save();
    }, SAVE_DEBOUNCE_MS);
  }, [save, target.mode]);

  // Text the user types before the first package discovery has ended is theirs all the same:
  // it is saved once saving is armed, or when the editor closes before that.
  const typedBeforeArmed = useRef(false);
  const scheduleTyped = useCallback(() => {
    if (target.mode !== "create" && !armed.current) typedBeforeArmed.current = true;
    schedule();
  }, [schedule, target.mode]);

  useEffect(() => {
    if (!armed.current && checks.discoveredOnce && !checks.isDiscovering) {
      armed.current = true;
      if (typedBeforeArmed.current) {
        typedBeforeArmed.current = false;
        schedule();
      }
    }
  }, [checks.discoveredOnce, checks.isDiscovering, schedule]);

  // Every value change schedules the save, typed or not: a menu, switch or image change is
  // otherwise lost when the editor closes before something else triggers a save. What the editor
  // fills in by itself (the default build of a version) is no change of the user's: opening a
  // project must not re-pin and save it.
  const filling = useRef(false);
  useEffect(() => {
    const subscription = form.watch(() => {
      if (!filling.current) schedule();
    });
    return () => subscription.unsubscribe();
  }, [form, schedule]);
  const fillQuietly = useCallback((apply: () => void) => {
    filling.current = true;
    try {
      apply();
    } finally {
      filling.current = false;
    }
  }, []);

  // The list shows the store's copy of the project: closing waits for the last save, so a
  // project reopened at once holds the edits instead of the copy from before them.
  const close = useCallback(async () => {
    if (timer.current || typedBeforeArmed.current) {
      if (timer.current) clearTimeout(timer.current);
      timer.current = null;
      typedBeforeArmed.current = false;
      await save();
    } else if (saving.current) {
      await saving.current;
    }
    onClose();
  }, [onClose, save]);

  useEffect(() => {
    const onKey = (event: KeyboardEvent) => {
      if (event.key === "Escape" && !anyDialogOpen()) void close();
    };
    window.addEventListener("keydown", onKey);
    return () => window.removeEventListener("keydown", onKey);
  }, [close]);

  const submit = form.handleSubmit(async (values) => {
    if (target.mode !== "create") return;
    setSubmitting(true);
    try {
      const payload = toSavePayload(values, overridesRef.current);
      const request = createRequest(values, payload);
      if (target.orgSlug && values.teamSlug) {
        await useTeamsStore
          .getState()
          .createTeamProject(target.orgSlug, values.teamSlug, request as unknown as CreateTeamProjectRequest);
        showToast("success", "Team project created");
      } else {
        await createProject(request);
        showToast("success", "Project created");
      }
      onClose();
    } catch (error) {
      if (!reportNotPublishable(error, "Cannot create project")) reportUiError("Failed to create project", error);
    } finally {
      setSubmitting(false);
    }
  });

  return (
    <form className="flex h-full min-h-0 flex-col" onSubmit={(e) => void submit(e)} noValidate>
      <header className="flex h-12 shrink-0 items-center gap-2 border-b px-4">
        <Button variant="ghost" size="icon" title="Back to projects" aria-label="Back to projects" onClick={() => void close()}>
          <ArrowLeft />
        </Button>
        <h1 className="text-base font-semibold">{target.mode === "create" ? "New Project" : "Edit Project"}</h1>
      </header>
      <div className="min-h-0 flex-1 space-y-8 overflow-y-auto p-6">
        <BasicInfoSection form={form} onTextInput={scheduleTyped} onFill={fillQuietly} teamChoice={teamChoice} />
        <PackageIssuesWarning
          issues={checks.issues}
          projectName={form.watch("name")}
          isTeam={target.mode === "edit-team"}
          rows={rows}
          onApply={(next) => {
            // The removed packages' overrides leave with them now: the save below, or one when
            // the editor closes, must not wait for the next discovery to drop them.
            const kept = overridesForRows(overridesRef.current, checks.discovery?.envVars ?? [], next);
            if (kept !== overridesRef.current) setOverrides(kept);
            form.setValue("packageIds", next, { shouldDirty: true });
            if (target.mode !== "create") void save();
          }}
        />
        <PackagesSection
          targetId={targetId}
          houdiniVersion={houdiniVersion}
          rows={rows}
          onRowsChange={(next) => form.setValue("packageIds", next, { shouldDirty: true })}
          includeDefaultPackage={includeDefaultPackage}
          onIncludeDefaultPackageChange={(on) => form.setValue("includeDefaultPackage", on, { shouldDirty: true })}
          discovery={checks.discovery}
          isDiscovering={checks.isDiscovering}
          overrides={overrides}
          onOverridesChange={setOverrides}
          customRows={customRows}
          onCustomRowsChange={(next) => form.setValue("envVars", next, { shouldDirty: true })}
          storedEnvVarMethods={stored}
          onScheduleSave={schedule}
          published={published}
        />
        {target.mode === "edit" && owner === "personal" && <LocalPackagesSection projectId={target.project.id} />}
        <CustomVariablesSection
          rows={customRows}
          onRowsChange={(next) => form.setValue("envVars", next, { shouldDirty: true })}
          declared={checks.discovery?.envVars ?? []}
          published={published}
          onTextInput={scheduleTyped}
        />
        {form.formState.errors.envVars?.message && (
          <p role="alert" className="text-xs text-destructive">
            {form.formState.errors.envVars.message}
          </p>
        )}
      </div>
      {target.mode === "create" && (
        <footer className="flex shrink-0 justify-end gap-2 border-t px-6 py-3">
          <Button variant="outline" disabled={submitting} onClick={onClose}>
            Cancel
          </Button>
          <Button type="submit" disabled={submitting}>
            {submitting && <Spinner />}
            Create
          </Button>
        </footer>
      )}
    </form>
  );
}
