#include "zel/core/project/install_task.hpp"

#include "base/archive/archive_builders.hpp"
#include "fakes/capturing_log.hpp"
#include "fakes/fake_registry.hpp"
#include "fakes/files.hpp"
#include "fakes/package_folders.hpp"
#include "fakes/sha256_hex.hpp"
#include "fakes/test_folder.hpp"
#include "zel/core/project/houdini_emit.hpp"
#include "zel/core/project/project.hpp"
#include "zel/core/tree_hash.hpp"

#include <gtest/gtest.h>

namespace zel::core {
namespace {

namespace fs = std::filesystem;
using fakes::FakeRegistry;

std::string archive_of(const std::string& marker) {
  auto bytes = archive_test::build_tar_gz(
      {{.name = "tools/zel.toml",
        .content =
            fakes::manifest_text("acme/tools", "1.0.0", "[compat]\nhoudini = '>=20.5,<22'\n")},
       {.name = "tools/python/tools.py", .content = marker},
       {.name = "tools.json", .content = "{}"}});
  return std::string(bytes.begin(), bytes.end());
}

class InstallTask : public testing::Test {
protected:
  fakes::TestFolder folder_{"task_"};
  fs::path root_ = folder_.path();
  FakeRegistry registry_{"/v1/registry"};
  fakes::CapturingLog log_;
  std::shared_ptr<config::Config> config_ = std::make_shared<config::Config>();
  std::shared_ptr<StorageManager> store_ = std::make_shared<StorageManager>();
  std::optional<PackageProject> project_;

  void SetUp() override {
    config_->storage = {root_ / "zel", root_ / "zel" / "cache", root_ / "zel" / "packages",
                        root_ / "zel" / "registry"};
    config_->install.parallel_downloads = 8;
    store_->folders = config_->storage;
    auto opened = open_project(root_ / "project", store_, config_);
    ASSERT_TRUE(opened) << opened.error().message();
    project_.emplace(std::move(*opened));
  }

  std::string serve(const std::string& path, const std::string& body) {
    registry_.answer(path, {.status = 200, .body = body, .content_type = "application/gzip"});
    return registry_.base_url() + path;
  }
  std::string build(const std::string& platform, const std::string& url,
                    const std::string& checksum) {
    return R"({"name":"acme/tools","vers":"1.0.0","dl":")" + url + R"(","cksum":")" + checksum +
           "\"" + (platform.empty() ? "" : R"(,"platform":")" + platform + "\"") + "}";
  }
  InstallTaskInput input(std::string name, package::DependencySpec spec) {
    auto set = build_registry_client(
        std::vector<config::RegistrySourceConfig>{
            {"main", registry_.base_url(), config::RegistryType::Api}},
        config_->storage.registry_cache_dir, std::nullopt);
    EXPECT_TRUE(set);
    auto installed = list_installed_packages(*store_);
    return InstallTaskInput{std::move(name),
                            std::move(spec),
                            project_->fetcher,
                            store_,
                            std::make_shared<const std::vector<InstalledPackage>>(*installed),
                            std::make_shared<const RegistrySet>(std::move(*set)),
                            project_->root};
  }
  std::vector<std::string> requested_paths() const {
    std::vector<std::string> out;
    for (const auto& request : registry_.requests())
      out.push_back(request.path);
    return out;
  }
};

TEST_F(InstallTask, ARegistryDependencyFetchesTheHostsBuildAndGetsItsPackageFile) {
  const std::string windows = archive_of("windows"), universal = archive_of("universal"),
                    linux = archive_of("linux");
  registry_.builds(
      "acme/tools", "1.0.0",
      {build("windows-x86_64", serve("/dl/win.tar.gz", windows), fakes::sha256_hex(windows)),
       build("", serve("/dl/any.tar.gz", universal), fakes::sha256_hex(universal)),
       build("linux-x86_64", serve("/dl/linux.tar.gz", linux),
             "sha256:" + fakes::sha256_hex(linux))});
  auto outcome =
      install_dependency_task(input("acme/tools", {package::RegistryDependency{"1.0.0"}}));
  ASSERT_TRUE(outcome) << outcome.error().message();

  const fs::path installed = store_->packages_dir() / "tools@1.0.0";
  EXPECT_EQ(outcome->installed.path, installed);
  EXPECT_EQ(fakes::read_file(installed / "python" / "tools.py"), "linux");
  EXPECT_EQ(requested_paths(), (std::vector<std::string>{"/v1/registry/packages/acme/tools/1.0.0",
                                                         "/v1/registry/dl/linux.tar.gz"}));
  const fs::path fetched = root_ / "zel" / "fetch" / "acme-tools-1.0.0";
  EXPECT_EQ(outcome->checksum, std::optional<std::string>(*compute_tree_hash(fetched)));
  EXPECT_EQ(outcome->source, std::optional<LockedSource>(LockedUrlSource{
                                 registry_.base_url() + "/dl/linux.tar.gz", "1.0.0"}));
  // The archive is gone from the cache; the extracted folder stays for later fetches.
  EXPECT_TRUE(fs::is_empty(root_ / "zel" / "cache"));
  EXPECT_TRUE(fs::exists(fetched / "zel.toml"));

  const fs::path packages = project_->paths.packages_dir;
  fakes::write_text(packages / "old.gone.json", "{}");
  ASSERT_TRUE(write_houdini_manifest(packages, outcome->installed, std::nullopt, {}));
  ASSERT_TRUE(remove_stale_houdini_manifests(packages, std::span(&outcome->installed, 1)));
  EXPECT_EQ(fakes::names_in(packages), std::vector<std::string>{"acme.tools.json"});
  EXPECT_EQ(fakes::read_file(packages / "acme.tools.json"),
            "{\n  \"hpath\": [\n    \"" + installed.string() +
                "\"\n  ],\n  \"env\": [\n    {\n      \"PYTHONPATH\": {\n        \"method\": "
                "\"prepend\",\n        \"value\": [\n          \"" +
                installed.string() +
                "/python\"\n        ]\n      }\n    }\n  ],\n  \"enable\": \"(houdini_version >= "
                "'20.5' and houdini_version < '22')\"\n}");

  // Installed now: the next run asks nobody.
  registry_.clear_requests();
  auto again = install_dependency_task(input("tools", {package::RegistryDependency{"1.0.0"}}));
  ASSERT_TRUE(again);
  EXPECT_FALSE(again->source);
  EXPECT_FALSE(again->checksum);
  EXPECT_TRUE(registry_.requests().empty());
}

