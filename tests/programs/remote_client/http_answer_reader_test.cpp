#include "programs/remote_client/http_answer_reader.hpp"

#include <gtest/gtest.h>

#include <optional>

namespace programs::remote_client {
namespace {

struct Read {
  std::optional<HttpAnswer> answer;
  std::optional<AnswerFault::Kind> fault;
};

// The wire fed in pieces of `step` bytes, then (unless the answer was whole before) its end.
Read read(std::string_view wire, std::size_t step, bool closes) {
  HttpAnswerReader reader;
  for (std::size_t at = 0; at < wire.size(); at += step) {
    const auto whole = reader.take(wire.substr(at, step));
    if (!whole)
      return {std::nullopt, whole.error().kind};
    if (*whole && at + step >= wire.size())
      return {reader.answer(), std::nullopt};
  }
  if (!closes)
    return {};
  if (auto ended = reader.end(); !ended)
    return {std::nullopt, ended.error().kind};
  return {reader.answer(), std::nullopt};
}

// Each answer read whole and a byte at a time: framing must not depend on where a read ends.
TEST(HttpAnswerReaderTest, FramesAnswersByLengthChunksOrTheirEnd) {
  struct Case {
    std::string name;
    std::string wire;
    bool closes;
    int status;
    std::string content_type;
    std::string body;
    bool reusable;
  } cases[] = {
      {"length",
       "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: 4\r\n\r\n[1,2]", false,
       200, "application/json", "[1,2", false},
      {"length, nothing after", "HTTP/1.1 200 OK\r\ncontent-length: 2\r\n\r\n[]", false, 200, "",
       "[]", true},
      {"chunked with an extension and a trailer",
       "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n3;x=y\r\nabc\r\nA\r\n0123456789\r\n"
       "0\r\nX-Trailer: 1\r\n\r\n",
       false, 200, "", "abc0123456789", true},
      {"chunked over a length",
       "HTTP/1.1 200 OK\r\nContent-Length: 99\r\nTransfer-Encoding: "
       "gzip, chunked\r\n\r\n1\r\nx\r\n0\r\n\r\n",
       false, 200, "", "x", true},
      {"told to close",
       "HTTP/1.1 503 Service Unavailable\r\nConnection: close\r\nContent-Length: 0\r\n\r\n", false,
       503, "", "", false},
      {"an interim answer first",
       "HTTP/1.1 100 Continue\r\n\r\nHTTP/1.1 401 Unauthorized\r\n"
       "Content-Length: 1\r\n\r\n!",
       false, 401, "", "!", true},
      {"bare line ends", "HTTP/1.1 204 No Content\nX: y\n\n", false, 204, "", "", true},
      {"1.0 to the end", "HTTP/1.0 200 OK\r\nContent-Type: text/html\r\n\r\n<html>", true, 200,
       "text/html", "<html>", false},
  };
  for (const Case& c : cases) {
    for (const std::size_t step : {c.wire.size(), std::size_t{1}}) {
      SCOPED_TRACE(c.name + (step == 1 ? ", a byte at a time" : ""));
      const Read got = read(c.wire, step, c.closes);
      ASSERT_TRUE(got.answer) << (got.fault ? static_cast<int>(*got.fault) : -1);
      EXPECT_EQ(got.answer->status, c.status);
      EXPECT_EQ(got.answer->content_type, c.content_type);
      EXPECT_EQ(got.answer->body, c.body);
      EXPECT_EQ(got.answer->reusable, c.reusable);
    }
  }
}

TEST(HttpAnswerReaderTest, TellsAPeerOfAnotherProtocolFromABrokenOrCutAnswer) {
  using Kind = AnswerFault::Kind;
  struct Case {
    std::string name;
    std::string wire;
    Kind fault;
  } cases[] = {
      {"another protocol's greeting", "SSH-2.0-OpenSSH_9.2\r\n", Kind::NotHttp},
      {"another version", "HTTP/2 200\r\n\r\n", Kind::NotHttp},
      {"no status", "HTTP/1.1 OK\r\n\r\n", Kind::NotHttp},
      {"nothing at all", "", Kind::CutShort},
      {"a head cut short", "HTTP/1.1 200 OK\r\nContent-Le", Kind::CutShort},
      {"a body cut short", "HTTP/1.1 200 OK\r\nContent-Length: 10\r\n\r\nabc", Kind::CutShort},
      {"chunks cut short", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n5\r\nab",
       Kind::CutShort},
      {"no last chunk", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n1\r\na\r\n",
       Kind::CutShort},
      {"a header without a colon", "HTTP/1.1 200 OK\r\nbroken\r\n\r\n", Kind::Malformed},
      {"two lengths", "HTTP/1.1 200 OK\r\nContent-Length: 1\r\nContent-Length: 2\r\n\r\nab",
       Kind::Malformed},
      {"a length that is no number", "HTTP/1.1 200 OK\r\nContent-Length: -1\r\n\r\n",
       Kind::Malformed},
      {"a chunk size that is no number",
       "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\nzz\r\n", Kind::Malformed},
      {"a chunk longer than its size",
       "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n1\r\nab\r\n0\r\n\r\n",
       Kind::Malformed},
      {"an endless head", "HTTP/1.1 200 OK\r\nX: " + std::string(70'000, 'a'), Kind::Malformed},
      // The bounds hold however the bytes arrive, the line's end in the same read or not.
      {"a head past its bound",
       "HTTP/1.1 200 OK\r\nX: " + std::string(70'000, 'a') + "\r\nContent-Length: 0\r\n\r\n",
       Kind::Malformed},
      {"a chunk size line past its bound",
       "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n" + std::string(5000, '0') +
           "1\r\nx\r\n0\r\n\r\n",
       Kind::Malformed},
      {"a status HTTP does not have", "HTTP/1.1 000 Zero\r\nContent-Length: 0\r\n\r\n",
       Kind::NotHttp},
      {"a carriage return inside a header",
       "HTTP/1.1 200 OK\r\nContent-Type: text/plain\rX\r\nContent-Length: 0\r\n\r\n",
       Kind::Malformed},
  };
  for (const Case& c : cases) {
    for (const std::size_t step : {std::max<std::size_t>(c.wire.size(), 1), std::size_t{1}}) {
      SCOPED_TRACE(c.name + (step == 1 ? ", a byte at a time" : ""));
      const Read got = read(c.wire, step, /*closes=*/true);
      ASSERT_TRUE(got.fault);
      EXPECT_EQ(*got.fault, c.fault);
    }
  }
}

} // namespace
} // namespace programs::remote_client
