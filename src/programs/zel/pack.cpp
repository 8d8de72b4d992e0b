// `zel pack`: the package folder packed and signed as the program's Release packs it, into
// `--out`, the manifest's `[stage].output_dir`, or the folder's `.zel/dist`.
#include "programs/zel/commands.hpp"

#include <filesystem>

#include "base/text/utf8.hpp"
#include "programs/zel/output.hpp"
#include "programs/zel/package_folder.hpp"
#include "zel/config/path_text.hpp"
#include "zel/core/pack/packer.hpp"
#include "zel/core/pack/release_contents.hpp"
#include "zel/package/stage.hpp"

namespace zel_cli {
namespace {

namespace fs = std::filesystem;

// `--out` against the current folder; else the manifest's output folder against the package
// folder; else `.zel/dist` in it, which packing leaves out of the next archive.
fs::path output_folder(const fs::path& folder, const zel::package::StageConfig& stage,
                       const std::optional<std::string>& out) {
  if (out)
    return fs::absolute(*out).lexically_normal();
  if (stage.output_dir && !stage.output_dir->empty())
    return (folder / zel::config::path_from_text(*stage.output_dir)).lexically_normal();
  return folder / ".zel" / "dist";
}

// The machine's key; none when it has none, and none after a warning when its key file does
// not load, as the Release packs then.
std::optional<zel::core::PackageSigningKey> signing_key() {
  auto key = zel::core::load_machine_signing_key();
  if (key)
    return std::move(*key);
  fmt::print(stderr, "warning: packing unsigned: {}\n", error_text(key.error()));
  return std::nullopt;
}

} // namespace

int run_pack(const std::string& given, const std::optional<std::string>& profile,
             const std::optional<std::string>& out) {
  if (out && out->empty())
    return fail("--out needs a folder, not an empty text");
  auto opened = open_package_folder(given);
  if (!opened)
    return fail(opened.error().message());
  const std::filesystem::path& folder = opened->folder;
  const zel::package::PackageManifest& manifest = opened->manifest;
  const zel::package::StageConfig stage =
      profile ? zel::package::apply_stage_profile(manifest.stage, *profile) : manifest.stage;
  auto injected = zel::core::release_injected_files(folder, manifest);
  if (!injected)
    return fail(fmt::format("Failed to generate Houdini-native package.json: {}",
                            injected.error().message()));

  const fs::path output = output_folder(folder, stage, out);
  const std::string package_path = manifest.package.path.text();
  auto packed =
      zel::core::pack_package(folder, package_path, manifest.package.version, output, signing_key(),
                              zel::core::release_target_platform(manifest), stage, *injected);
  if (!packed)
    return fail(fmt::format("Failed to pack package: {}", error_text(packed.error())));

  say(fmt::format("Packed {} {}", package_path, manifest.package.version));
  say(fmt::format("archive: {}", base::text::path_to_utf8_lossy(packed->archive_path)));
  say(fmt::format("sha256:  {}", packed->checksum));
  if (packed->key_id)
    say(fmt::format("key id:  {}", *packed->key_id));
  else if (std::error_code ec; !fs::exists(zel::core::machine_signing_key_file(), ec))
    say(fmt::format("key id:  none (unsigned: no key at {})",
                    base::text::path_to_utf8_lossy(zel::core::machine_signing_key_file())));
  else
    say("key id:  none (unsigned)");
  return kExitOk;
}

} // namespace zel_cli
