// The organization, team, member and team-project endpoints of the cloud service, kept in
// memory on a FakeCloud, so that a whole flow (create a team project, edit it, order it, sync it,
// add and remove members) reads back what it wrote. Every request stays in the FakeCloud's log.
// Path segments are read from the request as sent and decoded one by one, so that a slug that
// arrived as one encoded segment is seen as one.
#pragma once

#include "fakes/fake_cloud.hpp"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace fakes {

class FakeTeamService {
public:
  using Json = nlohmann::json;

  // Answers calls that carry `Bearer {token}`; any other caller gets 401. `me` is the signed-in
  // user's id, whose team roles the team list reports.
  FakeTeamService(FakeCloud& cloud, std::string token, std::string me = "u-me")
      : cloud_(cloud), token_(std::move(token)), me_(std::move(me)) {
    cloud.answer_with("/v1/organizations", [this](const LoggedRequest& r) { return serve(r); });
    cloud.route_prefix("/v1/organizations/", [this](const LoggedRequest& r) { return serve(r); });
    cloud.answer_with("/v1/user/team-projects",
                      [this](const LoggedRequest& r) { return serve(r); });
    cloud.answer_with("/v1/storage", [this](const LoggedRequest& r) { return serve(r); });
  }
  // The cloud's handlers hold this object: they stop before it goes.
  ~FakeTeamService() { cloud_.stop(); }
  FakeTeamService(const FakeTeamService&) = delete;
  FakeTeamService& operator=(const FakeTeamService&) = delete;

  void set_token(std::string token) {
    std::lock_guard lock(mutex_);
    token_ = std::move(token);
  }

  // {"name","slug","isPersonal",...} as the service lists it.
  void add_organization(Json organization) {
    std::lock_guard lock(mutex_);
    Org& org = orgs_[organization.at("slug").get<std::string>()];
    org.record = std::move(organization);
    order_.push_back(org.record.at("slug").get<std::string>());
  }
  // A member of the organization: {"id","name","email","avatarUrl"} and their role there.
  void add_org_member(const std::string& org, Json user, std::string role) {
    std::lock_guard lock(mutex_);
    orgs_.at(org).members.push_back({std::move(user), std::move(role)});
  }
  // A team with its members (user id, team role).
  void add_team(const std::string& org, std::string slug, std::string name,
                std::vector<std::pair<std::string, std::string>> members = {}) {
    std::lock_guard lock(mutex_);
    Team team;
    team.id = fmt::format("team-{}", ++serial_);
    team.slug = std::move(slug);
    team.name = std::move(name);
    for (auto& [user, role] : members)
      team.members.push_back({user, role, stamp()});
    orgs_.at(org).teams.push_back(std::move(team));
  }
  // A team project as the lists show it; `id` and `version` are given when absent.
  std::string add_project(const std::string& org, const std::string& team_slug, Json project) {
    std::lock_guard lock(mutex_);
    Org& o = orgs_.at(org);
    Team& team = find_team(o, team_slug);
    if (!project.contains("id"))
      project["id"] = fmt::format("tp-{}", ++serial_);
    if (!project.contains("version"))
      project["version"] = 1;
    project["teamId"] = team.id;
    project["updatedAt"] = stamp();
    o.projects.push_back(project);
    return project["id"].get<std::string>();
  }
  void set_library(const std::string& org, Json licenses) {
    std::lock_guard lock(mutex_);
    orgs_.at(org).library = std::move(licenses);
  }
  // Someone else's edit: the fields of `changes` replace the project's and its version goes up.
  void change_project(const std::string& id, const Json& changes) {
    std::lock_guard lock(mutex_);
    Json& project = find_project(id);
    for (const auto& [key, value] : changes.items())
      project[key] = value;
    project["version"] = project["version"].get<int>() + 1;
    project["updatedAt"] = stamp();
  }
  // From now on the service refuses to store a team project that lists the package `slug`
  // (any version), as it does for archived or unpublished packages.
  void refuse_package(std::string slug, std::string reason) {
    std::lock_guard lock(mutex_);
    refused_[std::move(slug)] = std::move(reason);
  }
  // From now on the lists show the project `id` without its team's slug (its team's name
  // stays), as records written before the slug was listed come.
  void list_without_team_slug(std::string id) {
    std::lock_guard lock(mutex_);
    without_team_slug_.push_back(std::move(id));
  }
  std::optional<Json> project(const std::string& id) {
    std::lock_guard lock(mutex_);
    for (auto& [slug, org] : orgs_)
      for (auto& p : org.projects)
        if (p["id"] == id)
          return p;
    return std::nullopt;
  }
  // The user ids of a team's members, in joining order.
  std::vector<std::string> team_members(const std::string& org, const std::string& team_slug) {
    std::lock_guard lock(mutex_);
    std::vector<std::string> ids;
    for (const auto& m : find_team(orgs_.at(org), team_slug).members)
      ids.push_back(m.user_id);
    return ids;
  }

private:
  struct Member {
    std::string user_id;
    std::string role;
    std::string joined_at;
  };
  struct Team {
    std::string id;
    std::string slug;
    std::string name;
    std::optional<std::string> description;
    bool is_private = false;
    std::vector<Member> members;
  };
  struct OrgMember {
    Json user;
    std::string role;
  };
  struct Org {
    Json record;
    std::vector<OrgMember> members;
    std::vector<Team> teams;
    std::vector<Json> projects;
    Json library = Json::array();
  };
  std::map<std::string, std::string> refused_;

