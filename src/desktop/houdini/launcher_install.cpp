#include "desktop/houdini/launcher_install.hpp"

#include <optional>
#include <vector>

#include <fmt/core.h>

#include "base/log/log.hpp"
#include "base/text/lowercase.hpp"
#include "base/text/trim.hpp"
#include "base/text/utf8.hpp"
#include "desktop/db/mod.hpp"
#include "desktop/houdini/build_in_use.hpp"
#include "desktop/houdini/discovery.hpp"
#include "desktop/houdini/install_output.hpp"
#include "desktop/houdini/launcher_cli.hpp"
#include "platform/fs/file.hpp"
#include "platform/host.hpp"
#include "platform/os_error.hpp"
#include "platform/process/captured_output.hpp"

namespace desktop::houdini {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view kTarget = "brackenfold_desktop_lib::commands::sidefx::launcher";
constexpr std::string_view kLauncherPage = "https://www.sidefx.com/download/";

AppError error(ErrorCode code, std::string message) {
  return AppError{code, std::move(message), std::nullopt};
}

// Lines split at "\n" with a "\r" before it dropped; a final line end makes no empty line.
std::vector<std::string_view> split_lines(std::string_view text) {
  std::vector<std::string_view> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    const auto end = text.find('\n', start);
    std::string_view line =
        text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
    if (end != std::string_view::npos && line.ends_with('\r'))
      line.remove_suffix(1);
    lines.push_back(line);
    if (end == std::string_view::npos)
      break;
    start = end + 1;
  }
  return lines;
}

// One output stream of the installer, read in 8 KiB pieces and handed out line by line.
class LineStream {
public:
  explicit LineStream(platform::UniqueFd fd) : fd_(std::move(fd)) {}

  bool finished() const { return finished_ && lines_.empty(); }
  bool has_line() const { return !lines_.empty(); }
  int fd() const { return fd_.get(); }
  bool open() const { return !finished_; }

  std::string take_line() {
    std::string line = std::move(lines_.front());
    lines_.erase(lines_.begin());
    return line;
  }

  // One read: complete lines become available; at the end the rest is the last line.
  std::optional<std::error_code> fill() {
    char buffer[8192];
    auto read = platform::fs::read_some(fd_.get(), buffer, sizeof buffer);
    if (!read) {
      finish();
      return read.error();
    }
    if (*read == 0) {
      finish();
      return std::nullopt;
    }
    pending_.append(buffer, *read);
    std::size_t start = 0;
    for (auto end = pending_.find('\n'); end != std::string::npos;
         end = pending_.find('\n', start)) {
      std::string_view line(pending_.data() + start, end - start);
      if (line.ends_with('\r'))
        line.remove_suffix(1);
      lines_.push_back(base::text::to_utf8_lossy(line));
      start = end + 1;
    }
    pending_.erase(0, start);
    return std::nullopt;
  }

private:
  void finish() {
    finished_ = true;
    if (!pending_.empty())
      lines_.push_back(base::text::to_utf8_lossy(pending_));
    pending_.clear();
    fd_.reset();
  }

  platform::UniqueFd fd_;
  std::string pending_;
  std::vector<std::string> lines_;
  bool finished_ = false;
};

std::string failure_message(int code, const std::vector<std::string>& stderr_lines) {
  std::string output;
  for (const auto& line : stderr_lines)
    output += (output.empty() ? "" : "\n") + line;
  const std::string lower = base::text::to_lowercase(output);
  if (lower.find("no login information") != std::string::npos ||
      lower.find("use --settings-file") != std::string::npos)
    return "The SideFX Houdini Launcher isn't signed in, so it can't install Houdini. Open the "
           "Houdini Launcher app, sign in to your SideFX account, then retry.";
  std::string message = fmt::format("Houdini Launcher install failed (exit={}).", code);
  if (const std::string excerpt = launcher_output_excerpt(output); !excerpt.empty())
    message += "\n\nLauncher output:\n" + excerpt;
  return message;
}

} // namespace

