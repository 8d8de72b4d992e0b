#include "zel/core/python/uv_run.hpp"

#include "base/codec/debug_escape.hpp"
#include "base/log/log.hpp"
#include "base/text/utf8.hpp"
#include "platform/process/captured_output.hpp"
#include "zel/core/python/uv_install.hpp"
#include "zel/core/python/uv_isolation.hpp"

namespace zel::core {
namespace {

constexpr std::string_view kTarget = "zel_core::python::uv";

// ["python", "install", "3.11"]
std::string quoted_list(const std::vector<std::string>& args) {
  std::string out = "[";
  for (std::size_t i = 0; i < args.size(); ++i) {
    if (i > 0)
      out += ", ";
    out += '"';
    base::codec::append_debug_escaped(out, args[i]);
    out += '"';
  }
  return out + "]";
}

std::string joined(const std::vector<std::string>& args) {
  std::string out;
  for (std::size_t i = 0; i < args.size(); ++i) {
    if (i > 0)
      out += ' ';
    out += args[i];
  }
  return out;
}

} // namespace

PythonError with_uv_context(PythonError error, std::string_view context) {
  if (const auto* command = error.get_if<PythonError::UvCommand>())
    return PythonError::UvCommand{std::string(context), command->stderr_text};
  return error;
}

std::expected<UvOutput, PythonError> run_uv(const std::vector<std::string>& args) {
  auto executable = ensure_uv_executable();
  if (!executable)
    return std::unexpected(std::move(executable.error()));
  base::log::debug(kTarget, "Running UV command: {} {}", executable->string(), quoted_list(args));
  auto isolation = uv_isolation_env();
  if (!isolation)
    return std::unexpected(std::move(isolation.error()));

  platform::SpawnOptions options{
      .program = *executable,
      .args = args,
      .out = platform::Stdio::pipe(),
      .err = platform::Stdio::pipe(),
      .hide_console_window = true,
  };
  for (auto& [name, value] : *isolation)
    options.extra_env.insert_or_assign(std::move(name), std::move(value));
  const auto run_error = [&](std::error_code code) {
    return PythonError::from_io(
        base::fs::IoOp{"run", *executable, base::fs::IoError::from_code(code)});
  };
  auto child = platform::spawn(options);
  if (!child)
    return std::unexpected(
        run_error(std::error_code(child.error().os_error, std::generic_category())));
  auto captured = platform::wait_with_output(*child);
  if (!captured)
    return std::unexpected(run_error(captured.error()));
  if (captured->status.success())
    return UvOutput{captured->status, std::move(captured->out), std::move(captured->err)};

  const std::string stderr_text = base::text::to_utf8_lossy(captured->err);
  const auto signal = captured->status.signal();
  base::log::debug(kTarget, "UV command failed with exit code: {}",
                   signal ? std::string("None")
                          : "Some(" + std::to_string(captured->status.code) + ")");
  base::log::debug(kTarget, "UV stderr: {}", stderr_text);
  return std::unexpected(
      PythonError::UvCommand{"UV command `uv " + joined(args) + "` failed", stderr_text});
}

} // namespace zel::core
