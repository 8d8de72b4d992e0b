#include "desktop/context/plugin_settings.hpp"

#include "desktop/context/identity.hpp"

#include <nlohmann/json.hpp>

#include <cstdlib>

namespace desktop::context {

std::string update_endpoint_template() {
  std::string url(kCloudApiOrigin);
  url += "/v1/desktop/update/{{target}}/{{arch}}/{{current_version}}";
  return url;
}

std::string deep_link_settings() {
  return R"({"desktop":{"schemes":["brackenfold"]}})";
}

std::string updater_settings() {
  std::string endpoint = update_endpoint_template();
  std::string pubkey(kUpdatePublicKey);
  bool insecure = false;
#ifdef BF_TEST_HOOKS
  if (const char* e = std::getenv("BF_UPDATE_ENDPOINT"); e != nullptr && *e != '\0') {
    endpoint = e;
    insecure = endpoint.starts_with("http://");
  }
  if (const char* k = std::getenv("BF_UPDATE_PUBKEY"); k != nullptr && *k != '\0')
    pubkey = k;
#endif
  nlohmann::ordered_json settings{
      {"endpoints", {endpoint}}, {"pubkey", pubkey}, {"windows", {{"installMode", "quiet"}}}};
  if (insecure)
    settings["dangerousInsecureTransportProtocol"] = true;
  return settings.dump();
}

} // namespace desktop::context
