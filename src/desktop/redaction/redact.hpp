// Scrubbing of personal and secret material (home folder, user names in profile paths,
// e-mail addresses, tokens, credentials, secret-named values) from text that others may read:
// log records, log excerpts in error reports, the header of a Houdini launch log.
#pragma once

#include <string>
#include <string_view>

namespace desktop::redaction {

// Replaces every exact occurrence of `home` that ends at a path separator or at the end of
// the text with "<HOME>" (never a root folder such as "/"), then applies the six patterns in
// order. Never fails and takes time linear in the text: a run of non-blank characters so long
// that a pattern would exceed the matcher's limits is replaced whole by "<REDACTED>". Safe on
// any number of threads at once.
std::string redact(std::string_view text, std::string_view home);

// The user's home folder as text, worked out once per run; empty when it cannot be found.
const std::string& redaction_home_text();

} // namespace desktop::redaction
