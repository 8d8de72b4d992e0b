#include "webview/plugins/updater/install_archive.hpp"

#include "base/archive/tar_reader.hpp"
#include "base/log/log.hpp"
#include "platform/fs/directory.hpp"
#include "platform/fs/exchange.hpp"
#include "platform/os_error.hpp"

#include <fstream>

namespace webview {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view kLogTarget = "webview::updater";

std::unexpected<InstallError> io_error(std::string action, fs::path path, std::error_code code) {
  return std::unexpected(InstallError{InstallIo{std::move(action), std::move(path), code}});
}

std::unexpected<InstallError> unsafe(std::string detail) {
  return std::unexpected(InstallError{UnsafeArchive{std::move(detail)}});
}

// The entry's path inside the tree, or none when it would leave it.
std::optional<fs::path> inside_path(std::string_view raw) {
  fs::path out;
  std::size_t start = 0;
  while (start <= raw.size()) {
    const auto end = raw.find('/', start);
    const auto part = raw.substr(start, end - start);
    if (part == "..")
      return std::nullopt;
    if (!part.empty() && part != ".")
      out /= std::string(part);
    if (end == std::string_view::npos)
      break;
    start = end + 1;
  }
  if (raw.starts_with("/"))
    return std::nullopt;
  return out;
}

// Whether `path`, with the links made so far followed, stays in `root` (a canonical path). Each
// link can pass on its own and a chain of them still leave the tree (`a -> .`, `a/b -> ..`), so
// every entry is checked where it really lands, not where its name says.
bool lands_inside(const fs::path& path, const fs::path& root) {
  std::error_code error;
  const fs::path real = fs::weakly_canonical(path, error);
  if (error)
    return false;
  const fs::path relative = real.lexically_relative(root);
  return !relative.empty() && *relative.begin() != "..";
}

// Every link of the unpacked tree, followed, must stay in it: a link made before the one it
// passes through cannot be judged when it is made.
std::expected<void, InstallError> check_links(const fs::path& tree, const fs::path& root) {
  std::error_code error;
  for (fs::recursive_directory_iterator it(tree, error), end; !error && it != end;
       it.increment(error)) {
    if (it->is_symlink(error) && !lands_inside(it->path(), root)) {
      return unsafe("the link " + it->path().lexically_relative(tree).generic_string() +
                    " points outside the install folder");
    }
  }
  if (error)
    return io_error("read", tree, error);
  return {};
}

std::expected<void, InstallError> write_file(base::archive::TarGzReader& reader,
                                             const fs::path& target, std::uint32_t mode) {
  std::error_code error;
  fs::create_directories(target.parent_path(), error);
  if (error)
    return io_error("create", target.parent_path(), error);
  // An entry written again replaces what stands there; a link in its place is never followed.
  std::error_code absent;
  if (fs::is_symlink(fs::symlink_status(target, absent))) {
    fs::remove(target, error);
    if (error)
      return io_error("replace", target, error);
  }
  std::ofstream out(target, std::ios::binary | std::ios::trunc);
  if (!out)
    return io_error("create", target, std::error_code(errno, std::system_category()));
  for (;;) {
    auto piece = reader.read_data(1 << 16);
    if (!piece)
      return unsafe(piece.error().message());
    if (piece->empty())
      break;
    out.write(reinterpret_cast<const char*>(piece->data()),
              static_cast<std::streamsize>(piece->size()));
  }
  out.close();
  if (!out)
    return io_error("write", target, std::make_error_code(std::errc::io_error));
  fs::permissions(target, static_cast<fs::perms>(mode & 0777), error);
  if (error)
    return io_error("set the permissions of", target, error);
  return {};
}

std::expected<void, InstallError> unpack(const fs::path& archive, const fs::path& tree) {
  auto reader = base::archive::TarGzReader::open_file(archive);
  if (!reader)
    return unsafe(reader.error().message());
  std::error_code error;
  const fs::path root = fs::canonical(tree, error);
  if (error)
    return io_error("find", tree, error);
  for (;;) {
    auto entry = reader->next();
    if (!entry)
      return unsafe(entry.error().message());
    if (!*entry)
      return check_links(tree, root);
    const auto relative = inside_path((*entry)->path);
    if (!relative)
      return unsafe("the entry " + (*entry)->path + " leaves the install folder");
    if (relative->empty())
      continue;
    const fs::path target = tree / *relative;
    if (!lands_inside(target.parent_path(), root))
      return unsafe("the entry " + (*entry)->path + " leaves the install folder through a link");
    switch ((*entry)->type) {
    case '5':
      if (!lands_inside(target, root))
        return unsafe("the entry " + (*entry)->path + " leaves the install folder through a link");
      fs::create_directories(target, error);
      if (error)
        return io_error("create", target, error);
      break;
    case '0':
    case '\0':
    case '7':
      if (auto written = write_file(*reader, target, (*entry)->mode); !written)
        return written;
      break;
    case '2': {
      const fs::path link_target((*entry)->link_target);
      if (link_target.empty() || link_target.is_absolute() ||
          !lands_inside(target.parent_path() / link_target, root)) {
        return unsafe("the link " + (*entry)->path + " points outside the install folder");
      }
      fs::create_directories(target.parent_path(), error);
      fs::create_symlink(link_target, target, error);
      if (error)
        return io_error("create the link", target, error);
      break;
    }
    case '1': return unsafe("the archive holds a hard link (" + (*entry)->path + ")");
    default:
      // Devices, pipes and the like have no place in an install folder.
      base::log::warn(kLogTarget, "skipping the entry {} of type {}", (*entry)->path,
                      base::archive::tar_type_name((*entry)->type));
      break;
    }
  }
}

// The folder of the tree that holds the program: the tree itself, or its one top folder.
fs::path program_root(const fs::path& tree, const std::string& executable_name) {
  std::error_code error;
  if (fs::is_regular_file(tree / executable_name, error))
    return tree;
  fs::directory_iterator it(tree, error), end;
  if (error || it == end)
    return tree;
  const fs::path only = it->path();
  if (++it != end || !fs::is_directory(only, error))
    return tree;
  return only;
}

void remove_quietly(const fs::path& path) {
  std::error_code error;
  fs::remove_all(path, error);
  if (error) {
    base::log::warn(kLogTarget, "could not remove {}: {}", path.string(),
                    platform::os_error_text(error));
  }
}

} // namespace