std::string launcher_output_excerpt(std::string_view text) {
  const auto lines = split_lines(text);
  std::size_t keep = lines.size();
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const auto first = lines[i].find_first_not_of(" \t\r\n\v\f");
    if (first != std::string_view::npos && lines[i].substr(first).starts_with("Usage:")) {
      keep = i == 0 ? std::min<std::size_t>(lines.size(), 30) : i;
      break;
    }
  }
  std::string joined;
  for (std::size_t i = 0; i < keep; ++i) {
    if (i > 0)
      joined += '\n';
    joined += lines[i];
  }
  return std::string(base::text::trim_whitespace(joined));
}

std::expected<void, AppError> run_launcher_install(const fs::path& cli,
                                                   std::string_view full_version,
                                                   const SideFxProgressSink& sink,
                                                   std::chrono::milliseconds silence,
                                                   const InstallerOutputWait& wait) {
  const std::string eula = fmt::format("--accept-EULA=SideFX-{}", kSidefxCurrentEulaDate);
  base::log::info(kTarget, "Launching houdini_installer: install --product Houdini --version {} {}",
                  full_version, eula);
  emit_launcher_progress(sink, "Launching Houdini Launcher...");

  platform::SpawnOptions options;
  options.program = cli;
  options.args = {"install", "--product", "Houdini", "--version", std::string(full_version),
                  eula,      "-v"};
  options.out = platform::Stdio::pipe();
  options.err = platform::Stdio::pipe();
  options.hide_console_window = true;
  auto child = platform::spawn(options);
  if (!child)
    return std::unexpected(error(ErrorCode::HoudiniError,
                                 "Failed to spawn houdini_installer: " + child.error().message()));
  auto out_fd = child->take_stdout();
  if (!out_fd)
    return std::unexpected(
        error(ErrorCode::InternalError, "Could not capture houdini_installer stdout"));
  auto err_fd = child->take_stderr();
  if (!err_fd)
    return std::unexpected(
        error(ErrorCode::InternalError, "Could not capture houdini_installer stderr"));
  LineStream out(std::move(out_fd));
  LineStream err(std::move(err_fd));
  std::vector<std::string> stderr_lines;

  while (!out.finished() || !err.finished()) {
    if (out.has_line()) {
      const std::string line = out.take_line();
      base::log::debug(kTarget, "houdini_installer> {}", line);
      emit_launcher_progress(sink, line);
      continue;
    }
    if (err.has_line()) {
      std::string line = err.take_line();
      base::log::debug(kTarget, "houdini_installer! {}", line);
      stderr_lines.push_back(std::move(line));
      continue;
    }
    std::vector<int> fds;
    std::vector<LineStream*> streams;
    for (LineStream* stream : {&out, &err}) {
      if (stream->open()) {
        fds.push_back(stream->fd());
        streams.push_back(stream);
      }
    }
    // Once the output has ended, the installer may work on quietly for as long as it needs.
    const auto limit = out.open() ? std::optional(silence) : std::nullopt;
    auto ready = wait(fds, limit);
    if (!ready)
      return std::unexpected(
          error(ErrorCode::HoudiniError,
                "Failed to wait on houdini_installer: " + platform::os_error_text(ready.error())));
    bool any = false;
    for (std::size_t i = 0; i < streams.size(); ++i) {
      if (!(*ready)[i])
        continue;
      any = true;
      if (auto failed = streams[i]->fill())
        base::log::warn(kTarget, "Error reading houdini_installer {}: {}",
                        streams[i] == &out ? "stdout" : "stderr", platform::os_error_text(*failed));
    }
    if (!any) {
      const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(silence).count();
      base::log::error(kTarget, "houdini_installer produced no output for {}s — killing", seconds);
      (void)child->kill();
      (void)child->wait();
      return std::unexpected(
          error(ErrorCode::HoudiniError,
                fmt::format("Houdini Launcher was silent for {} seconds — it's likely waiting for "
                            "credentials. Open the Houdini Launcher app, sign in to your SideFX "
                            "account, then retry.",
                            seconds)));
    }
  }

  auto status = child->wait();
  if (!status)
    return std::unexpected(
        error(ErrorCode::HoudiniError,
              "Failed to wait on houdini_installer: " + platform::os_error_text(status.error())));
  if (!status->success())
    return std::unexpected(
        error(ErrorCode::HoudiniError, failure_message(status->code, stderr_lines)));
  base::log::info(kTarget, "houdini_installer install succeeded for version {}", full_version);
  return {};
}

