#include "zel/core/registry/package_url.hpp"

#include "base/http/url_encode.hpp"

namespace zel::core {

std::string encode_path_segment(std::string_view text) {
  std::string encoded = base::http::percent_encode(text);
  if (encoded == "." || encoded == "..") {
    std::string dots;
    for (std::size_t i = 0; i < encoded.size(); ++i)
      dots += "%2E";
    return dots;
  }
  return encoded;
}

std::string encode_package_name_for_url(std::string_view name) {
  const auto slash = name.find('/');
  if (slash == std::string_view::npos)
    return encode_path_segment(name);
  return encode_path_segment(name.substr(0, slash)) + "/" +
         encode_path_segment(name.substr(slash + 1));
}

} // namespace zel::core
