#include "zel/core/pack/packer.hpp"

#include "base/archive/zip_writer.hpp"
#include "base/crypto/sha256.hpp"
#include "base/crypto/sha256_file.hpp"
#include "base/fs/tmp_sibling_path.hpp"
#include "platform/fs/file.hpp"
#include "platform/fs/read_whole_file.hpp"
#include "zel/config/path_text.hpp"
#include "zel/core/pack/deflate_pipeline.hpp"
#include "zel/core/store/path_segment.hpp"

#include <fmt/format.h>

#include <unordered_set>

namespace zel::core {
namespace {

namespace fs = std::filesystem;

PackError io_error(std::string op, fs::path path, std::error_code code) {
  return PackError::Io{{std::move(op), std::move(path), base::fs::IoError::from_code(code)}};
}

std::span<const std::uint8_t> bytes_of(std::string_view text) {
  return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

std::expected<std::string, PackError> read_archive(const fs::path& archive, std::string_view op) {
  auto bytes = platform::fs::read_whole_file(archive);
  if (!bytes)
    return std::unexpected(io_error(std::string(op), archive, bytes.error()));
  return std::move(*bytes);
}

} // namespace

std::string archive_file_name(std::string_view package_path, std::string_view version,
                              std::optional<std::string_view> platform) {
  std::string stem(package_path);
  for (char& c : stem)
    if (c == '/')
      c = '-';
  if (platform)
    return fmt::format("{}-{}-{}.zip", stem, version, *platform);
  return fmt::format("{}-{}.zip", stem, version);
}

namespace {

// Every packed file, then every injected entry, and the central directory.
std::expected<void, PackError> write_package_entries(base::archive::ZipWriter& writer,
                                                     const std::vector<PackedFile>& files,
                                                     const InjectedFiles& injected,
                                                     const fs::path& archive) {
  std::unordered_set<std::string_view> injected_names;
  for (const InjectedEntry& entry : injected.entries)
    injected_names.insert(entry.name);
  std::vector<const PackedFile*> packed;
  packed.reserve(files.size());
  for (const PackedFile& file : files)
    if (!injected_names.contains(file.name)) // the injected entry replaces it
      packed.push_back(&file);
  {
    DeflatePipeline deflated(packed, archive);
    for (const PackedFile* file : packed) {
      auto entry = deflated.next();
      if (!entry)
        return std::unexpected(std::move(entry.error()));
      const std::string name = injected.prefix ? *injected.prefix + "/" + file->name : file->name;
      if (auto added = writer.add_deflated(name, *entry); !added)
        return std::unexpected(zip_entry_error(added.error(), "write zip entry to", archive));
    }
  }
  for (const InjectedEntry& entry : injected.entries)
    if (auto added = writer.add_bytes(entry.name, bytes_of(entry.bytes)); !added)
      return std::unexpected(
          zip_entry_error(added.error(), "write injected zip entry to", archive));
  if (auto finished = writer.finish(); !finished)
    return std::unexpected(PackError::Zip{finished.error().text});
  return {};
}

} // namespace

std::expected<fs::path, PackError>
write_package_zip(const fs::path& package_dir, std::string_view package_path,
                  std::string_view version, const fs::path& output_dir, const IgnoreRules& ignore,
                  std::optional<std::string_view> platform, const StageFilter& filter,
                  const InjectedFiles& injected, const std::vector<fs::path>& also_skipped) {
  const std::string file_name = archive_file_name(package_path, version, platform);
  const fs::path archive = output_dir / file_name;
  // The version is the manifest's text: it must not lead the archive out of its folder.
  if (!is_safe_path_segment(file_name))
    return std::unexpected(
        io_error("create archive", archive, std::make_error_code(std::errc::invalid_argument)));

  // The stem of every archive of this package: "{path}-", as archive_file_name() begins.
  std::string prefix = archive_file_name(package_path, {}, std::nullopt);
  prefix.resize(prefix.size() - std::string_view(".zip").size());
  ArchiveOutput outputs{also_skipped, std::move(prefix), std::string(version)};
  outputs.folders.push_back(output_dir);
  auto files = walk_package_tree(package_dir, ignore, filter, outputs);
  if (!files)
    return std::unexpected(std::move(files.error()));

  std::error_code ec;
  fs::create_directories(output_dir, ec);
  if (ec)
    return std::unexpected(io_error("create archive output directory", output_dir, ec));
  // Written beside its place and renamed into it once whole: a pack that fails leaves neither
  // half an archive under the release's name nor the loss of the one an earlier pack made.
  const fs::path staging = base::fs::tmp_sibling_path(archive);
  std::expected<void, PackError> written;
  {
    auto writer = base::archive::ZipWriter::create(staging);
    if (!writer)
      return std::unexpected(io_error("create archive", archive, writer.error().code));
    written = write_package_entries(*writer, *files, injected, archive);
  }
  if (written)
    fs::rename(staging, archive, ec);
  if (!written || ec) {
    std::error_code ignored;
    fs::remove(staging, ignored);
  }
  if (!written)
    return std::unexpected(std::move(written.error()));
  if (ec)
    return std::unexpected(io_error("create archive", archive, ec));
  return archive;
}

std::expected<std::string, PackError> archive_file_checksum(const fs::path& archive) {
  // Streamed: an archive of some hundred megabytes need not be held (nor its pages faulted in
  // and cleared) to be hashed.
  constexpr std::string_view kOp = "read archive for checksum";
  auto fd = platform::fs::open_read(archive);
  if (!fd)
    return std::unexpected(io_error(std::string(kOp), archive, fd.error()));
  base::crypto::Sha256 hash;
  std::vector<std::uint8_t> buffer(256 * 1024);
  if (auto fed = base::crypto::sha256_update_from_file(hash, fd->get(), buffer); !fed)
    return std::unexpected(io_error(std::string(kOp), archive, fed.error()));
  return base::crypto::to_hex(hash.finish());
}

std::expected<ArchiveSignature, PackError> sign_archive_file(const fs::path& archive,
                                                             const PackageSigningKey& key) {
  auto bytes = read_archive(archive, "read archive for signing");
  if (!bytes)
    return std::unexpected(std::move(bytes.error()));
  return sign_base64(*bytes, key);
}

std::expected<PackOutput, PackError>
pack_package(const fs::path& package_dir, std::string_view package_path, std::string_view version,
             const fs::path& output_dir, const std::optional<PackageSigningKey>& key,
             std::optional<std::string_view> platform, const package::StageConfig& stage,
             const InjectedFiles& injected) {
  const IgnoreRules ignore = package_ignore_rules(package_dir);
  auto filter = build_stage_filter(stage, platform);
  if (!filter)
    return std::unexpected(std::move(filter.error()));
  // The manifest's output folder is left out whether or not this pack writes there, so that a
  // Release (which writes elsewhere) packs what `zel pack` does.
  std::vector<fs::path> also_skipped;
  if (stage.output_dir && !stage.output_dir->empty())
    also_skipped.push_back(package_dir / config::path_from_text(*stage.output_dir));
  auto archive = write_package_zip(package_dir, package_path, version, output_dir, ignore, platform,
                                   *filter, injected, also_skipped);
  if (!archive)
    return std::unexpected(std::move(archive.error()));
  PackOutput out{*archive, {}, {}, {}, {}};
  auto checksum = archive_file_checksum(*archive);
  if (!checksum)
    return std::unexpected(std::move(checksum.error()));
  out.checksum = std::move(*checksum);
  if (key) {
    auto signature = sign_archive_file(*archive, *key);
    if (!signature)
      return std::unexpected(std::move(signature.error()));
    out.signature = std::move(signature->signature);
    out.key_id = std::move(signature->key_id);
  }
  if (platform)
    out.platform = std::string(*platform);
  return out;
}

} // namespace zel::core
