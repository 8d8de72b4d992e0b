#include "zel/core/python/uv_offline.hpp"

#include "base/log/log.hpp"

#include <algorithm>
#include <array>

namespace zel::core {
namespace {

constexpr std::string_view kTarget = "zel_core::python::uv";

// uv's words for a request that reached no one. The gateway statuses are those the program
// treats as transient elsewhere: a proxy answering for an index that is down.
constexpr std::array<std::string_view, 6> kUnreachableMarkers{
    "Could not connect, are you offline?",
    "error sending request for url",
    "client error (Connect)",
    "502 Bad Gateway",
    "503 Service Unavailable",
    "504 Gateway Timeout",
};

// The word before `at`: back to the previous blank or line start.
std::string word_before(std::string_view text, std::size_t at) {
  std::size_t start = at;
  while (start > 0 && text[start - 1] != ' ' && text[start - 1] != '\n')
    --start;
  return std::string(text.substr(start, at - start));
}

void add_once(std::vector<std::string>& names, std::string name) {
  if (!name.empty() && std::find(names.begin(), names.end(), name) == names.end())
    names.push_back(std::move(name));
}

std::string joined_with(const std::vector<std::string>& parts, std::string_view separator) {
  std::string out;
  for (const std::string& part : parts) {
    if (!out.empty())
      out += separator;
    out += part;
  }
  return out;
}

} // namespace

bool uv_network_unreachable(std::string_view stderr_text) {
  return std::any_of(kUnreachableMarkers.begin(), kUnreachableMarkers.end(),
                     [&](std::string_view marker) { return stderr_text.contains(marker); });
}

std::vector<std::string> uncached_names(std::string_view stderr_text) {
  // The resolver: "Because numpy was not found in the cache and ..."; an install: "Failed to
  // download `numpy==1.26.4`".
  constexpr std::string_view kNotCached = " was not found in the cache";
  constexpr std::string_view kDownload = "Failed to download `";
  std::vector<std::string> names;
  for (std::size_t at = stderr_text.find(kNotCached); at != std::string_view::npos;
       at = stderr_text.find(kNotCached, at + kNotCached.size()))
    add_once(names, word_before(stderr_text, at));
  for (std::size_t at = stderr_text.find(kDownload); at != std::string_view::npos;
       at = stderr_text.find(kDownload, at + kDownload.size())) {
    const std::size_t start = at + kDownload.size();
    const std::size_t end = stderr_text.find('`', start);
    if (end != std::string_view::npos)
      add_once(names, std::string(stderr_text.substr(start, end - start)));
  }
  return names;
}

std::expected<UvOutput, PythonError> run_uv_reaching_index(const std::vector<std::string>& args,
                                                           std::string_view what) {
  auto online = run_uv(args);
  if (online)
    return online;
  const auto* failed = online.error().get_if<PythonError::UvCommand>();
  if (failed == nullptr || !uv_network_unreachable(failed->stderr_text))
    return online;

  std::vector<std::string> offline_args = args;
  offline_args.push_back("--offline");
  base::log::warn(kTarget,
                  "The Python package index cannot be reached; running `uv {}` from uv's cache",
                  joined_with(args, " "));
  auto offline = run_uv(offline_args);
  if (offline)
    return offline;
  const auto* refused = offline.error().get_if<PythonError::UvCommand>();
  if (refused == nullptr)
    return offline;
  std::vector<std::string> names = uncached_names(refused->stderr_text);
  if (names.empty() && !what.empty())
    names.emplace_back(what);
  return std::unexpected(
      PythonError::IndexUnreachable{joined_with(names, ", "), refused->stderr_text});
}

} // namespace zel::core
