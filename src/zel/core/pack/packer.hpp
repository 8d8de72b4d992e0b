// Packing a package folder into one zip archive: the files the ignore rules and `[stage]`
// keep, under the caller's prefix, then the caller's injected entries; every entry deflated at
// level 6, dated 1980-01-01 and mode 0644, so the same folder always gives the same bytes.
// The archive's SHA-256 and, with a key, its Ed25519 signature are returned beside it.
#pragma once

#include "zel/core/error/pack_error.hpp"
#include "zel/core/pack/ignore_rules.hpp"
#include "zel/core/pack/signing.hpp"
#include "zel/core/pack/stage_filter.hpp"
#include "zel/package/stage.hpp"

#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zel::core {

struct InjectedEntry {
  std::string name; // the archive entry name, used as given
  std::string bytes;
};

struct InjectedFiles {
  std::vector<InjectedEntry> entries;
  // Put with a '/' in front of every packed file's name, never of an injected one.
  std::optional<std::string> prefix;
};

struct PackOutput {
  std::filesystem::path archive_path;
  std::string checksum; // 64 lower-case hex digits
  std::optional<std::string> signature;
  std::optional<std::string> key_id;
  std::optional<std::string> platform; // the target platform id, such as "windows-x86_64"
};

// "{path with '-' for '/'}-{version}.zip", or with "-{platform}" before ".zip".
std::string archive_file_name(std::string_view package_path, std::string_view version,
                              std::optional<std::string_view> platform);

// Writes the archive into `output_dir` (made when missing; an archive of the same name is
// replaced) and returns its path. The file list is taken before the archive is created, and
// leaves out `output_dir`, the `also_skipped` folders (the manifest's output folder) and the
// package's archives wherever they lie in its folder, so that no pack carries an archive of
// this or an earlier pack. A failure after the archive was created leaves what was written so
// far.
std::expected<std::filesystem::path, PackError>
write_package_zip(const std::filesystem::path& package_dir, std::string_view package_path,
                  std::string_view version, const std::filesystem::path& output_dir,
                  const IgnoreRules& ignore, std::optional<std::string_view> platform,
                  const StageFilter& filter, const InjectedFiles& injected,
                  const std::vector<std::filesystem::path>& also_skipped = {});

std::expected<std::string, PackError> archive_file_checksum(const std::filesystem::path& archive);
std::expected<ArchiveSignature, PackError> sign_archive_file(const std::filesystem::path& archive,
                                                             const PackageSigningKey& key);

// The ignore rules, the stage filter, the archive, its checksum, then its signature when a
// key is given. Blocks until all are done.
std::expected<PackOutput, PackError>
pack_package(const std::filesystem::path& package_dir, std::string_view package_path,
             std::string_view version, const std::filesystem::path& output_dir,
             const std::optional<PackageSigningKey>& key, std::optional<std::string_view> platform,
             const package::StageConfig& stage, const InjectedFiles& injected);

} // namespace zel::core
