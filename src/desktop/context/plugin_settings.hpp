// The settings of the two plugins that have any: the URL scheme of deep links, and where the
// self-update plugin asks for updates, the key that signs them and how Windows installs them.
#pragma once

#include <string>
#include <string_view>

namespace desktop::context {

// The public half of the key that signs the application's update artefacts: the Base64 text
// of its minisign public key file. The private half is kept by the release tooling only.
inline constexpr std::string_view kUpdatePublicKey =
    "dW50cnVzdGVkIGNvbW1lbnQ6IG1pbmlzaWduIHB1YmxpYyBrZXkgMjYxOTQzMEE2MUVCN0YyQwpSV1FzZit0aENrTV"
    "pKczNaYzlMWWJibzFaWEMxK2xzZ21HUzZMclJ4VXoxY3FPYVpTbVpqTlhvNgo=";

// "/v1/desktop/update/{{target}}/{{arch}}/{{current_version}}" on the cloud API's origin.
std::string update_endpoint_template();

// {"desktop": {"schemes": ["brackenfold"]}}
std::string deep_link_settings();

// {"endpoints": [template], "pubkey": key, "windows": {"installMode": "quiet"}}. Builds with
// test hooks take the endpoint and the key from BF_UPDATE_ENDPOINT and BF_UPDATE_PUBKEY when
// set, and allow plain HTTP for an endpoint that uses it, so tests reach a loopback server.
std::string updater_settings();

} // namespace desktop::context
