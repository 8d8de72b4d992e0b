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

using base::fs::IoError;
using base::fs::IoOp;

base::fs::IoOp sample_io() {
  return {"read TOML lock file", "/p/zel.lock", base::fs::IoError::from_errno(ENOENT)};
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
  EXPECT_EQ(io.causes()[0], base::fs::IoError::from_errno(ENOENT).message());

  StorageError in_use{.kind = StorageError::Kind::PackageInUse,
                      .name = "a/b",
                      .version = "1.0",
                      .io_error = base::fs::IoError::other("busy")};
  StorageError resolution{.kind = StorageError::Kind::DependencyResolution,
                          .resolution = ResolutionError{std::make_shared<StorageError>(in_use)}};
  EXPECT_EQ(resolution.message(), in_use.message());
  EXPECT_EQ(resolution.causes(), in_use.causes());
  EXPECT_EQ(in_use.message(), "Package a/b@1.0 is in use by another process; close any running "
                              "Houdini that depends on it and try again (busy)");

  ArchiveError checksum = ArchiveError::io_error(base::fs::IoError::other("Invalid checksum"));
  EXPECT_EQ(checksum.message(), "IO error: Invalid checksum");
  EXPECT_EQ(checksum.causes(), CauseChain{"Invalid checksum"});
  ArchiveError cache{.kind = ArchiveError::Kind::CacheDirectoryError,
                     .io = base::fs::IoError::other("denied")};
  EXPECT_EQ(cache.message(), "Failed to create cache directory: denied");
  EXPECT_TRUE(cache.causes().empty());

  ProjectError fetch = ProjectError::from_fetch(checksum);
  EXPECT_EQ(fetch.message(), "IO error: Invalid checksum");

  PythonError python = PythonError::from_io(sample_io());
  ScriptRunError script{
      .kind = ScriptRunError::Kind::ScriptEnvironment, .script = "build", .python = python};
  EXPECT_EQ(script.message(), "Preparing environment for script 'build'");
  EXPECT_EQ(script.causes(),
            (CauseChain{python.message(), base::fs::IoError::from_errno(ENOENT).message()}));

  ProjectError registry{
      .kind = ProjectError::Kind::RegistryResolution,
      .name = "a/b",
      .version_req = "^1",
      .registry = RegistryError{.kind = RegistryError::Kind::PackageNotFound, .name = "a/b"}};
  EXPECT_EQ(registry.message(), "Failed to resolve a/b ^1 from registry");
  EXPECT_EQ(registry.causes(), CauseChain{"Package 'a/b' not found in registry"});

  FetchManifestError wrapped{.kind = FetchManifestError::Kind::Fetch, .fetch = checksum};
  EXPECT_EQ(wrapped.message(), "fetch error: IO error: Invalid checksum");

  LockError lock{base::toml::TomlFileError{.kind = base::toml::TomlFileError::Kind::Parse,
                                           .path = "/p/zel.lock",
                                           .toml_error = "bad key"}};
  EXPECT_EQ(lock.message(), "Failed to parse TOML file: /p/zel.lock");
  EXPECT_EQ(lock.causes(), CauseChain{"bad key"});

  PackError zip{.kind = PackError::Kind::Zip, .text = "bad"};
  EXPECT_EQ(zip.message(), "Zip error: bad");
}