  static ScriptedAnswer ok(const Json& body, int status = 200) {
    return FakeCloud::json(status, body.dump());
  }
  static ScriptedAnswer error(int status, std::string code, std::string message) {
    return FakeCloud::json(status, Json{{"error", {{"code", code}, {"message", message}}}}.dump());
  }
  static ScriptedAnswer no_content() { return ScriptedAnswer{204, "", "application/json"}; }

  static std::string decode(std::string_view text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
      if (text[i] == '%' && i + 2 < text.size()) {
        out += static_cast<char>(std::stoi(std::string(text.substr(i + 1, 2)), nullptr, 16));
        i += 2;
      } else {
        out += text[i];
      }
    }
    return out;
  }
  static std::vector<std::string> segments(const std::string& target) {
    const std::string path = target.substr(0, target.find('?'));
    std::vector<std::string> out;
    std::size_t start = 1;
    while (start <= path.size()) {
      const std::size_t end = std::min(path.find('/', start), path.size());
      out.push_back(decode(std::string_view(path).substr(start, end - start)));
      start = end + 1;
    }
    return out;
  }
  static std::string query_value(const std::string& target, const std::string& key) {
    const auto q = target.find('?');
    if (q == std::string::npos)
      return {};
    const std::string needle = key + "=";
    const auto at = target.find(needle, q);
    if (at == std::string::npos)
      return {};
    const auto from = at + needle.size();
    return decode(target.substr(from, target.find('&', from) - from));
  }

  std::string stamp() {
    return fmt::format("2024-05-01T10:{:02}:{:02}Z", serial_ / 60, serial_ % 60);
  }

  Team& find_team(Org& org, const std::string& slug) {
    for (auto& team : org.teams)
      if (team.slug == slug)
        return team;
    throw std::out_of_range("no team " + slug);
  }
  Team* team_or_null(Org& org, const std::string& slug) {
    for (auto& team : org.teams)
      if (team.slug == slug)
        return &team;
    return nullptr;
  }
  Json& find_project(const std::string& id) {
    for (auto& [slug, org] : orgs_)
      for (auto& p : org.projects)
        if (p["id"] == id)
          return p;
    throw std::out_of_range("no project " + id);
  }
  Json user_of(Org& org, const std::string& id) {
    for (const auto& m : org.members)
      if (m.user["id"] == id)
        return m.user;
    return Json{{"id", id}};
  }
  std::string org_role_of(Org& org, const std::string& id) {
    for (const auto& m : org.members)
      if (m.user["id"] == id)
        return m.role;
    return "MEMBER";
  }

  Json team_json(Org& org, const Team& team) {
    Json sample = Json::array();
    for (std::size_t i = 0; i < team.members.size() && i < 5; ++i) {
      const Json user = user_of(org, team.members[i].user_id);
      sample.push_back({{"userId", team.members[i].user_id},
                        {"name", user.value("name", Json())},
                        {"avatarUrl", user.value("avatarUrl", Json())}});
    }
    Json out{{"id", team.id},
             {"name", team.name},
             {"slug", team.slug},
             {"isPrivate", team.is_private},
             {"memberCount", team.members.size()},
             {"sampleMembers", sample},
             {"internalNote", "not for the client"}};
    if (team.description)
      out["description"] = *team.description;
    for (const auto& m : team.members)
      if (m.user_id == me_)
        out["role"] = m.role;
    return out;
  }
  Json listed_project(Org& org, const Json& project) {
    Json out = project;
    if (Team* team = team_or_null_by_id(org, project["teamId"].get<std::string>())) {
      out["teamSlug"] = team->slug;
      out["teamName"] = team->name;
    }
    if (std::ranges::find(without_team_slug_, project["id"].get<std::string>()) !=
        without_team_slug_.end())
      out.erase("teamSlug");
    return out;
  }
  Team* team_or_null_by_id(Org& org, const std::string& id) {
    for (auto& team : org.teams)
      if (team.id == id)
        return &team;
    return nullptr;
  }
  static Json answered_project(Json project) {
    project.erase("teamSlug");
    project.erase("teamName");
    return project;
  }

  ScriptedAnswer serve(const LoggedRequest& request) {
    std::lock_guard lock(mutex_);
    if (request.header("authorization") != "Bearer " + token_)
      return error(401, "UNAUTHORIZED", "expired");
    const auto seg = segments(request.target);
    const std::string& method = request.method;
    const Json body = request.body.empty() ? Json() : Json::parse(request.body, nullptr, false);
    if (seg.size() == 2 && seg[1] == "storage")
      return ok({{"storage", Json::array()}});
    if (seg.size() == 3 && seg[1] == "user" && seg[2] == "team-projects") {
      Json all = Json::array();
      for (const auto& slug : order_) {
        Org& org = orgs_.at(slug);
        for (const auto& p : org.projects) {
          Json listed = listed_project(org, p);
          listed["organizationSlug"] = slug;
          listed["organizationName"] = org.record.value("name", "");
          all.push_back(listed);
        }
      }
      return ok({{"projects", all}});
    }
    if (seg.size() == 2 && method == "GET") {
      Json list = Json::array();
      for (const auto& slug : order_)
        list.push_back(orgs_.at(slug).record);
      return ok({{"organizations", list}});
    }
    if (seg.size() < 4 || !orgs_.contains(seg[2]))
      return error(404, "NOT_FOUND", "Organization not found");
    Org& org = orgs_.at(seg[2]);
    if (seg.size() == 4 && seg[3] == "library")
      return ok({{"licenses", org.library}});
    if (seg[3] != "teams")
      return error(404, "NOT_FOUND", "Not found");
    if (seg.size() == 4)
      return method == "POST" ? create_team(org, body) : list_teams(org);
    if (seg[4] == "my-projects") {
      if (seg.size() == 6 && seg[5] == "versions") {
        Json versions = Json::array();
        for (const auto& p : org.projects)
          versions.push_back(
              {{"id", p["id"]}, {"version", p["version"]}, {"updatedAt", p["updatedAt"]}});
        return ok({{"versions", versions}});
      }
      Json projects = Json::array();
      for (const auto& p : org.projects)
        projects.push_back(listed_project(org, p));
      return ok({{"projects", projects}});
    }
    Team* team = team_or_null(org, seg[4]);
    if (team == nullptr)
      return error(404, "NOT_FOUND", "Team not found");
    if (seg.size() == 5)
      return method == "DELETE" ? delete_team(org, seg[4]) : update_team(org, *team, body);
    if (seg[5] == "members") {
      if (seg.size() == 6)
        return method == "POST" ? add_member(org, *team, body) : list_members(org, *team);
      auto member = std::find_if(team->members.begin(), team->members.end(),
                                 [&](const Member& m) { return m.user_id == seg[6]; });
      if (member == team->members.end())
        return error(404, "NOT_FOUND", "Not a member of this team");
      if (method == "DELETE") {
        team->members.erase(member);
        return no_content();
      }
      member->role = body.value("role", member->role);
      return ok(Json::object());
    }
    if (seg[5] == "projects") {
      if (seg.size() == 6)
        return create_project(org, *team, body);
      if (seg[6] == "reorder") {
        int position = 0;
        for (const auto& id : body.at("projectIds"))
          for (auto& p : org.projects)
            if (p["id"] == id)
              p["sortOrder"] = position++;
        return no_content();
      }
      auto project = std::find_if(org.projects.begin(), org.projects.end(),
                                  [&](const Json& p) { return p["id"] == seg[6]; });
      if (project == org.projects.end())
        return error(404, "NOT_FOUND", "Team project not found");
      if (method == "DELETE") {
        org.projects.erase(project);
        return no_content();
      }
      if (auto refused = refusal(body))
        return *refused;
      for (const auto& [key, value] : body.items())
        (*project)[key] = value;
      (*project)["version"] = (*project)["version"].get<int>() + 1;
      (*project)["updatedAt"] = stamp();
      return ok(answered_project(*project));
    }
    return error(404, "NOT_FOUND", "Not found");
  }

  ScriptedAnswer list_teams(Org& org) {
    Json teams = Json::array();
    for (const auto& team : org.teams)
      teams.push_back(team_json(org, team));
    return ok({{"teams", teams}});
  }
  ScriptedAnswer create_team(Org& org, const Json& body) {
    Team team;
    team.id = fmt::format("team-{}", ++serial_);
    team.name = body.at("name").get<std::string>();
    for (char c : team.name)
      team.slug += std::isalnum(static_cast<unsigned char>(c))
                       ? static_cast<char>(std::tolower(static_cast<unsigned char>(c)))
                       : '-';
    if (body.contains("description"))
      team.description = body["description"].get<std::string>();
    team.is_private = body.value("isPrivate", false);
    team.members.push_back({me_, "TEAM_ADMIN", stamp()});
    org.teams.push_back(team);
    return ok(team_json(org, org.teams.back()), 201);
  }
  ScriptedAnswer update_team(Org& org, Team& team, const Json& body) {
    if (body.contains("name"))
      team.name = body["name"].get<std::string>();
    if (body.contains("description"))
      team.description = body["description"].get<std::string>();
    if (body.contains("isPrivate"))
      team.is_private = body["isPrivate"].get<bool>();
    return ok(team_json(org, team));
  }
  ScriptedAnswer delete_team(Org& org, const std::string& slug) {
    std::erase_if(org.teams, [&](const Team& t) { return t.slug == slug; });
    return no_content();
  }
  ScriptedAnswer list_members(Org& org, Team& team) {
    Json members = Json::array();
    Json available = Json::array();
    for (const auto& m : team.members)
      members.push_back(
          {{"user", user_of(org, m.user_id)}, {"role", m.role}, {"joinedAt", m.joined_at}});
    for (const auto& m : org.members) {
      const std::string id = m.user["id"].get<std::string>();
      if (std::none_of(team.members.begin(), team.members.end(),
                       [&](const Member& tm) { return tm.user_id == id; }))
        available.push_back({{"user", m.user}, {"organizationRole", m.role}});
    }
    return ok({{"members", members}, {"available", available}});
  }
  ScriptedAnswer add_member(Org& org, Team& team, const Json& body) {
    const std::string id = body.at("userId").get<std::string>();
    team.members.push_back({id, body.at("role").get<std::string>(), stamp()});
    return ok({{"user", user_of(org, id)},
               {"role", team.members.back().role},
               {"joinedAt", team.members.back().joined_at}},
              201);
  }
  // The answer to a project whose packages include a refused one: 422 with every blocker.
  std::optional<ScriptedAnswer> refusal(const Json& body) const {
    Json blockers = Json::array();
    if (body.contains("packageIds") && body["packageIds"].is_array())
      for (const auto& id : body["packageIds"]) {
        const std::string path = id.get<std::string>();
        const auto found = refused_.find(path.substr(0, path.rfind('@')));
        if (found != refused_.end())
          blockers.push_back({{"slug", found->first}, {"path", path}, {"reason", found->second}});
      }
    if (blockers.empty())
      return std::nullopt;
    return FakeCloud::json(422, Json{{"error",
                                      {{"code", "PACKAGE_NOT_PUBLISHABLE"},
                                       {"message", ""},
                                       {"details", {{"blockers", blockers}}}}}}
                                    .dump());
  }

  ScriptedAnswer create_project(Org& org, Team& team, const Json& body) {
    if (auto refused = refusal(body))
      return *refused;
    if (!body.is_object() || !body.contains("name"))
      return error(400, "VALIDATION_ERROR", "name is required");
    Json project = body;
    project["id"] = fmt::format("tp-{}", ++serial_);
    project["version"] = 1;
    project["teamId"] = team.id;
    project["createdAt"] = project["updatedAt"] = stamp();
    org.projects.push_back(project);
    return ok(answered_project(project), 201);
  }

  FakeCloud& cloud_;
  std::mutex mutex_;
  std::string token_;
  std::string me_;
  std::vector<std::string> without_team_slug_;
  std::map<std::string, Org> orgs_;
  std::vector<std::string> order_;
  int serial_ = 0;
};

} // namespace fakes
