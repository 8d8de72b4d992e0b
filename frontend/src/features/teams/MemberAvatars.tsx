// The avatar stack of a team row: its sample members, and how many more there are.
import type { SampleMember } from "../../lib/bindings";
import { EntityAvatar } from "../../components/EntityAvatar";
import { Tooltip } from "../../components/ui/tooltip";

export function MemberAvatars({ sample, memberCount }: { sample: SampleMember[]; memberCount: number }) {
  const more = memberCount - sample.length;
  return (
    <div
      role="group"
      aria-label={`${memberCount} ${memberCount === 1 ? "member" : "members"}`}
      className="flex items-center -space-x-1.5"
    >
      {sample.map((member) => (
        <Tooltip key={member.userId} content={member.name ?? member.userId}>
          <span className="rounded-full ring-2 ring-background">
            <EntityAvatar entityId={member.userId} pictureUrl={member.avatarUrl} size={22} />
          </span>
        </Tooltip>
      ))}
      {more > 0 && <span className="pl-2.5 text-xs text-muted-foreground">+{more}</span>}
    </div>
  );
}
