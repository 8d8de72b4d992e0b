#include "desktop/houdini/install_linux.hpp"

#include <algorithm>
#include <system_error>

#include <fmt/core.h>

#include "base/fs/read_text_file.hpp"
#include "base/log/log.hpp"
#include "base/text/trim.hpp"
#include "base/text/utf8.hpp"
#include "base/uuid/uuid.hpp"
#include "desktop/houdini/build_in_use.hpp"
#include "desktop/houdini/discovery.hpp"
#include "desktop/houdini/install_output.hpp"
#include "desktop/houdini/install_version.hpp"
#include "platform/fs/file.hpp"
#include "platform/fs/temp_file.hpp"
#include "platform/os_error.hpp"
#include "platform/process/captured_output.hpp"

namespace desktop::houdini {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view kTarget = "brackenfold_desktop_lib::commands::sidefx::install";
constexpr std::string_view kInstallScript = "houdini.install";

AppError error(ErrorCode code, std::string message) {
  return AppError{code, std::move(message), std::nullopt};
}

std::string text(const fs::path& path) {
  return base::text::path_to_utf8_lossy(path);
}

// A private folder of a fresh name in the temporary folder; removed with all it holds when
// the object goes.
class ScratchFolder {
public:
  static std::expected<ScratchFolder, std::error_code> create() {
    std::error_code ec;
    for (int attempt = 0; attempt < 8; ++attempt) {
      std::string stem = "brackenfold_houdini_unpack_";
      for (const char c : base::new_uuid_v4())
        if (c != '-')
          stem.push_back(c);
      fs::path dir = platform::fs::temp_dir() / stem;
      if (fs::create_directory(dir, ec)) {
        fs::permissions(dir, fs::perms::owner_all, ec);
        return ScratchFolder(std::move(dir));
      }
      if (ec)
        return std::unexpected(ec);
    }
    return std::unexpected(std::make_error_code(std::errc::file_exists));
  }
  ScratchFolder(ScratchFolder&& other) noexcept : path_(std::exchange(other.path_, {})) {}
  ScratchFolder& operator=(ScratchFolder&&) = delete;
  ~ScratchFolder() {
    if (path_.empty())
      return;
    std::error_code ec;
    fs::remove_all(path_, ec);
  }
  const fs::path& path() const { return path_; }

private:
  explicit ScratchFolder(fs::path path) : path_(std::move(path)) {}
  fs::path path_;
};

// The root must take new folders from this user: a folder made and a file written there.
std::expected<void, AppError> check_writable(const fs::path& root) {
  std::error_code ec;
  fs::create_directories(root, ec);
  if (!ec) {
    auto probe = platform::fs::create_temp_file(root / ".write-check-");
    if (probe) {
      (void)platform::fs::close(std::move(probe->fd));
      fs::remove(probe->path, ec);
      return {};
    }
    ec = probe.error();
  }
  return std::unexpected(
      error(ErrorCode::FilesystemError, fmt::format("Cannot install Houdini into {}: {}",
                                                    text(root), platform::os_error_text(ec))));
}

std::expected<void, AppError> unpack(const fs::path& archive, const fs::path& into) {
  platform::SpawnOptions options;
  options.program = "tar";
  options.args = {"-xzf", text(archive), "-C", text(into), "--no-same-owner"};
  options.in = platform::Stdio::null();
  options.out = platform::Stdio::null();
  options.err = platform::Stdio::pipe();
  auto child = platform::spawn(options);
  if (!child)
    return std::unexpected(
        error(ErrorCode::HoudiniError,
              "Failed to unpack the Houdini installer: " + child.error().message()));
  auto output = platform::wait_with_output(*child);
  if (!output)
    return std::unexpected(
        error(ErrorCode::HoudiniError, "Failed to unpack the Houdini installer: " +
                                           platform::os_error_text(output.error())));
  if (!output->status.success()) {
    const std::string err = base::text::to_utf8_lossy(output->err);
    return std::unexpected(
        error(ErrorCode::HoudiniError, "Failed to unpack the Houdini installer: " +
                                           tail_lines(base::text::trim_whitespace(err), 5)));
  }
  return {};
}

struct UnpackedInstaller {
  fs::path script;
  std::string folder_name; // the archive's top folder, "" when the script sits at the top
};

std::optional<UnpackedInstaller> find_install_script(const fs::path& unpacked) {
  std::error_code ec;
  if (fs::is_regular_file(unpacked / kInstallScript, ec))
    return UnpackedInstaller{unpacked / kInstallScript, {}};
  for (fs::directory_iterator it(unpacked, ec), end; !ec && it != end; it.increment(ec)) {
    const fs::path script = it->path() / kInstallScript;
    if (it->is_directory(ec) && fs::is_regular_file(script, ec))
      return UnpackedInstaller{script, it->path().filename().string()};
  }
  return std::nullopt;
}

// The installer writes over an install of the same build in place: not while a program runs
// from it or maps its libraries.
std::expected<void, AppError> refuse_target_in_use(const fs::path& target,
                                                   std::string_view full_version) {
  const fs::path folders[] = {target};
  return refuse_builds_in_use(folders, fmt::format("install Houdini {} over", full_version));
}

} // namespace

