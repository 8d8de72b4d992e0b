#include "base/toml/toml_file_read.hpp"

namespace base::toml {

TomlFileError toml_file_parse_error(const ReadError& error, std::string_view text,
                                    const std::filesystem::path& path) {
  return TomlFileError{.kind = TomlFileError::Kind::Parse,
                       .path = path,
                       .toml_error = render_read_error(error, text)};
}

} // namespace base::toml
