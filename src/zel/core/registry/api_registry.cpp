#include "zel/core/registry/api_registry.hpp"

#include "base/codec/codec.hpp"
#include "base/codec/json.hpp"
#include "base/http/url_encode.hpp"
#include "base/log/log.hpp"
#include "zel/core/registry/package_url.hpp"

#include <fmt/format.h>

namespace zel::core {
namespace {

namespace codec = base::codec;

constexpr std::string_view kLogTarget = "zel_core::registry::api";

struct VersionsResponse {
  std::vector<RegistryEntry> versions;
};

struct BuildsResponse {
  std::vector<RegistryEntry> builds;
};

const codec::RecordDesc& describe(codec::Tag<VersionsResponse>) {
  static const codec::RecordDesc desc = codec::record<VersionsResponse>(
      "VersionsResponse", {codec::field<&VersionsResponse::versions>("versions")},
      "zel_core::registry::api");
  return desc;
}

const codec::RecordDesc& describe(codec::Tag<BuildsResponse>) {
  static const codec::RecordDesc desc = codec::record<BuildsResponse>(
      "BuildsResponse", {codec::field<&BuildsResponse::builds>("builds")},
      "zel_core::registry::api");
  return desc;
}

// A gateway's answer that the registry behind it is down, as the cloud client takes it too: the
// registry itself could not be asked.
bool is_gateway_failure(int status) {
  return status == 502 || status == 503 || status == 504;
}

RegistryError status_error(std::string_view registry, const std::string& url, int status) {
  return RegistryError(RegistryError::NetworkError{
      base::http::HttpError{base::http::StatusError{url, status}}.message(),
      is_gateway_failure(status), status, std::string(registry)});
}

RegistryError parse_error(std::string text) {
  return RegistryError(RegistryError::ParseError{std::move(text)});
}

// A response that says something other than "not found", or why there is none.
enum class Outcome { Body, NotFound };

struct Answer {
  Outcome outcome = Outcome::Body;
  std::string body;
};

// One GET. 404 is told apart; any other status from 400 to 599 is a network error naming the
// status; a body that could not be read is a parse error, as a body that does not decode is.
// An answer over the size cap is such a body whatever its framing: a declared length is refused
// before the head counts as complete, a streamed one after.
std::expected<Answer, RegistryError> fetch(const base::http::Client& client, const std::string& url,
                                           std::string_view registry) {
  base::http::Request request;
  request.url = url;
  auto response = client.send(request);
  if (!response) {
    const int status = base::http::response_status_of(response.error());
    if (status == 404)
      return Answer{Outcome::NotFound, {}};
    if (status >= 400 && status <= 599)
      return std::unexpected(status_error(registry, url, status));
    if (status != 0 || response.error().is<base::http::BodyTooLarge>())
      return std::unexpected(parse_error(response.error().message()));
    return std::unexpected(RegistryError(RegistryError::NetworkError{
        response.error().message(), base::http::request_unanswered(response.error()), 0,
        std::string(registry)}));
  }
  if (response->status == 404)
    return Answer{Outcome::NotFound, {}};
  if (response->status >= 400 && response->status <= 599)
    return std::unexpected(status_error(registry, response->url, response->status));
  return Answer{Outcome::Body, std::move(response->body)};
}

template <class Record>
std::expected<Record, RegistryError> decode(const std::string& body, const std::string& url) {
  auto record = codec::read_json<Record>(body);
  if (!record)
    return std::unexpected(parse_error(
        fmt::format("error decoding response body from {}: {}", url, record.error().message())));
  return std::move(*record);
}

} // namespace

ApiRegistry::ApiRegistry(std::string name, std::string base_url, base::http::Client client)
    : name_(std::move(name)), base_url_(std::move(base_url)), client_(std::move(client)) {}

std::expected<SearchResults, RegistryError> ApiRegistry::search(std::string_view query) const {
  return search_with(query, true);
}

std::expected<SearchResults, RegistryError>
ApiRegistry::search_or_not_found(std::string_view query) const {
  return search_with(query, false);
}

std::expected<SearchResults, RegistryError>
ApiRegistry::search_with(std::string_view query, bool not_found_is_empty) const {
  const std::string url =
      fmt::format("{}/packages?q={}", base_url_, base::http::percent_encode(query));
  base::log::debug(kLogTarget, "API registry search: {}", url);
  auto answer = fetch(client_, url, name_);
  if (!answer)
    return std::unexpected(std::move(answer.error()));
  if (answer->outcome == Outcome::NotFound) {
    if (!not_found_is_empty)
      return std::unexpected(status_error(name_, url, 404));
    return SearchResults{};
  }
  auto results = decode<SearchResults>(answer->body, url);
  if (!results)
    return results;
  base::log::info(kLogTarget, "Registry '{}' search for '{}': {} results", name_, query,
                  results->total);
  return results;
}

std::expected<std::vector<RegistryEntry>, RegistryError>
ApiRegistry::get_versions(std::string_view name) const {
  const std::string url =
      fmt::format("{}/packages/{}", base_url_, encode_package_name_for_url(name));
  base::log::debug(kLogTarget, "API registry get_versions: {}", url);
  auto answer = fetch(client_, url, name_);
  if (!answer)
    return std::unexpected(std::move(answer.error()));
  if (answer->outcome == Outcome::NotFound)
    return std::unexpected(RegistryError(RegistryError::PackageNotFound{std::string(name)}));
  auto response = decode<VersionsResponse>(answer->body, url);
  if (!response)
    return std::unexpected(std::move(response.error()));
  return std::move(response->versions);
}

std::expected<RegistryEntry, RegistryError>
ApiRegistry::get_version(std::string_view name, std::string_view version) const {
  const std::string url =
      fmt::format("{}/packages/{}/{}", base_url_, encode_package_name_for_url(name),
                  encode_path_segment(version));
  base::log::debug(kLogTarget, "API registry get_version: {}", url);
  const RegistryError not_found(
      RegistryError::VersionNotFound{std::string(name), std::string(version)});
  auto answer = fetch(client_, url, name_);
  if (!answer)
    return std::unexpected(std::move(answer.error()));
  if (answer->outcome == Outcome::NotFound)
    return std::unexpected(not_found);
  auto response = decode<BuildsResponse>(answer->body, url);
  if (!response)
    return std::unexpected(std::move(response.error()));
  if (response->builds.empty())
    return std::unexpected(not_found);
  auto chosen =
      select_build_for_host(std::span<const RegistryEntry>(response->builds), name, version);
  if (!chosen)
    return std::unexpected(std::move(chosen.error()));
  return chosen->get();
}

std::expected<void, RegistryError> ApiRegistry::refresh() const {
  base::log::debug(kLogTarget, "API registry '{}' refresh (no-op)", name_);
  return {};
}

} // namespace zel::core
