// Feeds each input to the JSON pull reader through several record shapes (unknown keys
// skipped, unions read twice, any value kept) and checks that whatever reads also writes and
// reads back to the same text.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "base/codec/json.hpp"
#include "base/codec/test_records.hpp"
#include "base/codec/value.hpp"

namespace {

void check(bool ok, const char* what) {
  if (!ok) {
    std::fprintf(stderr, "fuzz invariant broken: %s\n", what);
    std::abort();
  }
}

template <class T> void round_trip(const std::string& input) {
  auto first = base::codec::read_json<T>(input);
  if (!first) {
    check(!first.error().text.empty(), "an error has a message");
    return;
  }
  std::string text = base::codec::write_compact(*first);
  auto again = base::codec::read_json<T>(text);
  check(again.has_value(), "written text reads back");
  check(base::codec::write_compact(*again) == text, "written text is stable");
  auto pretty = base::codec::read_json<T>(base::codec::write_pretty(*first));
  check(pretty.has_value(), "pretty text reads back");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string input(reinterpret_cast<const char*>(data), size);
  round_trip<nlohmann::json>(input);
  round_trip<codec_test::Blocker>(input);
  round_trip<codec_test::Nums>(input);
  round_trip<codec_test::Holder>(input);
  round_trip<std::vector<codec_test::Un>>(input);
  round_trip<std::vector<codec_test::Src>>(input);
  auto value = base::codec::read_json<nlohmann::json>(input);
  if (value) {
    (void)base::codec::read_value<codec_test::Nums>(*value);
    (void)base::codec::read_value<codec_test::Holder>(*value);
    check(base::codec::read_json<nlohmann::json>(base::codec::dump_compact(*value)).has_value(),
          "a value's compact text reads back");
  }
  return 0;
}
