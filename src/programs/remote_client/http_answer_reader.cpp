#include "programs/remote_client/http_answer_reader.hpp"

#include "base/text/trim.hpp"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <optional>

namespace programs::remote_client {
namespace {

constexpr std::string_view kHttp = "HTTP/";
// A chunk's size line or a trailer line longer than this is no framing the API sends.
constexpr std::size_t kMaxFramingLine = 4096;

std::unexpected<AnswerFault> fault(AnswerFault::Kind kind, std::string detail) {
  return std::unexpected(AnswerFault{kind, std::move(detail)});
}

std::unexpected<AnswerFault> bad_chunk() {
  return fault(AnswerFault::Kind::Malformed, "a chunk of the answer is framed wrongly");
}

bool equals_lower(std::string_view text, std::string_view lower) {
  return std::ranges::equal(
      text, lower, [](char a, char b) { return std::tolower(static_cast<unsigned char>(a)) == b; });
}

// Whether a comma-separated header value lists `token` (in lower case).
bool lists_token(std::string_view value, std::string_view token) {
  while (!value.empty()) {
    const std::size_t comma = value.find(',');
    if (equals_lower(base::text::trim_whitespace(value.substr(0, comma)), token))
      return true;
    value = comma == std::string_view::npos ? std::string_view() : value.substr(comma + 1);
  }
  return false;
}

// The last comma-separated element of a header value, trimmed.
std::string_view last_token(std::string_view value) {
  const std::size_t comma = value.rfind(',');
  return base::text::trim_whitespace(comma == std::string_view::npos ? value
                                                                     : value.substr(comma + 1));
}

// Cuts the next line (its end "\n" or "\r\n" taken off) from the front of `text`.
std::string_view cut_line(std::string_view& text) {
  const std::size_t end = text.find('\n');
  std::string_view line = text.substr(0, end);
  text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
  if (line.ends_with('\r'))
    line.remove_suffix(1);
  return line;
}

} // namespace

std::expected<bool, AnswerFault> HttpAnswerReader::take(std::string_view bytes) {
  received_any_ = received_any_ || !bytes.empty();
  if (state_ == State::Length || state_ == State::UntilEnd)
    return take_body(bytes);
  if (state_ == State::Done) {
    // Bytes nobody asked for after the answer: the connection is out of step.
    answer_.reusable = answer_.reusable && bytes.empty();
    return true;
  }
  pending_.append(bytes);
  return advance();
}

std::expected<void, AnswerFault> HttpAnswerReader::end() {
  switch (state_) {
  case State::Done: return {};
  case State::UntilEnd:
    state_ = State::Done;
    answer_.reusable = false;
    return {};
  case State::Head:
    if (!received_any_)
      return fault(AnswerFault::Kind::CutShort, "the connection closed before an answer came");
    [[fallthrough]];
  default:
    return fault(AnswerFault::Kind::CutShort, "the connection closed before the whole answer came");
  }
}

bool HttpAnswerReader::take_body(std::string_view bytes) {
  if (state_ == State::UntilEnd) {
    answer_.body.append(bytes);
    return false;
  }
  const std::size_t wanted = static_cast<std::size_t>(std::min<std::uint64_t>(left_, bytes.size()));
  answer_.body.append(bytes.substr(0, wanted));
  left_ -= wanted;
  if (left_ > 0)
    return false;
  state_ = State::Done;
  answer_.reusable = answer_.reusable && wanted == bytes.size();
  return true;
}

std::expected<bool, AnswerFault> HttpAnswerReader::next_chunk_line(std::string_view& line) {
  const std::size_t end = pending_.find('\n', parsed_);
  if (end == std::string::npos) {
    if (pending_.size() - parsed_ > kMaxFramingLine)
      return bad_chunk();
    return false;
  }
  // Bounded whether or not its end came in the same read.
  if (end - parsed_ > kMaxFramingLine)
    return bad_chunk();
  line = std::string_view(pending_).substr(parsed_, end - parsed_);
  if (line.ends_with('\r'))
    line.remove_suffix(1);
  parsed_ = end + 1;
  return true;
}

std::expected<bool, AnswerFault> HttpAnswerReader::advance() {
  for (;;) {
    // The states of chunk framing that read a line start with it.
    std::string_view line;
    if (state_ == State::ChunkSize || state_ == State::ChunkEnd || state_ == State::Trailers) {
      auto got = next_chunk_line(line);
      if (!got || !*got)
        return got;
    }
    switch (state_) {
    case State::Head: {
      const std::string_view seen = pending_;
      // A peer that greets with another protocol's bytes is told at once, without waiting for
      // a head it will never send.
      if (!seen.starts_with(kHttp.substr(0, std::min(seen.size(), kHttp.size()))))
        return fault(AnswerFault::Kind::NotHttp, "the answer is not HTTP");
      // The search goes on where the last one stopped, short of a line end it may have cut.
      const std::size_t from = parsed_ < 2 ? 0 : parsed_ - 2;
      std::size_t end = seen.find("\n\r\n", from);
      std::size_t body = end == std::string_view::npos ? end : end + 3;
      if (const std::size_t bare = seen.find("\n\n", from); bare < end) {
        end = bare;
        body = bare + 2;
      }
      // Bounded whether or not its end came in the same read.
      if (end == std::string_view::npos ? seen.size() > kMaxHeadBytes : end > kMaxHeadBytes)
        return fault(AnswerFault::Kind::Malformed, "the answer's head is too large");
      if (end == std::string_view::npos) {
        parsed_ = seen.size();
        return false;
      }
      if (auto read = read_head(seen.substr(0, end)); !read)
        return std::unexpected(std::move(read.error()));
      std::string rest = pending_.substr(body);
      pending_.clear();
      parsed_ = 0;
      if (state_ == State::Length || state_ == State::UntilEnd || state_ == State::Done) {
        if (state_ == State::Done)
          return take(rest);
        answer_.body.reserve(static_cast<std::size_t>(std::min<std::uint64_t>(left_, 1 << 20)));
        return take_body(rest);
      }
      pending_ = std::move(rest);
      break;
    }
    case State::ChunkSize: {
      line = line.substr(0, line.find(';'));
      line = base::text::trim_whitespace(line);
      std::uint64_t size = 0;
      const auto [end, error] = std::from_chars(line.data(), line.data() + line.size(), size, 16);
      if (line.empty() || error != std::errc() || end != line.data() + line.size())
        return bad_chunk();
      left_ = size;
      state_ = size == 0 ? State::Trailers : State::ChunkData;
      break;
    }
    case State::ChunkData: {
      const std::size_t have = pending_.size() - parsed_;
      const std::size_t wanted = static_cast<std::size_t>(std::min<std::uint64_t>(left_, have));
      answer_.body.append(pending_, parsed_, wanted);
      parsed_ += wanted;
      left_ -= wanted;
      if (left_ > 0) {
        pending_.clear();
        parsed_ = 0;
        return false;
      }
      state_ = State::ChunkEnd;
      break;
    }
    case State::ChunkEnd: {
      if (!line.empty())
        return bad_chunk();
      pending_.erase(0, parsed_);
      parsed_ = 0;
      state_ = State::ChunkSize;
      break;
    }
    case State::Trailers: {
      if (line.empty()) {
        answer_.reusable = answer_.reusable && parsed_ == pending_.size();
        pending_.clear();
        parsed_ = 0;
        state_ = State::Done;
      }
      break;
    }
    case State::Length:
    case State::UntilEnd:
    case State::Done: return state_ == State::Done;
    }
  }
}

std::expected<void, AnswerFault> HttpAnswerReader::read_head(std::string_view head) {
  const std::string_view status_line = cut_line(head);
  // "HTTP/1.1 200 OK": the version, a space, three digits (HTTP's statuses start at 100), then
  // the end or a space.
  const bool one_point_x =
      status_line.starts_with("HTTP/1.1 ") || status_line.starts_with("HTTP/1.0 ");
  const std::string_view code = status_line.substr(std::min<std::size_t>(9, status_line.size()), 3);
  if (!one_point_x || code.size() != 3 ||
      !std::ranges::all_of(code, [](unsigned char c) { return std::isdigit(c) != 0; }) ||
      code[0] == '0' || (status_line.size() > 12 && status_line[12] != ' '))
    return fault(AnswerFault::Kind::NotHttp, "the answer is not HTTP/1.x");
  answer_ = HttpAnswer{};
  answer_.status = (code[0] - '0') * 100 + (code[1] - '0') * 10 + (code[2] - '0');
  const bool http10 = status_line[7] == '0';

  std::optional<std::uint64_t> length;
  bool chunked = false;
  bool other_coding = false;
  std::optional<bool> keep_alive;
  bool has_type = false;
  while (!head.empty()) {
    const std::string_view line = cut_line(head);
    const std::size_t colon = line.find(':');
    // A carriage return ends a line only before its line feed: anywhere else it would stand in
    // a header's value.
    if (colon == std::string_view::npos || colon == 0 || line.front() == ' ' ||
        line.front() == '\t' || line.find('\r') != std::string_view::npos)
      return fault(AnswerFault::Kind::Malformed, "a header line of the answer is malformed");
    const std::string_view name = line.substr(0, colon);
    const std::string_view value = base::text::trim_whitespace(line.substr(colon + 1));
    if (equals_lower(name, "content-length")) {
      std::uint64_t given = 0;
      const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), given);
      if (value.empty() || error != std::errc() || end != value.data() + value.size() ||
          (length && *length != given))
        return fault(AnswerFault::Kind::Malformed, "the answer's length is malformed");
      length = given;
    } else if (equals_lower(name, "transfer-encoding")) {
      chunked = equals_lower(last_token(value), "chunked");
      other_coding = !chunked;
    } else if (equals_lower(name, "connection")) {
      if (lists_token(value, "close"))
        keep_alive = false;
      else if (lists_token(value, "keep-alive") && !keep_alive.has_value())
        keep_alive = true;
    } else if (!has_type && equals_lower(name, "content-type")) {
      answer_.content_type = std::string(value);
      has_type = true;
    }
  }
  answer_.reusable = keep_alive.value_or(!http10);

  if (answer_.status == 101)
    return fault(AnswerFault::Kind::Malformed, "the answer switches protocols unasked");
  if (answer_.status >= 100 && answer_.status < 200) {
    // An interim answer; the real one follows.
    state_ = State::Head;
    return {};
  }
  if (answer_.status == 204 || answer_.status == 304) {
    state_ = State::Done;
  } else if (chunked) {
    state_ = State::ChunkSize;
  } else if (other_coding || !length) {
    state_ = State::UntilEnd;
    answer_.reusable = false;
  } else {
    left_ = *length;
    state_ = left_ == 0 ? State::Done : State::Length;
  }
  return {};
}

} // namespace programs::remote_client
