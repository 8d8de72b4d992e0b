#include "zel/core/registry/package_url.hpp"

#include "base/http/url_encode.hpp"

namespace zel::core {

std::string encode_package_name_for_url(std::string_view name) {
  const auto slash = name.find('/');
  if (slash == std::string_view::npos)
    return base::http::percent_encode(name);
  return base::http::percent_encode(name.substr(0, slash)) + "/" +
         base::http::percent_encode(name.substr(slash + 1));
}

} // namespace zel::core
