// The hand-trial kit's package registry on the fake cloud service (/v1/registry): a few
// packages a new user can add to a project, each a real archive with its checksum: one that
// depends on another, one with Python requirements (resolved by the fake uv from the index the
// kit writes), one with scripts, the package new projects include by default, the published
// version of the user's own package, and the library listing that puts them in the picker.
#pragma once

#include "base/crypto/sha256.hpp"
#include "base/semver/requirement.hpp"
#include "fakes/fake_cloud.hpp"
#include "fakes/files.hpp"
#include "fakes/tar_gz.hpp"

#include <nlohmann/json.hpp>

#include <cctype>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace fakes {

struct KitPackage {
  std::string path; // creator/slug
  std::string title;
  std::string version;
  std::string manifest_tail; // manifest text after [package]
  bool in_library = true;
  std::string author = "Acme";
};

inline const std::vector<KitPackage>& kit_packages() {
  static const std::vector<KitPackage> packages{
      // The package every new project includes unless the user unticks it.
      {"brackenfold/brackenfold", "Brackenfold", "1.0.0", "", false},
      {"acme/core-lib", "Core Lib", "1.2.0", ""},
      {"acme/pyro-tools", "Pyro Tools", "1.0.0",
       "\n[dependencies]\n'acme/core-lib' = '1'\n\n[runtime]\n"
       "PYRO_CACHE = { method = 'set', value = '$HOME/pyro-cache' }\n"},
      {"acme/ml-nodes", "ML Nodes", "0.3.0", "\n[python_dependencies]\nnumpy = '>=1.20'\n"},
      {"acme/scatter-kit", "Scatter Kit", "2.1.0",
       "\n[scripts]\nhello = { cmd = 'echo Hello from Scatter Kit', label = 'Say hello' }\n"
       "bake = { cmd = 'sleep 60', label = 'Bake (one minute)' }\n"},
      // The user's own package as a creator, in the library through the creator's listing.
      {"ada/rig-tools", "Rig Tools", "1.0.0", "\n[compat]\nhoudini = '>=20.5, <22'\n", false,
       "Ada"},
  };
  return packages;
}

// What the fake uv can resolve the packages' Python requirements to.
inline nlohmann::json kit_python_index() {
  return {{"numpy", {"1.26.4"}}};
}

// What the registry answers for a version of a package whose published entries are `entries`:
// the builds of the version whose text is the one asked for, yanked or not; else, when the text
// is a version requirement ("1", "~1.2", "^1.0", ">=1.0, <3") rather than a version, the builds
// of the newest version inside it that is not yanked; else none, which the registry answers
// with a 404.
inline nlohmann::json registry_builds_for(const nlohmann::json& entries, std::string_view asked) {
  nlohmann::json builds = nlohmann::json::array();
  for (const auto& entry : entries)
    if (entry.value("vers", "") == asked)
      builds.push_back(entry);
  if (!builds.empty() || base::semver::Version::parse(asked))
    return builds;
  const auto requirement = base::semver::VersionReq::parse(asked);
  if (!requirement)
    return builds;
  std::optional<base::semver::Version> newest;
  std::string newest_text;
  for (const auto& entry : entries) {
    const auto version = base::semver::Version::parse(entry.value("vers", ""));
    if (!version || entry.value("yanked", false) || !requirement->matches(*version))
      continue;
    if (!newest || base::semver::compare_with_build(*version, *newest) > 0) {
      newest = version;
      newest_text = entry.value("vers", "");
    }
  }
  for (const auto& entry : entries)
    if (newest && entry.value("vers", "") == newest_text)
      builds.push_back(entry);
  return builds;
}

// A path part as a registry client sends it, encoded as a form value ("+" for a space).
inline std::string form_decoded(std::string_view text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '+') {
      out += ' ';
    } else if (text[i] == '%' && i + 2 < text.size() &&
               std::isxdigit(static_cast<unsigned char>(text[i + 1])) &&
               std::isxdigit(static_cast<unsigned char>(text[i + 2]))) {
      out += static_cast<char>(std::stoi(std::string(text.substr(i + 1, 2)), nullptr, 16));
      i += 2;
    } else {
      out += text[i];
    }
  }
  return out;
}

// Serves each package's archive, version list, build and search entry on `cloud`.
inline void publish_kit_packages(FakeCloud& cloud, const std::filesystem::path& scratch) {
  nlohmann::json all = nlohmann::json::array();
  for (const auto& package : kit_packages()) {
    const std::string slug = package.path.substr(package.path.find('/') + 1);
    const std::string manifest = "[package]\npath = '" + package.path + "'\nname = '" +
                                 package.title + "'\nversion = '" + package.version +
                                 "'\ndescription = 'A package to try the program with'\n" +
                                 package.manifest_tail;
    const auto archive = scratch / (slug + "-" + package.version + ".tar.gz");
    write_tar_gz(archive, {{slug + "/", "dir", "", 0755},
                           {slug + "/zel.toml", "file", manifest},
                           {slug + "/README.md", "file", "# " + package.title + "\n"}});
    const std::string bytes = read_file(archive);
    std::filesystem::remove(archive);
    const std::string file = "/v1/registry/files/" + slug + "-" + package.version + ".tar.gz";
    cloud.answer(file, ScriptedAnswer{200, bytes, "application/octet-stream"});
    const nlohmann::json entry{
        {"name", package.path},
        {"vers", package.version},
        {"dl", cloud.origin() + file},
        {"cksum", "sha256:" + base::crypto::to_hex(base::crypto::sha256(bytes))},
        {"description", "A package to try the program with"},
        {"author", package.author},
        {"created_at", "2026-11-01T00:00:00Z"}};
    all.push_back(entry);
    cloud.answer("/v1/registry/packages/" + package.path, 200,
                 nlohmann::json{{"versions", {entry}}}.dump());
    const std::string versions_path = "/v1/registry/packages/" + package.path + "/";
    cloud.route_prefix(versions_path, [versions_path, entries = nlohmann::json::array({entry})](
                                          const LoggedRequest& request) {
      const std::string asked = request.target.substr(versions_path.size());
      const auto builds =
          registry_builds_for(entries, form_decoded(asked.substr(0, asked.find('?'))));
      if (builds.empty())
        return FakeCloud::json(404, R"({"error":{"code":"NOT_FOUND"}})");
      return FakeCloud::json(200, nlohmann::json{{"builds", builds}}.dump());
    });
  }
  cloud.answer("/v1/registry/packages", 200,
               nlohmann::json{{"packages", all}, {"total", all.size()}}.dump());
}

// The library items of the packages the user has, `owned` (the user's own as a creator) last.
inline nlohmann::json kit_library(const nlohmann::json& owned) {
  nlohmann::json licenses = nlohmann::json::array();
  for (const auto& package : kit_packages())
    if (package.in_library)
      licenses.push_back({{"path", package.path},
                          {"packageTitle", package.title},
                          {"creatorName", package.author},
                          {"licenseType", "FREE"},
                          {"purchasedAt", "2026-11-01T00:00:00Z"},
                          {"isCreatorOwned", false},
                          {"thumbnailUrl", nullptr}});
  licenses.push_back(owned);
  return {{"licenses", licenses}};
}

} // namespace fakes
