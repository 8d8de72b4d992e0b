// One team of the Teams tab: a button that opens the team's settings, with its privacy, the
// user's role, its description and its members; administrators get its options menu.
import { Lock, MoreHorizontal, Users } from "lucide-react";
import type { KeyboardEvent } from "react";
import type { Team } from "../../lib/bindings";
import { Badge } from "../../components/ui/badge";
import { Button } from "../../components/ui/button";
import {
  DropdownMenu,
  DropdownMenuContent,
  DropdownMenuItem,
  DropdownMenuTrigger,
} from "../../components/ui/dropdown-menu";
import { MemberAvatars } from "./MemberAvatars";
import { roleLabel } from "./team-rules";

export function TeamRow({
  team,
  isAdmin,
  onOpen,
  onDelete,
}: {
  team: Team;
  isAdmin: boolean;
  onOpen: () => void;
  onDelete: () => void;
}) {
  const sample = team.sampleMembers ?? [];
  const onKeyDown = (event: KeyboardEvent) => {
    if (event.target !== event.currentTarget) return;
    if (event.key === "Enter" || event.key === " ") {
      event.preventDefault();
      onOpen();
    }
  };
  return (
    <div
      role="button"
      tabIndex={0}
      onClick={onOpen}
      onKeyDown={onKeyDown}
      data-team={team.slug}
      className="flex cursor-pointer items-center gap-3 rounded-md border px-3 py-2 hover:bg-accent/50"
    >
      <div className="min-w-0 flex-1">
        <div className="flex items-center gap-2">
          <span className="truncate font-medium">{team.name}</span>
          {team.isPrivate && <Lock className="size-3.5 text-muted-foreground" aria-label="Private" />}
          {team.role && <Badge variant="secondary">{roleLabel(team.role)}</Badge>}
          {sample.length === 0 && (
            <span className="flex items-center gap-1 text-xs text-muted-foreground">
              {" · "}
              <Users className="size-3.5" aria-hidden="true" />
              {team.memberCount ?? 0}
            </span>
          )}
        </div>
        {team.description && <p className="truncate text-sm text-muted-foreground">{team.description}</p>}
      </div>
      {sample.length > 0 && <MemberAvatars sample={sample} memberCount={team.memberCount ?? sample.length} />}
      {isAdmin && (
        <DropdownMenu>
          <DropdownMenuTrigger asChild>
            <Button variant="ghost" size="icon" aria-label="Team options" onClick={(e) => e.stopPropagation()}>
              <MoreHorizontal aria-hidden="true" />
            </Button>
          </DropdownMenuTrigger>
          <DropdownMenuContent align="end" onClick={(e) => e.stopPropagation()}>
            <DropdownMenuItem onSelect={onDelete}>Delete</DropdownMenuItem>
          </DropdownMenuContent>
        </DropdownMenu>
      )}
    </div>
  );
}
