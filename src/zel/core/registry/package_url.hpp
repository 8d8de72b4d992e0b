// How a package name takes its place in a registry URL path.
#pragma once

#include <string>
#include <string_view>

namespace zel::core {

// Split at the first "/", each part percent-encoded, joined with one "/"; a name without "/"
// is encoded whole. A second "/" therefore becomes %2F: a/b/c is sent as a/b%2Fc.
std::string encode_package_name_for_url(std::string_view name);

} // namespace zel::core