std::expected<void, AppError> verify_launcher_install(const fs::path& cli,
                                                      std::string_view full_version) {
  platform::SpawnOptions options;
  options.program = cli;
  options.args = {"list"};
  options.in = platform::Stdio::null();
  options.out = platform::Stdio::pipe();
  options.err = platform::Stdio::pipe();
  options.hide_console_window = true;
  auto child = platform::spawn(options);
  if (!child)
    return std::unexpected(
        error(ErrorCode::HoudiniError,
              "Failed to run `houdini_installer list`: " + child.error().message()));
  auto output = platform::wait_with_output(*child);
  if (!output)
    return std::unexpected(
        error(ErrorCode::HoudiniError, "Failed to run `houdini_installer list`: " +
                                           platform::os_error_text(output.error())));
  if (!output->status.success()) {
    base::log::warn(kTarget, "`houdini_installer list` exited {}; skipping variant verification",
                    output->status.code);
    return {};
  }
  const std::string text = base::text::to_utf8_lossy(output->out);
  std::vector<std::string_view> mentions;
  for (const auto line : split_lines(text))
    if (line.find(full_version) != std::string_view::npos)
      mentions.push_back(line);
  if (mentions.empty()) {
    base::log::warn(kTarget,
                    "`houdini_installer list` did not mention version {} — cannot verify "
                    "variant. Full output:\n{}",
                    full_version, text);
    return {};
  }
  for (const auto line : mentions) {
    const std::string lower = base::text::to_lowercase(line);
    for (const auto marker : kNonDefaultVariantMarkers) {
      if (lower.find(marker) == std::string::npos)
        continue;
      return std::unexpected(error(
          ErrorCode::HoudiniError,
          fmt::format("Houdini Launcher installed a non-default variant (marker '{}' in: '{}'). "
                      "This is unexpected — we asked for the default VFX-Reference-Platform "
                      "build. Please uninstall it via the Installed tab or the Launcher, and "
                      "report this with the full `houdini_installer list` output.",
                      marker, base::text::trim_whitespace(line))));
    }
  }
  base::log::info(kTarget,
                  "Variant verification OK for {} (no non-default markers in `list` "
                  "output)",
                  full_version);
  return {};
}

std::expected<void, AppError> install_build_via_launcher(const std::string& version,
                                                         const std::string& build_number,
                                                         const SideFxProgressSink& sink) {
  const auto cli = launcher_cli_path();
  if (!cli)
    return std::unexpected(error(ErrorCode::HoudiniError,
                                 fmt::format("Houdini Launcher is not installed. Install it from "
                                             "{} and retry.",
                                             kLauncherPage)));
  if (version.empty() || build_number.empty())
    return std::unexpected(
        error(ErrorCode::ValidationError, "version and build_number are required"));
  const std::string full = version + "." + build_number;
  // The Launcher installs over an install of the same build wherever it put it.
  std::vector<std::filesystem::path> same_build;
  for (const auto& install : discover_houdini_installations())
    if (install.version == full)
      same_build.emplace_back(install.path);
  if (auto free = refuse_builds_in_use(same_build, fmt::format("install Houdini {} over", full));
      !free)
    return std::unexpected(std::move(free.error()));
  if (auto installed = run_launcher_install(*cli, full, sink); !installed)
    return std::unexpected(std::move(installed.error()));
  if (auto verified = verify_launcher_install(*cli, full); !verified)
    return std::unexpected(std::move(verified.error()));
  const std::string platform_id(platform::host().sidefx_build_platform);
  if (auto db = db::open_db())
    (void)db::insert_managed_installation(*db, full + "_" + platform_id, full, build_number,
                                          platform_id);
  sink.report({{}, "install_complete", 100.0, 0, 0, std::string("Installation complete")});
  return {};
}

} // namespace desktop::houdini
