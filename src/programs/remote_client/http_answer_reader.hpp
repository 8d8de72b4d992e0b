// An HTTP/1.1 answer read as its bytes arrive from a connection: the status line, the few
// headers a client of the remote-control API looks at, and the body framed by its length, in
// chunks, or by the end of the connection; whether the connection may carry another request.
#pragma once

#include <cstddef>
#include <cstdint>
#include <expected>
#include <string>
#include <string_view>

namespace programs::remote_client {

struct HttpAnswer {
  int status = 0;
  // The first Content-Type header's value; empty when there is none.
  std::string content_type;
  std::string body;
  // The connection may carry another request once this answer is read.
  bool reusable = false;
};

// Why the bytes are no answer.
struct AnswerFault {
  enum class Kind {
    // The first bytes are no HTTP/1.x status line: the peer speaks something else.
    NotHttp,
    // The head or the chunk framing breaks the protocol.
    Malformed,
    // The connection ended before the answer was whole.
    CutShort,
  };
  Kind kind = Kind::Malformed;
  std::string detail;
};

class HttpAnswerReader {
public:
  // The most bytes the head of an answer may take, status line and headers together.
  static constexpr std::size_t kMaxHeadBytes = 64 * 1024;

  // Takes the next bytes of the connection: true once the answer is whole.
  std::expected<bool, AnswerFault> take(std::string_view bytes);
  // The peer ended the connection: fine for an answer whose body runs to that end, or that is
  // already whole.
  std::expected<void, AnswerFault> end();

  // Whether any byte has come at all.
  bool received_any() const { return received_any_; }
  HttpAnswer& answer() { return answer_; }

private:
  enum class State { Head, Length, UntilEnd, ChunkSize, ChunkData, ChunkEnd, Trailers, Done };

  std::expected<bool, AnswerFault> advance();
  std::expected<void, AnswerFault> read_head(std::string_view head);
  // Body bytes of a framed-by-length or until-end answer.
  bool take_body(std::string_view bytes);
  std::expected<bool, AnswerFault> next_chunk_line(std::string_view& line);

  State state_ = State::Head;
  bool received_any_ = false;
  // Bytes not yet parsed (of the head, or of chunk framing), from `parsed_` on; in the head,
  // `parsed_` is how far the search for its end has come.
  std::string pending_;
  std::size_t parsed_ = 0;
  // Of the body (by length) or of the chunk being read.
  std::uint64_t left_ = 0;
  HttpAnswer answer_;
};

} // namespace programs::remote_client
