// "Basic Information": name, description, the Houdini version, the team (in an organization),
// and the banner and splash.
import { useCallback } from "react";
import type { UseFormReturn } from "react-hook-form";
import { Input } from "../../../components/ui/input";
import { HoudiniVersionField, type VersionChange } from "../../houdini/HoudiniVersionField";
import { commands, type Team } from "../../../lib/bindings";
import { ImageField } from "../images/ImageField";
import { useProjectImage } from "../images/project-image";
import { useImageUpload } from "../images/use-image-upload";
import { useNativeFileDrop } from "../images/use-native-file-drop";
import { kRules, type ProjectFormValues } from "./project-form";

/** The teams a project may go to; `locked` when the project keeps the team it has. */
export type TeamChoice = { teams: Team[]; locked: boolean };

function FieldError({ message }: { message?: string }) {
  return message ? <p className="text-xs text-destructive">{message}</p> : null;
}

export function BasicInfoSection({
  form,
  changed,
  onTextInput,
  onFill,
  teamChoice,
}: {
  form: UseFormReturn<ProjectFormValues>;
  /** Fields that differ from a published team project (yellow edge); none elsewhere. */
  changed?: Partial<Record<keyof ProjectFormValues, boolean>>;
  onTextInput: () => void;
  /** Runs a change that the editor makes by itself, so that it schedules no save. */
  onFill: (apply: () => void) => void;
  /** Given in an organization scope only. */
  teamChoice?: TeamChoice;
}) {
  const { register, formState, watch, setValue } = form;
  const bannerUrl = watch("bannerUrl");
  const houdiniVersion = watch("houdiniVersion");
  const owner = watch("owner");
  // The menus set the value themselves; registering keeps the field's rules in the form.
  register("houdiniVersion", kRules.houdiniVersion);
  // A chosen version validates; a default build filled in by the field does not, and is no edit.
  const setHoudiniVersion = useCallback<VersionChange>(
    (value, { validate }) => {
      const apply = () => setValue("houdiniVersion", value, { shouldDirty: true, shouldValidate: validate });
      if (validate) apply();
      else onFill(apply);
    },
    [setValue, onFill],
  );
  const splashUrl = watch("splashUrl");
  const setImage = (field: "bannerUrl" | "splashUrl") => (url: string) =>
    setValue(field, url, { shouldDirty: true });
  const banner = useImageUpload({
    label: "banner",
    uploadPath: (path) => commands.projectUploadBanner(path),
    uploadBytes: (name, bytes) => commands.projectUploadBannerBytes(name, bytes),
    onUploaded: setImage("bannerUrl"),
  });
  const splash = useImageUpload({
    label: "splash",
    uploadPath: (path) => commands.projectUploadSplash(path),
    uploadBytes: (name, bytes) => commands.projectUploadSplashBytes(name, bytes),
    aspect: 16 / 9,
    onUploaded: setImage("splashUrl"),
  });
  useNativeFileDrop(banner, splash);
  const bannerPreview = useProjectImage(bannerUrl || null);
  const splashPreview = useProjectImage(splashUrl || null);
  const edge = (field: keyof ProjectFormValues) => (changed?.[field] ? "border-l-2 border-yellow-500 pl-2" : "");

  return (
    <section className="space-y-4">
      <h2 className="text-base font-semibold">Basic Information</h2>
      <label className={`block space-y-1.5 ${edge("name")}`}>
        <span className="text-sm font-medium">Name</span>
        <Input
          placeholder="My Project"
          aria-invalid={!!formState.errors.name}
          {...register("name", { ...kRules.name, onChange: onTextInput })}
        />
        <FieldError message={formState.errors.name?.message} />
      </label>
      <label className={`block space-y-1.5 ${edge("description")}`}>
        <span className="text-sm font-medium">Description</span>
        <Input
          placeholder="Optional description..."
          aria-invalid={!!formState.errors.description}
          {...register("description", { ...kRules.description, onChange: onTextInput })}
        />
        <FieldError message={formState.errors.description?.message} />
      </label>
      <div className={edge("houdiniVersion")}>
        <HoudiniVersionField
          value={houdiniVersion}
          onChange={setHoudiniVersion}
          organization={owner && owner !== "personal" ? owner : null}
          error={formState.errors.houdiniVersion?.message}
        />
      </div>
      {teamChoice && (
        <label className="block space-y-1.5">
          <span className="text-sm font-medium">Team</span>
          <select
            aria-label="Team"
            className="h-9 w-full rounded-md border bg-background px-2 text-sm"
            disabled={teamChoice.locked}
            {...register("teamSlug")}
          >
            <option value="" disabled>
              Select team
            </option>
            {teamChoice.teams.map((team) => (
              <option key={team.slug} value={team.slug}>
                {team.name}
              </option>
            ))}
          </select>
        </label>
      )}
      <ImageField
        label="Banner Image"
        description="Wide image (5:1) shown behind the project title in the projects list."
        url={bannerUrl}
        previewSrc={bannerPreview}
        isUploading={banner.isUploading}
        isDraggingOver={banner.isDraggingOver}
        drafted={changed?.bannerUrl}
        previewClassName="h-20"
        replaceLabel="Replace banner"
        pickLabel="Add banner image"
        dragHandlers={banner.dragHandlers}
        onPick={() => void banner.handlePick()}
        onClear={() => setValue("bannerUrl", "", { shouldDirty: true })}
      />
      <ImageField
        label="Splash Image"
        description="16:9 hero image shown by Houdini at startup. Falls back to the banner image when not set."
        url={splashUrl}
        previewSrc={splashPreview}
        isUploading={splash.isUploading}
        isDraggingOver={splash.isDraggingOver}
        drafted={changed?.splashUrl}
        previewClassName="aspect-video"
        replaceLabel="Replace splash"
        pickLabel={bannerUrl ? "Add custom splash (using banner image)" : "Add splash image"}
        dragHandlers={splash.dragHandlers}
        onPick={() => void splash.handlePick()}
        onClear={() => setValue("splashUrl", "", { shouldDirty: true })}
      />
    </section>
  );
}
