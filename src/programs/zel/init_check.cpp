// `zel init` and `zel check`: a starter manifest for a new package, and the manifest read back
// as the program reads it.
#include "programs/zel/commands.hpp"

#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "base/text/utf8.hpp"
#include "platform/fs/file.hpp"
#include "platform/fs/rename_no_replace.hpp"
#include "platform/os_error.hpp"
#include "platform/process/process_id.hpp"
#include "programs/zel/output.hpp"
#include "programs/zel/package_folder.hpp"
#include "zel/package/starter_manifest.hpp"

namespace zel_cli {
namespace {

namespace fs = std::filesystem;

// The creator part of a new package's path: the user's login name, which the creator edits
// when their creator name differs.
std::string default_creator() {
  const char* user = std::getenv("USER");
  if (user == nullptr || !base::text::is_valid_utf8(user))
    return "creator";
  return user;
}

// Writes the whole text under a temporary name, then moves it into place only where no file
// stands: the folder never holds half a manifest, and never loses one. The temporary name is
// this run's own, so that a file left by another (an editor's "zel.toml.tmp") neither stands
// in the way nor is taken for the manifest: only a manifest in place gives `file_exists`.
std::error_code write_new_file(const fs::path& file, const std::string& text) {
  fs::path temporary = file;
  temporary += fmt::format(".{}.tmp", platform::current_process_id());
  auto fd = platform::fs::create_new(temporary, 0644);
  if (!fd && fd.error() == std::errc::file_exists) {
    // Left by a run that ended early under the same process id: no live process owns it.
    std::error_code ignored;
    fs::remove(temporary, ignored);
    fd = platform::fs::create_new(temporary, 0644);
  }
  if (!fd)
    return fd.error() == std::errc::file_exists ? std::make_error_code(std::errc::io_error)
                                                : fd.error();
  auto written = platform::fs::write_all(fd->get(), text.data(), text.size());
  fd->reset();
  std::error_code ec = written ? platform::rename_no_replace(temporary, file) : written.error();
  if (ec) {
    std::error_code ignored;
    fs::remove(temporary, ignored);
  }
  return ec;
}

} // namespace

int run_init(const std::string& given) {
  std::error_code ec;
  fs::path folder = fs::absolute(given.empty() ? fs::path(".") : fs::path(given), ec);
  folder = folder.lexically_normal();
  if (folder.has_relative_path() && !folder.has_filename())
    folder = folder.parent_path();
  const std::string shown = base::text::path_to_utf8_lossy(folder);
  if (fs::exists(folder, ec) && !fs::is_directory(folder, ec))
    return fail(fmt::format("Path is not a directory: {}", shown));
  if (fs::create_directories(folder, ec); ec)
    return fail(fmt::format("Failed to create {}: {}", shown, platform::os_error_text(ec)));
  const fs::path manifest = folder / "zel.toml";
  if (fs::exists(fs::symlink_status(manifest, ec)))
    return fail(fmt::format("A zel.toml already exists at {}", shown));

  const std::string name = base::text::path_to_utf8_lossy(folder.filename());
  const std::string text = zel::package::starter_manifest_text(name, default_creator());
  if (auto failed = write_new_file(manifest, text)) {
    if (failed == std::errc::file_exists)
      return fail(fmt::format("A zel.toml already exists at {}", shown));
    return fail(fmt::format("Failed to write {}: {}", base::text::path_to_utf8_lossy(manifest),
                            platform::os_error_text(failed)));
  }
  say(fmt::format("Created {}", base::text::path_to_utf8_lossy(manifest)));
  return kExitOk;
}

int run_check(const std::string& given) {
  if (auto opened = open_package_folder(given); !opened)
    return fail(opened.error().message());
  say("ok");
  return kExitOk;
}

} // namespace zel_cli
