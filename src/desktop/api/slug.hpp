// Slugs: the lower-case, hyphen-separated form of a name that package paths and folder names
// are made of.
#pragma once

#include <string>
#include <string_view>

namespace desktop::api {

// ASCII letters lower-cased, digits kept, every other character (any byte of a non-ASCII
// character included) a "-"; then runs of "-" collapsed and leading and trailing ones dropped.
// May be empty.
std::string slugify(std::string_view text);

// slugify(text), or `fallback` unchanged when that is empty.
std::string slug_or_default(std::string_view text, std::string_view fallback);

} // namespace desktop::api
