// Running one piece of start-up work on a thread with a stack of a chosen size, and waiting
// for it.
#pragma once

#include <cstddef>
#include <expected>
#include <functional>
#include <string>
#include <string_view>

namespace webview {

// Fails with the operating system's text when the thread cannot be started.
std::expected<void, std::string> run_on_stack(std::size_t stack_bytes, std::string_view name,
                                              std::function<void()> body);

} // namespace webview
