// HTTP header fields: a name, a value and whether the value is a secret, with the checks that
// keep a header from breaking the request it travels in.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace base::http {

struct Header {
  std::string name;
  std::string value;
  // A secret such as a bearer token: never written to a log, and dropped when a redirect
  // leads to another origin.
  bool sensitive = false;

  Header() = default;
  Header(std::string name, std::string value, bool sensitive = false)
      : name(std::move(name)), value(std::move(value)), sensitive(sensitive) {}
  friend bool operator==(const Header&, const Header&) = default;
};

using Headers = std::vector<Header>;

// A name is one token: letters, digits and !#$%&'*+-.^_`|~, at least one.
bool is_valid_header_name(std::string_view name);
// A value holds no control character but the tab: every byte is 9, 32 to 126, or 128 to 255.
// A line break in a value would end the header and start another one.
bool is_valid_header_value(std::string_view value);

// Header names compare without regard to ASCII letter case.
bool header_name_equals(std::string_view a, std::string_view b);

// The value of the first header with this name, if any.
std::optional<std::string_view> find_header(const Headers& headers, std::string_view name);

// "name: value" per header, one a line, with the values of sensitive headers shown as
// "<redacted>": the form for diagnostics.
std::string describe_headers(const Headers& headers);

} // namespace base::http
