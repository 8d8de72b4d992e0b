#include "base/http/header.hpp"
#include "base/http/origin.hpp"
#include "base/http/url_encode.hpp"

#include <gtest/gtest.h>

namespace http_parts_test {

using namespace base::http;

TEST(PercentEncode, FollowsTheFormUrlencodedByteSerialiser) {
  const std::pair<std::string_view, std::string_view> cases[] = {
      {"tool kit", "tool+kit"},
      {"1.0.0+b1", "1.0.0%2Bb1"},
      {"a/b", "a%2Fb"},
      {"AZaz09*-._", "AZaz09*-._"},
      {"~!'()", "%7E%21%27%28%29"},
      {"é", "%C3%A9"},
      {std::string_view("\0\x7f\xff", 3), "%00%7F%FF"},
      {"", ""},
  };
  for (const auto& [text, encoded] : cases)
    EXPECT_EQ(percent_encode(text), encoded) << text;
}

TEST(HttpHeader, ValuesMayHoldTabsAndHighBytesButNoOtherControl) {
  EXPECT_TRUE(is_valid_header_value("Bearer \tabc\x80\xff"));
  EXPECT_TRUE(is_valid_header_value(""));
  for (int byte : {0, 8, 10, 13, 31, 127})
    EXPECT_FALSE(is_valid_header_value(std::string("a") + static_cast<char>(byte))) << byte;
  EXPECT_TRUE(is_valid_header_name("X-Custom_1.a"));
  for (std::string_view name : {"", "a b", "a:b", "a\r", "é"})
    EXPECT_FALSE(is_valid_header_name(name)) << name;
  const Headers headers = {{"Authorization", "Bearer t", true}, {"Accept", "*/*"}};
  EXPECT_EQ(find_header(headers, "ACCEPT"), "*/*");
  EXPECT_EQ(describe_headers(headers), "Authorization: <redacted>\nAccept: */*\n");
}

TEST(HttpOrigin, NamesSchemeHostAndPortWithDefaults) {
  const std::pair<std::string_view, std::optional<Origin>> cases[] = {
      {"https://API.Example.com/v1/registry", Origin{"https", "api.example.com", 443}},
      {"HTTP://example.com:8080", Origin{"http", "example.com", 8080}},
      {"http://127.0.0.1:5000/x?y", Origin{"http", "127.0.0.1", 5000}},
      {"http://[::1]:9/", Origin{"http", "::1", 9}},
      {"https://user:pw@host.example/", Origin{"https", "host.example", 443}},
      {"https://a.example@b.example/", Origin{"https", "b.example", 443}},
      {"ftp://example.com/", std::nullopt},
      {"file:///etc/passwd", std::nullopt},
      {"example.com/x", std::nullopt},
      {"http://", std::nullopt},
      {"http://host:99999/", std::nullopt},
  };
  for (const auto& [url, origin] : cases)
    EXPECT_EQ(origin_of(url), origin) << url;
}

TEST(HttpOrigin, LoopbackHosts) {
  for (std::string_view host : {"localhost", "LocalHost", "127.0.0.1", "127.1.2.3", "::1"})
    EXPECT_TRUE(is_loopback_host(host)) << host;
  for (std::string_view host : {"127.0.0.1.example.com", "localhost.example", "128.0.0.1",
                                "127.0.0", "10.0.0.1", "127.0.0.256", "api.example.com", ""})
    EXPECT_FALSE(is_loopback_host(host)) << host;
}

} // namespace http_parts_test