std::vector<std::string> linux_installer_args(std::string_view target) {
  return {"--auto-install",
          "--accept-EULA",
          std::string(kSidefxCurrentEulaDate),
          "--make-dir",
          "--no-root-check",
          "--install-houdini",
          "--no-install-license",
          "--no-install-menus",
          "--no-install-bin-symlink",
          "--no-install-hqueue-server",
          "--no-install-hqueue-client",
          "--no-install-engine-maya",
          "--no-install-engine-unity",
          "--no-install-engine-unreal",
          "--no-install-sidefxlabs",
          std::string(target)};
}

std::string install_folder_name(std::string_view full_version) {
  return "hfs" + std::string(full_version);
}

std::optional<std::string> full_install_version(std::string_view version, std::string_view build,
                                                std::string_view unpacked_folder_name) {
  const auto dots = std::count(version.begin(), version.end(), '.');
  if (dots >= 2)
    return std::string(version);
  if (!version.empty() && !build.empty())
    return std::string(version) + "." + std::string(build);
  if (auto parsed = parse_version_and_build(unpacked_folder_name);
      parsed && std::count(parsed->version.begin(), parsed->version.end(), '.') >= 2)
    return parsed->version;
  return std::nullopt;
}

std::expected<fs::path, AppError> run_linux_installer(const fs::path& archive, const fs::path& root,
                                                      std::string_view version,
                                                      std::string_view build,
                                                      const SideFxProgressSink& sink) {
  if (auto writable = check_writable(root); !writable)
    return std::unexpected(std::move(writable.error()));
  // Known from the arguments, the folder is checked before the long unpack, and again below.
  if (const auto known = full_install_version(version, build, ""))
    if (auto free = refuse_target_in_use(root / install_folder_name(*known), *known); !free)
      return std::unexpected(std::move(free.error()));
  auto scratch = ScratchFolder::create();
  if (!scratch)
    return std::unexpected(
        error(ErrorCode::FilesystemError, "Failed to unpack the Houdini installer: " +
                                              platform::os_error_text(scratch.error())));
  if (auto unpacked = unpack(archive, scratch->path()); !unpacked)
    return std::unexpected(std::move(unpacked.error()));
  const auto installer = find_install_script(scratch->path());
  if (!installer)
    return std::unexpected(
        error(ErrorCode::HoudiniError,
              "The Houdini installer archive holds no houdini.install: " + text(archive)));
  const auto full = full_install_version(version, build, installer->folder_name);
  if (!full)
    return std::unexpected(
        error(ErrorCode::ValidationError, "Cannot tell which Houdini version the installer holds"));
  const fs::path target = root / install_folder_name(*full);
  if (auto free = refuse_target_in_use(target, *full); !free)
    return std::unexpected(std::move(free.error()));

  auto log =
      platform::fs::create_temp_file(platform::fs::temp_dir() / "brackenfold_houdini_install_");
  if (!log)
    return std::unexpected(
        error(ErrorCode::FilesystemError,
              "Failed to create the installer log: " + platform::os_error_text(log.error())));
  (void)platform::fs::close(std::move(log->fd));
  base::log::info(kTarget, "Running Linux installer {} into {} | installer log: {}",
                  text(installer->script), text(target), text(log->path));
  // Nothing is elevated here: the installer runs as the user, into a folder the user can write.
  emit_install_progress(
      sink, "installing",
      fmt::format("Running Houdini installer as your user into {} (may take 5-15 minutes)...",
                  text(target)));

  std::error_code ec;
  fs::permissions(installer->script, fs::perms::owner_exec, fs::perm_options::add, ec);
  platform::SpawnOptions options;
  options.program = installer->script;
  options.args = linux_installer_args(text(target));
  options.working_dir = installer->script.parent_path();
  options.in = platform::Stdio::null();
  options.out = platform::Stdio::file(log->path);
  options.err = platform::Stdio::file(log->path, true);
  auto child = platform::spawn(options);
  std::expected<platform::ExitStatus, std::error_code> status = std::unexpected(std::error_code());
  if (child)
    status = child->wait();
  const std::string log_text = base::fs::read_text_file(log->path).value_or("");
  fs::remove(log->path, ec);

  if (!child || !status) {
    const std::string reason =
        !child ? child.error().message() : platform::os_error_text(status.error());
    base::log::error(kTarget, "Failed to start the Houdini installer: {}", reason);
    return std::unexpected(error(ErrorCode::HoudiniError, "Failed to run installer: " + reason));
  }
  const std::string_view trimmed = base::text::trim_whitespace(log_text);
  if (!status->success()) {
    std::string message = fmt::format("Houdini installer exited with code {}.", status->code);
    if (!trimmed.empty())
      message += "\n\nInstaller output:\n" + tail_lines(trimmed, 30);
    base::log::error(kTarget, "Linux installer failed (exit={}).\ninstaller log:\n{}", status->code,
                     trimmed.empty() ? std::string_view("(empty)") : trimmed);
    emit_install_progress(sink, "error", message);
    return std::unexpected(error(ErrorCode::HoudiniError, message));
  }
  if (trimmed.empty())
    base::log::info(kTarget, "Linux installer succeeded (no output captured)");
  else
    base::log::info(kTarget, "Linux installer succeeded. Installer output:\n{}",
                    tail_lines(trimmed, 50));
  if (!inspect_installation(target)) {
    const std::string message =
        "The Houdini installer finished but left no installation at " + text(target);
    emit_install_progress(sink, "error", message);
    return std::unexpected(error(ErrorCode::HoudiniError, message));
  }
  return target;
}

} // namespace desktop::houdini
