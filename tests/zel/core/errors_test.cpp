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
      EXPECT_TRUE(parsed.error().is<PythonError::InvalidPythonVersion>());
      EXPECT_EQ(parsed.error().message(),
                fmt::format("Invalid Python version '{}': {}", c.text, c.reason));
    }
  }
}

TEST(ErrorTexts, PlaceholdersAndStatuses) {
  RegistryError unknown = RegistryError::UnknownRegistry{"studio"};
  EXPECT_EQ(unknown.message(),
            "Dependency pins registry 'studio', which is not configured. Add it to "
            "~/.zel/config.toml as a [[registries]] entry named 'studio', or drop the `registry` "
            "key to resolve across all configured registries.");
  RegistryError missing = RegistryError::VersionNotFound{"a/b", "1.0.0"};
  EXPECT_EQ(missing.message(), "Version '1.0.0' of package 'a/b' not found in registry");

  PythonError status = PythonError::UvDownloadStatus{"https://x/uv.zip", 404};
  EXPECT_EQ(status.message(), "Failed to download UV: HTTP 404 Not Found from https://x/uv.zip");
  EXPECT_EQ(http_status_text(599), "599 <unknown status code>");
  ArchiveError download = ArchiveError::DownloadFailed{404, "nope"};
  EXPECT_EQ(download.message(), "Failed to download archive: HTTP 404 - nope");

  PythonError home = PythonError::HomeDirNotFound{};
  EXPECT_EQ(home.message(),
            "Could not locate the user's home directory (%USERPROFILE%). ZEL stores its tools, "
            "caches, and venvs under ~/.zel — set the variable or run from a shell where it is "
            "available.");
  PythonError houdini = PythonError::UnsupportedHoudiniVersion{"19.5"};
  EXPECT_NE(houdini.message().find("20.0–20.4 (Python 3.9)"), std::string::npos);

  PackageSourceError empty = PackageSourceError::UnsupportedChecksum{""};
  EXPECT_EQ(empty.message(),
            "Unsupported checksum format '': expected 'sha256:<hex>' or a bare 64-char hex digest");
  ProjectError not_ready = ProjectError::PackageEnvNotReady{"run sync {x}"};
  EXPECT_EQ(not_ready.message(), "run sync {x}");
  ProjectError houdini_json = ProjectError::HoudiniManifestSerialize{"/p/a.json", "json"};
  EXPECT_EQ(houdini_json.message(), "Failed to serialise Houdini manifest at /p/a.json");
}

TEST(ErrorChains, TransparentVariantsAndCauses) {
  // A transparent IoOp shows the operation, never the OS text; that is the cause.
  StorageError io = StorageError::from_io(sample_io());
  EXPECT_EQ(io.message(), "failed to read TOML lock file /p/zel.lock");
  ASSERT_EQ(io.causes().size(), 1u);
  EXPECT_EQ(io.causes()[0], base::fs::IoError::from_errno(ENOENT).message());

  StorageError in_use = StorageError::PackageInUse{"a/b", "1.0", base::fs::IoError::other("busy")};
  StorageError resolution =
      StorageError::DependencyResolution{ResolutionError{std::make_shared<StorageError>(in_use)}};
  EXPECT_EQ(resolution.message(), in_use.message());
  EXPECT_EQ(resolution.causes(), in_use.causes());
  EXPECT_EQ(in_use.message(), "Package a/b@1.0 is in use by another process; close any running "
                              "Houdini that depends on it and try again (busy)");

  ArchiveError checksum = ArchiveError::io_error(base::fs::IoError::other("Invalid checksum"));
  EXPECT_EQ(checksum.message(), "IO error: Invalid checksum");
  EXPECT_EQ(checksum.causes(), CauseChain{"Invalid checksum"});
  ArchiveError cache = ArchiveError::CacheDirectoryError{base::fs::IoError::other("denied")};
  EXPECT_EQ(cache.message(), "Failed to create cache directory: denied");
  EXPECT_TRUE(cache.causes().empty());

  ProjectError fetch = ProjectError::from_fetch(checksum);
  EXPECT_EQ(fetch.message(), "IO error: Invalid checksum");

  PythonError python = PythonError::from_io(sample_io());
  ScriptRunError script = ScriptRunError::ScriptEnvironment{"build", python};
  EXPECT_EQ(script.message(), "Preparing environment for script 'build'");
  EXPECT_EQ(script.causes(),
            (CauseChain{python.message(), base::fs::IoError::from_errno(ENOENT).message()}));

  ProjectError registry =
      ProjectError::RegistryResolution{"a/b", "^1", RegistryError::PackageNotFound{"a/b"}};
  EXPECT_EQ(registry.message(), "Failed to resolve a/b ^1 from registry");
  EXPECT_EQ(registry.causes(), CauseChain{"Package 'a/b' not found in registry"});

  FetchManifestError wrapped = FetchManifestError::Fetch{checksum};
  EXPECT_EQ(wrapped.message(), "fetch error: IO error: Invalid checksum");

  LockError lock{base::toml::TomlFileError{.kind = base::toml::TomlFileError::Kind::Parse,
                                           .path = "/p/zel.lock",
                                           .toml_error = "bad key"}};
  EXPECT_EQ(lock.message(), "Failed to parse TOML file: /p/zel.lock");
  EXPECT_EQ(lock.causes(), CauseChain{"bad key"});

  PackError zip = PackError::Zip{"bad"};
  EXPECT_EQ(zip.message(), "Zip error: bad");
}

