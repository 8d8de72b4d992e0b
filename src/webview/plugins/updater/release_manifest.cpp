#include "webview/plugins/updater/release_manifest.hpp"

#include <nlohmann/json.hpp>

namespace webview {
namespace {

using Json = nlohmann::json;

std::optional<std::string> text_field(const Json& object, const char* key) {
  const auto it = object.find(key);
  if (it == object.end() || !it->is_string())
    return std::nullopt;
  return it->get<std::string>();
}

} // namespace

std::expected<ReleaseManifest, BadReleaseManifest>
parse_release_manifest(std::string_view json, std::string_view platform_key) {
  const auto value = Json::parse(json, nullptr, false);
  if (value.is_discarded() || !value.is_object())
    return std::unexpected(
        BadReleaseManifest{"the update endpoint did not answer with a JSON object"});
  ReleaseManifest release;
  release.raw_json = std::string(json);
  auto version = text_field(value, "version");
  if (!version)
    return std::unexpected(BadReleaseManifest{"the release manifest has no version"});
  // A leading "v" is a common way of writing versions in release names.
  release.version = version->starts_with("v") ? version->substr(1) : *version;
  release.notes = text_field(value, "notes");
  release.pub_date = text_field(value, "pub_date");
  const Json* source = &value;
  if (const auto platforms = value.find("platforms"); platforms != value.end()) {
    if (!platforms->is_object())
      return std::unexpected(
          BadReleaseManifest{"the release manifest's platforms are not an object"});
    const auto entry = platforms->find(platform_key);
    if (entry == platforms->end() || !entry->is_object()) {
      return std::unexpected(BadReleaseManifest{"the release has no download for the platform " +
                                                std::string(platform_key)});
    }
    source = &*entry;
  }
  auto url = text_field(*source, "url");
  if (!url)
    return std::unexpected(BadReleaseManifest{"the release manifest has no download url"});
  auto signature = text_field(*source, "signature");
  if (!signature)
    return std::unexpected(BadReleaseManifest{"the release manifest has no signature"});
  release.url = std::move(*url);
  release.signature = std::move(*signature);
  return release;
}

} // namespace webview