TEST_F(InstallTask, FailuresOfEachKindKeepTheirTexts) {
  const std::string archive = archive_of("x");
  const std::string url = serve("/dl/x.tar.gz", archive);
  registry_.builds("acme/tools", "1.0.0", {build("", url, "SHA256:" + fakes::sha256_hex(archive))});
  registry_.builds("acme/other", "2.0", {build("", "ftp://x/y", fakes::sha256_hex(archive))});
  registry_.builds("acme/wrong", "1.0", {build("", url, std::string(64, 'a'))});

  auto message = [&](std::string name, package::DependencySpec spec) {
    auto outcome = install_dependency_task(input(std::move(name), std::move(spec)));
    return outcome ? std::string("installed") : outcome.error().message();
  };
  EXPECT_EQ(message("acme/tools", {package::RegistryDependency{"1.0.0"}}),
            "Unsupported checksum format 'SHA256:" + fakes::sha256_hex(archive) +
                "': expected 'sha256:<hex>' or a bare 64-char hex digest");
  EXPECT_EQ(message("acme/other", {package::RegistryDependency{"2.0"}}),
            "Invalid URL: URL must start with https:// or http://: ftp://x/y");
  EXPECT_EQ(message("acme/tools", {package::RegistryDependency{"^1"}}),
            "Failed to resolve acme/tools ^1 from registry");
  EXPECT_EQ(message("acme/wrong", {package::RegistryDependency{"1.0"}}),
            "Checksum mismatch: expected " + std::string(64, 'a') + ", got " +
                fakes::sha256_hex(archive));
  EXPECT_EQ(message("acme/u", {package::UrlDependency{url, ".1"}}),
            "Invalid version: Version has invalid format: .1");
  EXPECT_EQ(message("acme/local", {package::PathDependency{"nowhere"}}),
            "manifest not found: " + (project_->root / "nowhere" / "zel.toml").string());

  InstallTaskInput none = input("acme/tools", {package::RegistryDependency{"1.0.0"}});
  none.registries = std::make_shared<const RegistrySet>();
  auto unconfigured = install_dependency_task(none);
  ASSERT_FALSE(unconfigured);
  EXPECT_EQ(unconfigured.error().message(),
            "Cannot install acme/tools 1.0.0: no package registries are configured. Add one to "
            "~/.zel/config.toml as a [[registries]] entry with its name, url and type.");
}

TEST_F(InstallTask, UrlAndLocalDependenciesReportTheirSources) {
  const std::string archive = archive_of("url");
  const std::string url = serve("/dl/u.tar.gz", archive);
  auto fetched =
      install_dependency_task(input("acme/tools", {package::UrlDependency{url, "1.0.0"}}));
  ASSERT_TRUE(fetched) << fetched.error().message();
  EXPECT_TRUE(fetched->checksum);
  auto reused =
      install_dependency_task(input("acme/tools", {package::UrlDependency{url, "1.0.0"}}));
  ASSERT_TRUE(reused);
  EXPECT_FALSE(reused->checksum);
  EXPECT_EQ(reused->source, std::optional<LockedSource>(LockedUrlSource{url, "1.0.0"}));

  // A relative folder is the project's, whatever the process's current folder is.
  fakes::write_package(project_->root / "local" / "lib", "acme/lib", "0.1", {{"a.py", ""}});
  for (bool link : {false, true}) {
    auto local = install_dependency_task(
        input("acme/lib", {package::PathDependency{"local/lib", false, link}}));
    ASSERT_TRUE(local) << local.error().message();
    EXPECT_TRUE(local->installed.is_dev);
    EXPECT_EQ(fs::is_symlink(local->installed.path), link);
    EXPECT_EQ(local->source, std::optional<LockedSource>(LockedPathSource{"local/lib"}));
    EXPECT_FALSE(local->checksum);
  }
}

} // namespace
} // namespace zel::core