// Every variant with a text of its own, its placeholders filled with telling values, and the
// first link of its cause chain ("" for none).
TEST(ErrorTexts, EveryVariantByteForByte) {
  using PK = PythonError::Kind;
  using SK = StorageError::Kind;
  using AK = ArchiveError::Kind;
  using RK = RegistryError::Kind;
  using PJ = ProjectError::Kind;
  using SR = ScriptRunError::Kind;
  struct Case {
    std::string message;
    CauseChain causes;
    std::string expected;
    std::string first_cause;
  };
  auto of = [](const auto& error, std::string expected, std::string first_cause = "") {
    return Case{error.message(), error.causes(), std::move(expected), std::move(first_cause)};
  };
  const base::fs::IoError os = base::fs::IoError::other("os text");
  const RegistryError registry{.kind = RK::GitError, .text = "g"};
  const PythonError python = PythonError{.kind = PK::TaskJoin, .source = "join"};
  const base::toml::TomlFileError toml{.kind = base::toml::TomlFileError::Kind::Serialize};
  const StorageError storage{.kind = SK::PackageNotFound, .text = "x"};
  const Case cases[] = {
      of(PythonError{.kind = PK::UvDownload, .url = "U", .source = "http"},
         "Failed to download UV from U", "http"),
      of(PythonError{.kind = PK::UvDownloadStatus, .url = "U", .status = 503},
         "Failed to download UV: HTTP 503 Service Unavailable from U"),
      of(PythonError{.kind = PK::UnknownArchiveFormat, .url = "U"}, "Unknown archive format: U"),
      of(PythonError{.kind = PK::Zip, .source = "zip"}, "Failed to read UV zip archive", "zip"),
      of(PythonError{.kind = PK::UvBinaryNotInArchive}, "UV binary not found in archive"),
      of(PythonError{.kind = PK::UvBinaryMissing, .path = "/t/uv.exe"},
         "UV binary not found after extraction at /t/uv.exe"),
      of(PythonError{.kind = PK::UvCommand, .context = "C", .stderr_text = "E"}, "C: E"),
      of(PythonError{.kind = PK::HoudiniVersionParse, .input = "h"},
         "Could not parse Houdini version 'h': expected a numeric major version (e.g. '21' or "
         "'20.5')"),
      of(PythonError{.kind = PK::UnsupportedHoudiniVersion, .version = "19.5"},
         "No Python version mapping for Houdini 19.5; supported versions are 20.5+, 21, 22. "
         "Houdini 19.x (Python 3.7) and 20.0\u201320.4 (Python 3.9) are past EOL."),
      of(PythonError{.kind = PK::DependencyVersionConflict,
                     .package = "P",
                     .existing = "1",
                     .requested = "2"},
         "Conflicting versions for package P: 1 vs 2"),
      of(PythonError{.kind = PK::PythonVersionConflict, .existing = "1", .requested = "2"},
         "Conflicting Python versions: 1 vs 2"),
      of(PythonError{.kind = PK::RequirementsFile, .op = "write", .io_error = os},
         "Failed to write temporary requirements file", "os text"),
      of(PythonError{.kind = PK::NonUtf8Path, .path = "/v"}, "Venv Python path is not UTF-8: /v"),
      of(PythonError{.kind = PK::VenvVerification, .path = "/sp"},
         "uv reported success but /sp is missing the installed packages"),
      of(PythonError{.kind = PK::MetadataParse, .source = "json", .path = "/m"},
         "Failed to parse venv metadata at /m", "json"),
      of(PythonError{.kind = PK::MetadataSerialize, .source = "json"},
         "Failed to serialize venv metadata", "json"),
      of(python, "Background task failed", "join"),

      of(storage, "Package not found: x"),
      of(StorageError{.kind = SK::PythonCleanup, .text = "y"}, "Python cleanup failed: y"),
      of(StorageError{.kind = SK::GlobalLedger, .text = "no ledger"},
         "no ledger. Refusing to clean up \u2014 without the global ledger, globally installed "
         "packages would look unreferenced and be deleted."),

      of(ArchiveError{.kind = AK::HttpError, .text = "h"}, "HTTP request failed: h", "h"),
      of(ArchiveError{.kind = AK::CacheProbeError, .io = os},
         "Failed to probe cache path: os text"),
      of(ArchiveError{.kind = AK::WriteError, .io = os},
         "Failed to write archive to disk: os text"),
      of(ArchiveError::extraction("e"), "Failed to extract archive: e"),
      of(ArchiveError::traversal("../x"), "Archive contains path traversal attempt: ../x"),
      of(ArchiveError{.kind = AK::InvalidSource,
                      .source = PackageSourceError{PackageSourceError::Kind::InvalidUrl, "u"}},
         "Invalid package source: Invalid URL: u", "Invalid URL: u"),
      of(ArchiveError{.kind = AK::ChecksumMismatch, .expected = "a", .actual = "b"},
         "Checksum mismatch: expected a, got b"),
      of(PackageSourceError{PackageSourceError::Kind::InvalidVersion, "v"}, "Invalid version: v"),

      of(RegistryError{.kind = RK::PackageNotFound, .name = "n"},
         "Package 'n' not found in registry"),
      of(RegistryError{.kind = RK::NoCompatibleBuild, .name = "n", .version = "v", .host = "h"},
         "Version 'v' of package 'n' has no build compatible with host platform 'h'"),
      of(RegistryError{.kind = RK::NetworkError, .text = "net"},
         "Failed to connect to registry: net", "net"),
      of(RegistryError{.kind = RK::ParseError, .text = "p"}, "Failed to parse registry data: p"),
      of(registry, "Git operation failed: g"),
      of(RegistryError{.kind = RK::ChecksumMismatch,
                       .name = "n",
                       .version = "v",
                       .expected = "a",
                       .actual = "b"},
         "Checksum mismatch for n@v: expected a, got b"),

      of(PackError{.kind = PackError::Kind::SigningKey, .text = "k"}, "Invalid signing key: k"),
      of(PackError{.kind = PackError::Kind::IgnorePattern, .text = "i"}, "Ignore pattern error: i"),
      of(PackError{.kind = PackError::Kind::GlobPattern, .text = "g"}, "Invalid glob pattern: g"),

      of(ScriptRunError{.kind = SR::ScriptNotFound, .script = "s"},
         "No script 's' defined in package manifest"),
      of(ScriptRunError{.kind = SR::PrepackScriptNotFound, .script = "s"},
         "[stage].prepack references 's' but no such [scripts] entry exists"),
      of(ScriptRunError{.kind = SR::NoCommandForHostOs, .script = "s", .os = "windows"},
         "Script 's' has no command for host OS windows \u2014 its conditional cmd only matches "
         "other platforms"),
      of(ScriptRunError{.kind = SR::PrepackFailed, .script = "s", .status = -1},
         "Prepack script 's' exited with status -1 \u2014 aborting build"),
      of(ScriptRunError{.kind = SR::PackageEnvironment,
                        .script = "s",
                        .project = std::make_shared<ProjectError>(
                            ProjectError{.kind = PJ::PackageEnvNotReady, .text = "not ready"})},
         "Preparing package environment for script 's'", "not ready"),
      of(ScriptRunError{.kind = SR::Config, .config = toml}, "Failed to load ZEL configuration",
         "Failed to serialize TOML"),
      of(ScriptRunError{.kind = SR::StorageInit,
                        .storage = std::make_shared<StorageError>(storage)},
         "Failed to initialize package storage", "Package not found: x"),
      of(ScriptRunError{.kind = SR::Other, .other = BoxedError::from(python)},
         "Background task failed", "join"),

      of(ProjectError{.kind = PJ::ManifestEdit, .path = "/z.toml", .text = "edit"},
         "Failed to parse /z.toml as editable TOML", "edit"),
      of(ProjectError{.kind = PJ::ManifestStructure, .path = "/z.toml", .text = "m"}, "/z.toml: m"),
      of(ProjectError::from_storage(storage), "Package not found: x"),
      of(ProjectError{.kind = PJ::InvalidPackageSource,
                      .source = PackageSourceError{PackageSourceError::Kind::InvalidUrl, "u"}},
         "Invalid URL: u"),
      of(ProjectError{.kind = PJ::NoRegistriesConfigured, .name = "n", .version_req = "^1"},
         "Cannot install n ^1: no package registries are configured. Run 'zel registry add "
         "<url>' to add one."),
      of(ProjectError{.kind = PJ::RegistryConfiguration, .registry = registry},
         "Invalid registry configuration", "Git operation failed: g"),
      of(ProjectError{.kind = PJ::NoMatchingVersion, .name = "n", .version_req = "^1"},
         "No version of n matches requirement ^1"),
      of(ProjectError{.kind = PJ::PythonResolution, .boxed = BoxedError::from(python)},
         "Python dependency resolution failed", "Background task failed"),
      of(ProjectError{.kind = PJ::MissingRequiredEnv, .var = "V", .package = "p"},
         "Required env var 'V' for package 'p' has no value. Set it in this project's [runtime] "
         "section in zel.toml."),
      of(ProjectError{.kind = PJ::InvalidEnvExpression, .text = "bad", .var = "V", .package = "p"},
         "Invalid conditional value for env var 'V' in package 'p': bad"),

      of(FetchManifestError{.kind = FetchManifestError::Kind::Storage, .storage = storage},
         "storage error: Package not found: x"),
      of(FetchManifestError{.kind = FetchManifestError::Kind::Registry, .registry = registry},
         "registry error: Git operation failed: g"),
      of(FetchManifestError{.kind = FetchManifestError::Kind::Manifest,
                            .manifest =
                                package::ManifestError{
                                    .kind = package::ManifestError::Kind::NotFound, .path = "/z"}},
         "manifest not found: /z"),
      of(FetchManifestError{.kind = FetchManifestError::Kind::NoVersions, .package = "p"},
         "no versions available for package 'p'"),
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.message, c.expected);
    CauseChain expected_causes;
    if (!c.first_cause.empty())
      expected_causes.push_back(c.first_cause);
    EXPECT_EQ(c.causes.empty() ? CauseChain{} : CauseChain{c.causes.front()}, expected_causes)
        << c.expected;
  }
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
