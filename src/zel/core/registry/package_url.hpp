// How a package name and a version take their place in a registry URL path.
#pragma once

#include <string>
#include <string_view>

namespace zel::core {

// One path segment: percent-encoded, and a segment that would read as "." or ".." has its dots
// encoded too, so that neither the client nor a server removes it along with the segment
// before it: a name like ../../x never leaves the registry's base path.
std::string encode_path_segment(std::string_view text);

// Split at the first "/", each part encoded as a segment, joined with one "/"; a name without
// "/" is encoded whole. A second "/" therefore becomes %2F: a/b/c is sent as a/b%2Fc.
std::string encode_package_name_for_url(std::string_view name);

} // namespace zel::core
