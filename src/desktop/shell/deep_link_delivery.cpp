#include "desktop/shell/deep_link_delivery.hpp"

#include "base/codec/json.hpp"
#include "base/log/log.hpp"
#include "desktop/shell/main_window.hpp"

namespace desktop::shell {
namespace {

constexpr std::string_view kRootTarget = "brackenfold_desktop_lib";
constexpr std::string_view kDeepLinkPrefix = "brackenfold://";

} // namespace

bool has_deep_link_prefix(std::string_view text) {
  return text.starts_with(kDeepLinkPrefix);
}

std::optional<std::string> first_deep_link_in_payload(std::string_view payload_json) {
  std::vector<std::string> urls;
  if (auto list = base::codec::read_json<std::vector<std::string>>(payload_json)) {
    urls = std::move(*list);
  } else if (auto single = base::codec::read_json<std::string>(payload_json)) {
    urls.push_back(std::move(*single));
  } else {
    return std::nullopt;
  }
  for (std::string& url : urls) {
    if (has_deep_link_prefix(url))
      return std::move(url);
  }
  return std::nullopt;
}

void on_second_instance(const webview::AppHandle& app, const std::vector<std::string>& argv,
                        const std::string&) {
  for (const std::string& arg : argv) {
    if (!has_deep_link_prefix(arg))
      continue;
    if (argv.size() == 2) {
      base::log::info(kRootTarget,
                      "Second instance carried a deep link — forwarded to the handler");
    } else {
      base::log::warn(
          kRootTarget,
          "Second instance carried a deep link but argv has {} entries (expected 2). The "
          "deep-link plugin only forwards a URL that is the sole argument, so this callback was "
          "dropped and sign-in will not complete. Check the Exec= line of the desktop entry that "
          "handles x-scheme-handler/brackenfold — it should end in `%u` and pass no other "
          "arguments.",
          argv.size());
    }
    break;
  }
  base::log::info(kRootTarget, "Second instance launched — focusing existing window");
  bring_to_front(app);
}

} // namespace desktop::shell