// Every variant with a text of its own, its placeholders filled with telling values, and the
// first link of its cause chain ("" for none).
TEST(ErrorTexts, EveryVariantByteForByte) {
  using PK = PythonError;
  using SK = StorageError;
  using AK = ArchiveError;
  using RK = RegistryError;
  using PJ = ProjectError;
  using SR = ScriptRunError;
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
  const RegistryError registry = RK::GitError{"g"};
  const PythonError python = PK::TaskJoin{"join"};
  const base::toml::TomlFileError toml{.kind = base::toml::TomlFileError::Kind::Serialize};
  const StorageError storage = SK::PackageNotFound{"x"};
  const Case cases[] = {
      of(PythonError(PK::UvDownload{"U", "http"}), "Failed to download UV from U", "http"),
      of(PythonError(PK::UvDownloadStatus{"U", 503}),
         "Failed to download UV: HTTP 503 Service Unavailable from U"),
      of(PythonError(PK::UnknownArchiveFormat{"U"}), "Unknown archive format: U"),
      of(PythonError(PK::Zip{"zip"}), "Failed to read UV zip archive", "zip"),
      of(PythonError(PK::UvBinaryNotInArchive{}), "UV binary not found in archive"),
      of(PythonError(PK::UvBinaryMissing{"/t/uv.exe"}),
         "UV binary not found after extraction at /t/uv.exe"),
      of(PythonError(PK::UvCommand{"C", "E"}), "C: E"),
      of(PythonError(PK::HoudiniVersionParse{"h"}),
         "Could not parse Houdini version 'h': expected a numeric major version (e.g. '21' or "
         "'20.5')"),
      of(PythonError(PK::UnsupportedHoudiniVersion{"19.5"}),
         "No Python version mapping for Houdini 19.5; supported versions are 20.5+, 21, 22. "
         "Houdini 19.x (Python 3.7) and 20.0\u201320.4 (Python 3.9) are past EOL."),
      of(PythonError(PK::DependencyVersionConflict{"P", "1", "2"}),
         "Conflicting versions for package P: 1 vs 2"),
      of(PythonError(PK::PythonVersionConflict{"1", "2"}), "Conflicting Python versions: 1 vs 2"),
      of(PythonError(PK::RequirementsFile{"write", os}),
         "Failed to write temporary requirements file", "os text"),
      of(PythonError(PK::NonUtf8Path{"/v"}), "Venv Python path is not UTF-8: /v"),
      of(PythonError(PK::VenvVerification{"/sp"}),
         "uv reported success but /sp is missing the installed packages"),
      of(PythonError(PK::MetadataParse{"/m", "json"}), "Failed to parse venv metadata at /m",
         "json"),
      of(PythonError(PK::MetadataSerialize{"json"}), "Failed to serialize venv metadata", "json"),
      of(python, "Background task failed", "join"),

      of(storage, "Package not found: x"),
      of(StorageError(SK::PythonCleanup{"y"}), "Python cleanup failed: y"),
      of(StorageError(SK::GlobalLedger{"no ledger"}),
         "no ledger. Refusing to clean up \u2014 without the global ledger, globally installed "
         "packages would look unreferenced and be deleted."),

      // The client's error is in the message; the chain does not name it a second time.
      of(ArchiveError(AK::HttpError{"h"}), "HTTP request failed: h"),
      of(ArchiveError(AK::CacheProbeError{os}), "Failed to probe cache path: os text"),
      of(ArchiveError(AK::WriteError{os}), "Failed to write archive to disk: os text"),
      of(ArchiveError::extraction("e"), "Failed to extract archive: e"),
      of(ArchiveError::traversal("../x"), "Archive contains path traversal attempt: ../x"),
      of(ArchiveError(AK::InvalidSource{PackageSourceError::InvalidUrl{"u"}}),
         "Invalid package source: Invalid URL: u", "Invalid URL: u"),
      of(ArchiveError(AK::ChecksumMismatch{"a", "b"}), "Checksum mismatch: expected a, got b"),
      of(PackageSourceError(PackageSourceError::InvalidVersion{"v"}), "Invalid version: v"),

      of(RegistryError(RK::PackageNotFound{"n"}), "Package 'n' not found in registry"),
      of(RegistryError(RK::NoCompatibleBuild{"n", "v", "h"}),
         "Version 'v' of package 'n' has no build compatible with host platform 'h'"),
      of(RegistryError(RK::NetworkError{"net"}), "Failed to connect to registry: net"),
      of(RegistryError(RK::NetworkError{"HTTP status 503 Service Unavailable for u", true, 503}),
         "Registry answered HTTP status 503 Service Unavailable for u"),
      of(RegistryError(RK::ParseError{"p"}), "Failed to parse registry data: p"),
      of(registry, "Git operation failed: g"),
      of(RegistryError(RK::ChecksumMismatch{"n", "v", "a", "b"}),
         "Checksum mismatch for n@v: expected a, got b"),

      of(PackError(PackError::SigningKey{"k"}), "Invalid signing key: k"),
      of(PackError(PackError::IgnorePattern{"i"}), "Ignore pattern error: i"),
      of(PackError(PackError::GlobPattern{"g"}), "Invalid glob pattern: g"),

      of(ScriptRunError(SR::ScriptNotFound{"s"}), "No script 's' defined in package manifest"),
      of(ScriptRunError(SR::PrepackScriptNotFound{"s"}),
         "[stage].prepack references 's' but no such [scripts] entry exists"),
      of(ScriptRunError(SR::NoCommandForHostOs{"s", "windows"}),
         "Script 's' has no command for host OS windows \u2014 its conditional cmd only matches "
         "other platforms"),
      of(ScriptRunError(SR::PrepackFailed{"s", -1}),
         "Prepack script 's' exited with status -1 \u2014 aborting build"),
      of(ScriptRunError(SR::PackageEnvironment{
             "s", std::make_shared<ProjectError>(PJ::PackageEnvNotReady{"not ready"})}),
         "Preparing package environment for script 's'", "not ready"),
      of(ScriptRunError(SR::Config{toml}), "Failed to load ZEL configuration",
         "Failed to serialize TOML"),
      of(ScriptRunError(SR::StorageInit{std::make_shared<StorageError>(storage)}),
         "Failed to initialize package storage", "Package not found: x"),
      of(ScriptRunError(SR::Other{BoxedError::from(python)}), "Background task failed", "join"),

      of(ProjectError(PJ::ManifestEdit{"/z.toml", "edit"}),
         "Failed to parse /z.toml as editable TOML", "edit"),
      of(ProjectError(PJ::ManifestStructure{"/z.toml", "m"}), "/z.toml: m"),
      of(ProjectError::from_storage(storage), "Package not found: x"),
      of(ProjectError(PJ::InvalidPackageSource{PackageSourceError::InvalidUrl{"u"}}),
         "Invalid URL: u"),
      of(ProjectError(PJ::NoRegistriesConfigured{"n", "^1"}),
         "Cannot install n ^1: no package registries are configured. Add one to "
         "~/.zel/config.toml as a [[registries]] entry with its name, url and type."),
      of(ProjectError(PJ::RegistryConfiguration{registry}), "Invalid registry configuration",
         "Git operation failed: g"),
      of(ProjectError(PJ::NoMatchingVersion{"n", "^1"}), "No version of n matches requirement ^1"),
      of(ProjectError(PJ::PythonResolution{BoxedError::from(python)}),
         "Python dependency resolution failed", "Background task failed"),
      of(ProjectError(PJ::MissingRequiredEnv{"V", "p"}),
         "Required env var 'V' for package 'p' has no value. Set it in this project's [runtime] "
         "section in zel.toml."),
      of(ProjectError(PJ::InvalidEnvExpression{"V", "p", "bad"}),
         "Invalid conditional value for env var 'V' in package 'p': bad"),

      of(FetchManifestError(FetchManifestError::Storage{storage}),
         "storage error: Package not found: x"),
      of(FetchManifestError(FetchManifestError::Registry{registry}),
         "registry error: Git operation failed: g"),
      of(FetchManifestError(FetchManifestError::Manifest{
             package::ManifestError{.kind = package::ManifestError::Kind::NotFound, .path = "/z"}}),
         "manifest not found: /z"),
      of(FetchManifestError(FetchManifestError::NoVersions{"p"}),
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
  RegistryError build = RegistryError::NoCompatibleBuild{"a/b", "1.0", "linux-x86_64"};
  EXPECT_EQ(build.debug(),
            R"(NoCompatibleBuild { name: "a/b", version: "1.0", host: "linux-x86_64" })");
  EXPECT_EQ(PythonError(PythonError::UvBinaryNotInArchive{}).debug(), "UvBinaryNotInArchive");
  const ProjectError resolution =
      ProjectError::RegistryResolution{"a/b", "^1", RegistryError::PackageNotFound{"a/b"}};
  EXPECT_EQ(resolution.debug(), R"(RegistryResolution { name: "a/b", version_req: "^1", )"
                                R"(source: PackageNotFound { name: "a/b" } })");
  EXPECT_EQ(StorageError::from_io(sample_io()).debug(),
            R"(Io { 0: IoOp { op: "read TOML lock file", path: "/p/zel.lock", )"
            R"(source: Os { code: 2, message: "No such file or directory" } } })");
  EXPECT_EQ(ArchiveError(ArchiveError::DownloadFailed{404, "nope"}).debug(),
            R"(DownloadFailed { status: 404, message: "nope" })");
}

} // namespace
} // namespace zel::core
