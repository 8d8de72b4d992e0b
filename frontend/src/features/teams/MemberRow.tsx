// One person on a team's settings page: a team member with their role, or an organization member
// who could join; the switch adds or removes them.
import type { AvailableTeamMember, TeamMember } from "../../lib/bindings";
import { Badge } from "../../components/ui/badge";
import { Switch } from "../../components/ui/switch";
import { EntityAvatar } from "../../components/EntityAvatar";
import { roleLabel, TEAM_ROLES } from "./team-rules";

export function MemberRow({
  member,
  isMember,
  canManage,
  pending,
  onRoleChange,
  onToggle,
}: {
  member: TeamMember | AvailableTeamMember;
  isMember: boolean;
  canManage: boolean;
  pending: boolean;
  onRoleChange: (role: string) => void;
  onToggle: (on: boolean) => void;
}) {
  const shown = member.name ?? member.email;
  const role = "role" in member ? member.role : null;
  return (
    <div className="flex items-center gap-3 px-1 py-2" data-user={member.userId}>
      <EntityAvatar entityId={member.userId} pictureUrl={member.avatarUrl} size={32} />
      <div className="min-w-0 flex-1">
        <div className="truncate text-sm font-medium">{shown}</div>
        {member.name && <div className="truncate text-xs text-muted-foreground">{member.email}</div>}
      </div>
      {isMember &&
        role !== null &&
        (canManage ? (
          <select
            aria-label={`Role of ${shown}`}
            value={role}
            disabled={pending}
            onChange={(e) => onRoleChange(e.target.value)}
            className="h-8 rounded-md border border-input bg-background px-2 text-xs"
          >
            {TEAM_ROLES.map((r) => (
              <option key={r} value={r}>
                {roleLabel(r)}
              </option>
            ))}
          </select>
        ) : (
          <Badge variant="secondary">{roleLabel(role)}</Badge>
        ))}
      <Switch
        checked={isMember}
        disabled={!canManage || pending}
        onCheckedChange={onToggle}
        aria-label={`${shown} is on the team`}
      />
    </div>
  );
}
