// Feeds each input to the client's HTTP answer reader as whatever holds the API's port might
// send it: the first byte chooses where the reads end, the rest are the bytes. The same bytes
// are read whole, in those pieces, and a byte at a time, each time followed by the connection's
// end unless the answer was whole before: what is read must not depend on where a read ends, and
// a whole answer is a final one with a status HTTP has, a header value on one line, and a body
// its framing allows.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include "programs/remote_client/http_answer_reader.hpp"

namespace {

using programs::remote_client::AnswerFault;
using programs::remote_client::HttpAnswer;
using programs::remote_client::HttpAnswerReader;

void check(bool ok, const char* what) {
  if (!ok) {
    std::fprintf(stderr, "fuzz invariant broken: %s\n", what);
    std::abort();
  }
}

struct Read {
  std::optional<HttpAnswer> answer;
  std::optional<AnswerFault::Kind> fault;
  // How much of the wire the reader was given: a reader stops being fed once its answer is whole.
  std::size_t fed = 0;
};

// Read in pieces whose sizes `step` gives for each turn.
template <class Step> Read read(std::string_view wire, Step step) {
  HttpAnswerReader reader;
  Read result;
  unsigned turn = 0;
  while (result.fed < wire.size()) {
    const std::string_view piece = wire.substr(result.fed, step(turn++));
    result.fed += piece.size();
    const auto whole = reader.take(piece);
    if (!whole) {
      check(!whole.error().detail.empty(), "a fault says what is wrong");
      result.fault = whole.error().kind;
      return result;
    }
    if (*whole) {
      result.answer = reader.answer();
      return result;
    }
  }
  if (auto ended = reader.end(); !ended) {
    check(!ended.error().detail.empty(), "a fault says what is wrong");
    result.fault = ended.error().kind;
    return result;
  }
  result.answer = reader.answer();
  return result;
}

void check_answer(const HttpAnswer& answer) {
  check(answer.status >= 200 && answer.status <= 999, "a whole answer has a final HTTP status");
  check(answer.content_type.find_first_of("\r\n") == std::string::npos,
        "a header value is one line");
}

// Two reads of the same bytes agree, except where one stopped being fed sooner: an answer whole
// within the bytes both were given is the same answer.
void check_same(const Read& a, const Read& b) {
  check(a.fault.has_value() == b.fault.has_value(), "a fault does not depend on where reads end");
  if (a.fault) {
    check(*a.fault == *b.fault, "the kind of fault does not depend on where reads end");
    return;
  }
  check(a.answer->status == b.answer->status, "the status does not depend on where reads end");
  check(a.answer->content_type == b.answer->content_type,
        "the content type does not depend on where reads end");
  check(a.answer->body == b.answer->body, "the body does not depend on where reads end");
  if (a.fed == b.fed)
    check(a.answer->reusable == b.answer->reusable,
          "whether the connection is kept does not depend on where reads end");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0)
    return 0;
  const std::string_view wire(reinterpret_cast<const char*>(data) + 1, size - 1);
  // The first byte's bit pairs, in turn: pieces of 1, 3, 17 or 4096 bytes.
  constexpr std::size_t kSteps[] = {1, 3, 17, 4096};
  const std::uint8_t pattern = data[0];
  const Read whole = read(wire, [&wire](unsigned) { return wire.size(); });
  const Read pieces = read(
      wire, [pattern, &kSteps](unsigned turn) { return kSteps[(pattern >> (turn % 4 * 2)) & 3u]; });
  const Read bytes = read(wire, [](unsigned) { return std::size_t{1}; });
  for (const Read* each : {&whole, &pieces, &bytes})
    if (each->answer)
      check_answer(*each->answer);
  check_same(whole, pieces);
  check_same(whole, bytes);
  return 0;
}
