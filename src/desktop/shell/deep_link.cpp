#include "desktop/shell/deep_link.hpp"

#include "base/log/log.hpp"

#include <boost/url/parse.hpp>
#include <boost/url/url_view.hpp>

#include <mutex>
#include <optional>

namespace desktop::shell {
namespace {

constexpr std::string_view kTarget = "brackenfold_desktop_lib::deep_link";

// The first value of `key` in the query, decoded as a form ("+" is a blank).
std::optional<std::string> first_param(const boost::urls::url_view& url, std::string_view key) {
  boost::urls::encoding_opts form;
  form.space_as_plus = true;
  for (const auto& param : url.params(form)) {
    if (param.key == key)
      return param.has_value ? std::string(param.value) : std::string();
  }
  return std::nullopt;
}

// Whether `url` is the link handled last; remembers it otherwise.
bool already_handled(std::string_view url) {
  static std::mutex mutex;
  static std::string last;
  std::lock_guard lock(mutex);
  if (last == url)
    return true;
  last = std::string(url);
  return false;
}

} // namespace

void handle_deep_link(std::string_view url, const DeepLinkHooks& hooks) {
  if (already_handled(url)) {
    base::log::debug(kTarget, "Deep link already handled; ignoring duplicate delivery");
    return;
  }
  auto parsed = boost::urls::parse_uri(url);
  if (!parsed) {
    base::log::warn(kTarget, "Failed to parse OAuth deep-link URL: {}", parsed.error().message());
    base::log::warn(kTarget,
                    "Deep link has neither an auth code nor an error (path None); ignoring");
    return;
  }
  const auto code = first_param(*parsed, "code");
  const auto state = code ? first_param(*parsed, "state") : std::nullopt;
  if (code && state) {
    base::log::info(kTarget, "Deep link carries an OAuth code; exchanging for tokens");
    if (hooks.complete_sign_in)
      hooks.complete_sign_in(*code, *state);
    return;
  }
  if (auto error = first_param(*parsed, "error")) {
    auto description = first_param(*parsed, "error_description");
    if (description && description->empty())
      description.reset();
    base::log::warn(kTarget, "Deep link carries an OAuth error: {}", *error);
    if (hooks.sign_in_failed)
      hooks.sign_in_failed(auth::OAuthError{std::move(*error), std::move(description)});
    return;
  }
  base::log::warn(kTarget,
                  "Deep link has neither an auth code nor an error (path Some(\"{}\")); ignoring",
                  std::string_view(parsed->encoded_path()));
}

} // namespace desktop::shell
