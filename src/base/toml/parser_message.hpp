// The TOML parser's error messages with the keys they name as the text writes them: the
// parser names a redefined key or table from a buffer that garbles quoted keys
// ('"acacme/x"' for "acme/x").
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace base::toml {

// `description` is the parser's message for an error at byte `at` of `text`.
std::string parse_error_message(std::string_view description, std::string_view text,
                                std::size_t at);

} // namespace base::toml
