// "Used by:" and the projects that use an installed item, each a link to the project.
import { useNavigationStore } from "../../stores/navigation";
import type { UsingProject } from "./installed-usage";

export function UsedByLine({ projects }: { projects: UsingProject[] }) {
  if (projects.length === 0) return null;
  return (
    <p className="flex flex-wrap items-center gap-x-2 text-xs text-muted-foreground">
      <span>Used by:</span>
      {projects.map((project) => (
        <button
          key={project.id}
          type="button"
          className="text-primary underline-offset-2 hover:underline"
          onClick={() => useNavigationStore.getState().navigateToProject(project.id)}
        >
          {project.name}
        </button>
      ))}
    </p>
  );
}