std::string FolderNotWritable::message() const {
  return "cannot install the update: the install folder " + folder.string() + " is not writable (" +
         platform::os_error_text(code) + ")";
}
std::string UnsafeArchive::message() const {
  return "the update archive cannot be installed: " + detail;
}
std::string ProgramMissing::message() const {
  return "the update archive does not contain the program " + name;
}
std::string InstallIo::message() const {
  return "cannot install the update: failed to " + action + " " + path.string() + ": " +
         platform::os_error_text(code);
}

std::expected<void, InstallError> install_update_archive(const fs::path& archive,
                                                         const fs::path& install_dir,
                                                         const std::string& executable_name) {
  std::error_code error;
  if (!fs::is_directory(install_dir, error))
    return io_error("find the install folder", install_dir,
                    error ? error : std::make_error_code(std::errc::not_a_directory));
  // The new version is unpacked beside the install folder, so the swap is one rename on one
  // file system. A folder that cannot take it is reported before anything is touched.
  const fs::path parent = install_dir.parent_path();
  std::string staging_prefix = ".";
  staging_prefix += install_dir.filename().string();
  staging_prefix += ".update-";
  auto staging = platform::fs::make_temp_dir(parent / staging_prefix);
  if (!staging)
    return std::unexpected(InstallError{FolderNotWritable{install_dir, staging.error()}});
  fs::permissions(*staging,
                  fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                      fs::perms::others_read | fs::perms::others_exec,
                  error);
  if (auto unpacked = unpack(archive, *staging); !unpacked) {
    remove_quietly(*staging);
    return unpacked;
  }
  const fs::path root = program_root(*staging, executable_name);
  const auto program = fs::status(root / executable_name, error);
  if (error || !fs::is_regular_file(program) ||
      (program.permissions() & fs::perms::owner_exec) == fs::perms::none) {
    remove_quietly(*staging);
    return std::unexpected(InstallError{ProgramMissing{executable_name}});
  }
  if (const auto swapped = platform::fs::exchange_entries(root, install_dir); swapped) {
    remove_quietly(*staging);
    if (swapped == std::errc::permission_denied || swapped == std::errc::read_only_file_system)
      return std::unexpected(InstallError{FolderNotWritable{install_dir, swapped}});
    return io_error("replace", install_dir, swapped);
  }
  // `root` holds the old version now; the running program keeps its open files.
  remove_quietly(*staging);
  return {};
}

} // namespace webview
