// The hand-trial kit's creator side: the signed-in user publishes one package of their own,
// whose versions can be listed, released (packed, uploaded to a loopback object store,
// registered) and yanked, with a working copy on disk to release from.
#pragma once

#include "fakes/fake_cloud.hpp"
#include "fakes/fake_storage.hpp"
#include "fakes/files.hpp"
#include "fakes/package_folders.hpp"

#include <nlohmann/json.hpp>

#include <filesystem>
#include <functional>
#include <mutex>
#include <string>

namespace fakes {

class KitCreator {
public:
  static constexpr const char* kPackage = "ada/rig-tools";
  static constexpr const char* kVersionsPath = "/v1/creator/packages/ada/rig-tools/versions";

  KitCreator(FakeCloud& cloud, FakeStorage& storage) {
    cloud.answer("/v1/creator/packages", 200,
                 nlohmann::json{{"packages",
                                 {{{"path", kPackage},
                                   {"title", "Rig Tools"},
                                   {"status", "PUBLISHED"},
                                   {"shortDescription", "Rigging helpers"}}}},
                                {"totalPages", 1}}
                     .dump());
    cloud.answer_with(kVersionsPath, [this](const LoggedRequest& r) { return versions(r); });
    cloud.route_prefix(std::string(kVersionsPath) + "/",
                       [this](const LoggedRequest& r) { return set_active(r); });
    // In place of the team service's empty list of storages.
    cloud.answer_with("/v1/storage", [](const LoggedRequest&) {
      return FakeCloud::json(200,
                             R"({"storage":[{"id":"st-1","type":"S3","name":"Studio bucket"}]})");
    });
    cloud.answer_with("/v1/storage/st-1/upload", [&storage](const LoggedRequest& r) {
      const auto at = r.target.find("filename=");
      std::string name = at == std::string::npos ? "package.zip" : r.target.substr(at + 9);
      name = name.substr(0, name.find('&'));
      const std::string key = "releases/" + name;
      return FakeCloud::json(200, nlohmann::json{{"uploadUrl", storage.url("/bucket/" + key)},
                                                 {"publicUrl", "https://cdn.example/" + key},
                                                 {"bucket", "bucket"},
                                                 {"key", key},
                                                 {"contentType", "application/zip"},
                                                 {"expiresInSeconds", 900}}
                                      .dump());
    });
  }

  // Called after a version was released or yanked, outside the lock.
  std::function<void()> changed;

  nlohmann::json library_item() const {
    return {{"path", kPackage},       {"packageTitle", "Rig Tools"},
            {"creatorName", "Ada"},   {"licenseType", "FREE"},
            {"isCreatorOwned", true}, {"purchasedAt", "2026-11-01T00:00:00Z"},
            {"thumbnailUrl", nullptr}};
  }

  // The package's working copy, one version ahead of the published one; left as it is when the
  // user already has it, except for the manifest earlier kits wrote with a placeholder name.
  static void write_working_copy(const std::filesystem::path& folder) {
    const auto manifest = folder / "zel.toml";
    const std::string placeholder =
        manifest_text(kPackage, "1.1.0", "\n[compat]\nhoudini = '>=20.5, <22'\n");
    if (std::filesystem::exists(manifest) && read_file(manifest) != placeholder)
      return;
    write_text(folder / "zel.toml", std::string("[package]\npath = '") + kPackage +
                                        "'\nname = 'Rig Tools'\nversion = '1.1.0'\n"
                                        "description = 'Rigging helpers'\n\n"
                                        "[compat]\nhoudini = '>=20.5, <22'\n");
    write_text(folder / "otls/rig_tools.hda", "stand-in asset\n");
    write_text(folder / "python/rig_tools/__init__.py", "VERSION = '1.1.0'\n");
  }

  nlohmann::json saved() const {
    std::lock_guard lock(mutex_);
    return versions_;
  }
  void restore(nlohmann::json versions) {
    if (!versions.is_array())
      return;
    std::lock_guard lock(mutex_);
    versions_ = std::move(versions);
  }

private:
  ScriptedAnswer versions(const LoggedRequest& r) {
    if (r.method == "POST") {
      const auto body = nlohmann::json::parse(r.body, nullptr, false);
      if (!body.is_object() || !body.contains("versionNumber"))
        return FakeCloud::json(400, R"({"error":{"code":"BAD_REQUEST"}})");
      std::string id;
      {
        std::lock_guard lock(mutex_);
        id = "v-" + std::to_string(versions_.size() + 1);
        versions_.insert(versions_.begin(), {{"id", id},
                                             {"versionNumber", body["versionNumber"]},
                                             {"isActive", true},
                                             {"changelog", body.value("changelog", nullptr)},
                                             {"createdAt", "2026-12-01T00:00:00Z"}});
      }
      if (changed)
        changed();
      return FakeCloud::json(201, nlohmann::json{{"id", id}}.dump());
    }
    std::lock_guard lock(mutex_);
    return FakeCloud::json(200, nlohmann::json{{"versions", versions_}}.dump());
  }

  ScriptedAnswer set_active(const LoggedRequest& r) {
    const std::string id = r.path.substr(std::string(kVersionsPath).size() + 1);
    const auto body = nlohmann::json::parse(r.body, nullptr, false);
    {
      std::lock_guard lock(mutex_);
      auto found = std::find_if(versions_.begin(), versions_.end(),
                                [&](const nlohmann::json& v) { return v["id"] == id; });
      if (found == versions_.end())
        return FakeCloud::json(404, R"({"error":{"code":"NOT_FOUND"}})");
      if (body.is_object() && body.contains("isActive"))
        (*found)["isActive"] = body["isActive"];
    }
    if (changed)
      changed();
    return FakeCloud::json(200, "{}");
  }

  mutable std::mutex mutex_;
  nlohmann::json versions_ = nlohmann::json::array({{{"id", "v-1"},
                                                     {"versionNumber", "1.0.0"},
                                                     {"isActive", true},
                                                     {"changelog", nullptr},
                                                     {"createdAt", "2026-01-01T00:00:00Z"}}});
};

} // namespace fakes
