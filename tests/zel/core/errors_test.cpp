#include "zel/core/error/archive_error.hpp"
#include "zel/core/error/fetch_manifest_error.hpp"
#include "zel/core/error/pack_error.hpp"
#include "zel/core/error/project_error.hpp"
#include "zel/core/error/python_error.hpp"
#include "zel/core/error/registry_error.hpp"
#include "zel/core/error/script_run_error.hpp"
#include "zel/core/error/storage_error.hpp"
#include "zel/core/python/python_version.hpp"

#include <fmt/format.h>
#include <gtest/gtest.h>

namespace zel::core {
namespace {

using package::IoError;
using package::IoOp;

IoOp sample_io() {
  return {"read TOML lock file", "/p/zel.lock", IoError::from_errno(ENOENT)};
}

TEST(PythonVersionParse, AcceptsAndRejectsAsSpecified) {
  struct Case {
    std::string_view text;
    std::optional<PythonVersion> version;
    std::string_view reason;
  };
  const Case cases[] = {
      {"3.11", PythonVersion{3, 11, std::nullopt}, ""},
      {"3", PythonVersion{3, 0, std::nullopt}, ""},
      {"3.11.4", PythonVersion{3, 11, 4}, ""},
      {"+3.+11", PythonVersion{3, 11, std::nullopt}, ""},
      {"3.11.4.1", std::nullopt, "too many version components"},
      {"a.b.c.d", std::nullopt, "too many version components"},
      {"", std::nullopt, "empty version string"},
      {"3.", std::nullopt, "not a numeric component: cannot parse integer from empty string"},
      {".11", std::nullopt, "not a numeric component: cannot parse integer from empty string"},
      {"3.x", std::nullopt, "not a numeric component: invalid digit found in string"},
      {"-3", std::nullopt, "not a numeric component: invalid digit found in string"},
      {"+", std::nullopt, "not a numeric component: invalid digit found in string"},
      {"256", std::nullopt, "not a numeric component: number too large to fit in target type"},
      {"999x", std::nullopt, "not a numeric component: number too large to fit in target type"},
  };
  for (const Case& c : cases) {
    auto parsed = parse_python_version(c.text);
    if (c.version) {
      ASSERT_TRUE(parsed) << c.text;
      EXPECT_EQ(*parsed, *c.version) << c.text;
    } else {
      ASSERT_FALSE(parsed) << c.text;
      EXPECT_EQ(parsed.error().kind, PythonError::Kind::InvalidPythonVersion);
      EXPECT_EQ(parsed.error().message(),
                fmt::format("Invalid Python version '{}': {}", c.text, c.reason));
    }
  }
}

TEST(ErrorTexts, PlaceholdersAndStatuses) {
  RegistryError unknown{.kind = RegistryError::Kind::UnknownRegistry, .name = "studio"};
  EXPECT_EQ(unknown.message(),
            "Dependency pins registry 'studio', which is not configured. Add it with `zel registry "
            "add <url> --name studio`, or drop the `registry` key to resolve across all "
            "configured registries.");
  RegistryError missing{
      .kind = RegistryError::Kind::VersionNotFound, .name = "a/b", .version = "1.0.0"};
  EXPECT_EQ(missing.message(), "Version '1.0.0' of package 'a/b' not found in registry");

  PythonError status{
      .kind = PythonError::Kind::UvDownloadStatus, .url = "https://x/uv.zip", .status = 404};
  EXPECT_EQ(status.message(), "Failed to download UV: HTTP 404 Not Found from https://x/uv.zip");
  EXPECT_EQ(http_status_text(599), "599 <unknown status code>");
  ArchiveError download{
      .kind = ArchiveError::Kind::DownloadFailed, .status = 404, .status_message = "nope"};
  EXPECT_EQ(download.message(), "Failed to download archive: HTTP 404 - nope");

  PythonError home{.kind = PythonError::Kind::HomeDirNotFound};
  EXPECT_EQ(home.message(),
            "Could not locate the user's home directory (%USERPROFILE%). ZEL stores its tools, "
            "caches, and venvs under ~/.zel — set the variable or run from a shell where it is "
            "available.");
  PythonError houdini{.kind = PythonError::Kind::UnsupportedHoudiniVersion, .version = "19.5"};
  EXPECT_NE(houdini.message().find("20.0–20.4 (Python 3.9)"), std::string::npos);

  PackageSourceError empty{PackageSourceError::Kind::UnsupportedChecksum, ""};
  EXPECT_EQ(empty.message(),
            "Unsupported checksum format '': expected 'sha256:<hex>' or a bare 64-char hex digest");
  ProjectError not_ready{.kind = ProjectError::Kind::PackageEnvNotReady, .text = "run sync {x}"};
  EXPECT_EQ(not_ready.message(), "run sync {x}");
  ProjectError houdini_json{
      .kind = ProjectError::Kind::HoudiniManifestSerialize, .path = "/p/a.json", .text = "json"};
  EXPECT_EQ(houdini_json.message(), "Failed to serialise Houdini manifest at /p/a.json");
}

TEST(ErrorChains, TransparentVariantsAndCauses) {
  // A transparent IoOp shows the operation, never the OS text; that is the cause.
  StorageError io = StorageError::from_io(sample_io());
  EXPECT_EQ(io.message(), "failed to read TOML lock file /p/zel.lock");
  ASSERT_EQ(io.causes().size(), 1u);
  EXPECT_EQ(io.causes()[0], IoError::from_errno(ENOENT).message());

  StorageError in_use{.kind = StorageError::Kind::PackageInUse,
                      .name = "a/b",
                      .version = "1.0",
                      .io_error = IoError::other("busy")};
  StorageError resolution{.kind = StorageError::Kind::DependencyResolution,
                          .resolution = ResolutionError{std::make_shared<StorageError>(in_use)}};
  EXPECT_EQ(resolution.message(), in_use.message());
  EXPECT_EQ(resolution.causes(), in_use.causes());
  EXPECT_EQ(in_use.message(), "Package a/b@1.0 is in use by another process; close any running "
                              "Houdini that depends on it and try again (busy)");

  ArchiveError checksum = ArchiveError::io_error(IoError::other("Invalid checksum"));
  EXPECT_EQ(checksum.message(), "IO error: Invalid checksum");
  EXPECT_EQ(checksum.causes(), CauseChain{"Invalid checksum"});
  ArchiveError cache{.kind = ArchiveError::Kind::CacheDirectoryError,
                     .io = IoError::other("denied")};
  EXPECT_EQ(cache.message(), "Failed to create cache directory: denied");
  EXPECT_TRUE(cache.causes().empty());

  ProjectError fetch = ProjectError::from_fetch(checksum);
  EXPECT_EQ(fetch.message(), "IO error: Invalid checksum");

  PythonError python = PythonError::from_io(sample_io());
  ScriptRunError script{
      .kind = ScriptRunError::Kind::ScriptEnvironment, .script = "build", .python = python};
  EXPECT_EQ(script.message(), "Preparing environment for script 'build'");
  EXPECT_EQ(script.causes(), (CauseChain{python.message(), IoError::from_errno(ENOENT).message()}));

  ProjectError registry{
      .kind = ProjectError::Kind::RegistryResolution,
      .name = "a/b",
      .version_req = "^1",
      .registry = RegistryError{.kind = RegistryError::Kind::PackageNotFound, .name = "a/b"}};
  EXPECT_EQ(registry.message(), "Failed to resolve a/b ^1 from registry");
  EXPECT_EQ(registry.causes(), CauseChain{"Package 'a/b' not found in registry"});

  FetchManifestError wrapped{.kind = FetchManifestError::Kind::Fetch, .fetch = checksum};
  EXPECT_EQ(wrapped.message(), "fetch error: IO error: Invalid checksum");

  LockError lock{package::TomlFileError{
      .kind = package::TomlFileError::Kind::Parse, .path = "/p/zel.lock", .toml_error = "bad key"}};
  EXPECT_EQ(lock.message(), "Failed to parse TOML file: /p/zel.lock");
  EXPECT_EQ(lock.causes(), CauseChain{"bad key"});

  PackError zip{.kind = PackError::Kind::Zip, .text = "bad"};
  EXPECT_EQ(zip.message(), "Zip error: bad");
}

TEST(ErrorDebugForm, NamesVariantAndFields) {
  RegistryError build{.kind = RegistryError::Kind::NoCompatibleBuild,
                      .name = "a/b",
                      .version = "1.0",
                      .host = "linux-x86_64"};
  EXPECT_EQ(build.debug(),
            R"(NoCompatibleBuild { name: "a/b", version: "1.0", host: "linux-x86_64" })");
  EXPECT_EQ(PythonError{.kind = PythonError::Kind::UvBinaryNotInArchive}.debug(),
            "UvBinaryNotInArchive");
}

} // namespace
} // namespace zel::core
