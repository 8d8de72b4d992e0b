// The value of a well-formed TOML integer literal read past 64 bits: the scan asks whether a
// literal fits the parser, the error texts and the unsigned reading want its magnitude.
#pragma once

#include <optional>
#include <string_view>

namespace base::toml {

using u128 = unsigned __int128;

// The magnitude of `literal` (decimal with an optional sign, or 0x/0o/0b; underscores
// allowed), or none beyond 128 bits. `negative` tells whether it carried a minus sign.
std::optional<u128> integer_magnitude(std::string_view literal, bool& negative);

// Whether the literal fits signed 64 bits, as the parser needs it to.
bool fits_i64(std::string_view literal);

} // namespace base::toml
