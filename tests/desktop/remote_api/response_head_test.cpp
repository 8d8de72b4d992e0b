// The hand-written response head gives the bytes Beast's own serializer gives for the same
// answer, and never frames a body after a status that cannot carry one.
#include <gtest/gtest.h>

#include <sstream>

#include <boost/beast/http.hpp>

#include "desktop/remote_api/response_head.hpp"

namespace desktop::remote_api {
namespace {

namespace http = boost::beast::http;

std::string beast_bytes(unsigned version, unsigned status, std::string_view content_type, bool keep,
                        const std::string& body) {
  http::response<http::string_body> response(static_cast<http::status>(status), version);
  if (!content_type.empty())
    response.set(http::field::content_type, content_type);
  response.body() = body;
  response.keep_alive(keep);
  response.prepare_payload();
  std::ostringstream out;
  out << response;
  return out.str();
}

TEST(ResponseHead, MatchesBeastSerializer) {
  struct Case {
    unsigned version;
    unsigned status;
    std::string_view content_type;
    bool keep;
    std::string body;
  };
  const Case cases[] = {
      {11, 200, "application/json", true, "true"},
      {11, 200, "application/json", false, "{\"ok\":true}"},
      {10, 200, "application/json", true, "true"},
      {10, 401, "application/json", false, "{\"error\":{}}"},
      {11, 404, "", true, ""},
      {11, 405, "", false, ""},
      {11, 415, "text/plain; charset=utf-8", true, "Expected request"},
      {11, 422, "text/plain; charset=utf-8", true, "bad"},
      {11, 599, "application/json", true, "{}"}, // no standard reason
      {11, 204, "", true, ""},
  };
  for (const Case& c : cases) {
    std::string head = "left over from the last answer";
    const std::size_t sent =
        write_response_head(head, c.version, c.status, c.content_type, c.keep, c.body.size());
    EXPECT_EQ(head + c.body.substr(0, sent),
              beast_bytes(c.version, c.status, c.content_type, c.keep, c.body))
        << c.status << " keep " << c.keep << " version " << c.version;
  }
}

TEST(ResponseHead, StatusesWithoutBodySendNone) {
  for (const unsigned status : {100u, 101u, 204u, 304u}) {
    std::string head;
    EXPECT_EQ(write_response_head(head, 11, status, "application/json", true, 42), 0u) << status;
    EXPECT_TRUE(head.ends_with("Content-Length: 0\r\n\r\n")) << head;
  }
}

} // namespace
} // namespace desktop::remote_api
