// The team commands' tests: a signed-in user against the fake cloud service with a ready local
// database, the in-memory team service when a test wants a whole flow, and short forms of what
// the commands answered and what the shared-project cache holds.
#pragma once

#include "base/codec/json.hpp"
#include "desktop/api/cloud_fixture.hpp"
#include "desktop/db/migration.hpp"
#include "desktop/db/mod.hpp"
#include "desktop/db/sync_cache.hpp"
#include "fakes/fake_team_service.hpp"

#include <fmt/format.h>

#include <optional>
#include <string>
#include <vector>

namespace desktop::testing {

// The answer as compact JSON, or "error: {AppError as JSON}".
template <class T> std::string answer_text(const std::expected<T, AppError>& answer) {
  if (!answer)
    return "error: " + base::codec::write_compact(answer.error());
  if constexpr (std::is_void_v<T>)
    return "ok";
  else
    return base::codec::write_compact(*answer);
}

class TeamCloudTest : public CloudTest {
protected:
  void SetUp() override { ASSERT_TRUE(db::init_db().has_value()); }

  // The stateful team endpoints, answering the signed-in user's token "a1".
  fakes::FakeTeamService& service() {
    if (!service_)
      service_.emplace(cloud, "a1");
    return *service_;
  }

  std::optional<SharedProjectCache> cached(std::string_view id) {
    auto db = db::open_db();
    auto row = db::get_cached_shared_project(*db, id);
    return row ? std::optional(*row) : std::nullopt;
  }
  std::vector<std::string> cached_ids(std::string_view org) {
    auto db = db::open_db();
    auto rows = db::list_cached_projects_for_org(*db, org);
    std::vector<std::string> ids;
    for (const auto& row : rows.value())
      ids.push_back(row.id);
    return ids;
  }
  void set_packages_synced(std::string_view id) {
    auto db = db::open_db();
    ASSERT_TRUE(db::set_cached_packages_synced(*db, id, true, std::nullopt).has_value());
  }
  // Writes rows straight into the cache under `org`.
  void cache(std::string_view org, std::vector<TeamProject> projects) {
    auto db = db::open_db();
    ASSERT_TRUE(db::upsert_cache(*db, projects, org).has_value());
  }
  static TeamProject team_project(std::string id, std::int32_t version, std::string name = "Shot") {
    TeamProject p;
    p.id = std::move(id);
    p.name = std::move(name);
    p.version = version;
    p.houdini_version = "20.5.410";
    return p;
  }
  // A team project as the service writes it, with `extra` members added.
  static std::string project_json(std::string_view id, int version, std::string_view extra = "",
                                  std::string_view name = "") {
    return fmt::format(R"({{"id":"{}","name":"{}","houdiniVersion":"20.5.410",)"
                       R"("version":{}{}{}}})",
                       id, name.empty() ? fmt::format("Shot {}", id) : std::string(name), version,
                       extra.empty() ? "" : ",", extra);
  }

  std::optional<fakes::FakeTeamService> service_;
};

} // namespace desktop::testing
