// The organization and team records the scope-switch tests put in the fake bridge's answers.
import type { Organization, Team } from "../../src/lib/bindings";

export const organization = (slug: string): Organization => ({
  name: slug.toUpperCase(),
  slug,
  description: null,
  avatarUrl: null,
  memberCount: null,
  isPersonal: false,
  role: "OWNER",
  createdAt: null,
  updatedAt: null,
});

export const team = (slug: string, extra: Partial<Team> = {}): Team => ({
  id: slug,
  name: `Team ${slug}`,
  slug,
  description: null,
  isPrivate: false,
  memberCount: 0,
  role: null,
  sampleMembers: [],
  createdAt: null,
  updatedAt: null,
  ...extra,
});
