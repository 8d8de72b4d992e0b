#include "base/log/panic.hpp"

#include "base/log/log.hpp"

#include <fmt/core.h>

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <mutex>
#include <string>

namespace base {
namespace {

constexpr std::string_view kNonStringPayload = "<non-string panic payload>";

void default_hook(const PanicInfo& info) {
  const std::string text = fmt::format("PANIC at {}: {}\n", panic_location(info),
                                       info.payload.value_or(kNonStringPayload));
  std::fwrite(text.data(), 1, text.size(), stderr);
}

std::mutex& hook_mutex() {
  static std::mutex mutex;
  return mutex;
}

PanicHook& hook_slot() {
  static PanicHook hook = default_hook;
  return hook;
}

thread_local bool panicking = false;
// The innermost ScopedPanicEpilogue of this thread.
thread_local const std::function<void()>* epilogue_to_run = nullptr;

[[noreturn]] void run_hook_and_exit(const PanicInfo& info) {
  if (!panicking) {
    panicking = true;
    // Copied so that a hook replaced meanwhile on another thread stays alive while it runs.
    PanicHook hook = current_panic_hook();
    if (hook)
      hook(info);
    if (epilogue_to_run != nullptr && *epilogue_to_run)
      (*epilogue_to_run)();
  } else {
    // The hook itself failed; say so plainly instead of looping.
    std::fputs("panicked while processing panic\n", stderr);
  }
  std::fflush(stdout);
  std::fflush(stderr);
  std::_Exit(101);
}

[[noreturn]] void on_terminate() {
  std::string what;
  std::optional<std::string_view> payload;
  if (auto current = std::current_exception()) {
    try {
      std::rethrow_exception(current);
    } catch (const std::exception& e) {
      what = e.what();
      payload = what;
    } catch (const std::string& s) {
      what = s;
      payload = what;
    } catch (const char* s) {
      what = s ? s : "";
      payload = what;
    } catch (...) {
    }
  }
  run_hook_and_exit(PanicInfo{"<unknown>", 0, payload});
}

} // namespace

std::string panic_location(const PanicInfo& info) {
  return fmt::format("{}:{}", info.file, info.line);
}

PanicHook current_panic_hook() {
  std::lock_guard lock(hook_mutex());
  return hook_slot();
}

void set_panic_hook(PanicHook hook) {
  std::lock_guard lock(hook_mutex());
  hook_slot() = std::move(hook);
}

PanicHook make_logging_panic_hook(std::string target, PanicHook previous) {
  return [target = std::move(target), previous = std::move(previous)](const PanicInfo& info) {
    const std::string message = fmt::format("\tPANIC at {}: {}", panic_location(info),
                                            info.payload.value_or(kNonStringPayload));
    if (log::has_logger()) {
      log::write(target, log::Level::Error, message);
      log::flush();
    }
    if (previous)
      previous(info);
  };
}

void panic(std::string_view message, std::source_location where) {
  run_hook_and_exit(PanicInfo{where.file_name(), static_cast<unsigned>(where.line()), message});
}

ScopedPanicEpilogue::ScopedPanicEpilogue(std::function<void()> epilogue)
    : epilogue_(std::move(epilogue)), outer_(epilogue_to_run) {
  epilogue_to_run = &epilogue_;
}

ScopedPanicEpilogue::~ScopedPanicEpilogue() {
  epilogue_to_run = outer_;
}

void install_terminate_handler() {
  std::set_terminate(on_terminate);
}

} // namespace base
