// Shell-style glob patterns over '/'-separated relative names: "?", "*", "**" as a path
// component, "[...]" and "[!...]" sets, "{a,b}" alternatives (unless turned off) and
// backslash escapes. Matching
// works on bytes and takes time linear in the name, whatever the pattern holds.
#pragma once

#include <cstdint>
#include <expected>
#include <string>
#include <string_view>
#include <vector>

namespace zel::core {

struct GlobOptions {
  // "*", "?" and sets stop at '/'; only "**" crosses folders.
  bool literal_separator = false;
  // A "**" that is not a whole path component is an error; otherwise it reads as "*".
  bool strict_recursive = true;
  // "{a,b}" groups; without them braces and commas are plain characters, as in git's
  // ignore files.
  bool alternates = true;
};

class Glob {
public:
  // The error is "error parsing glob '{pattern}': {reason}".
  static std::expected<Glob, std::string> compile(std::string_view pattern,
                                                  GlobOptions options = {});

  // The whole name must match.
  bool matches(std::string_view name) const;

private:
  struct State {
    enum class Kind : std::uint8_t { Byte, AnyByte, AnyButSlash, Set, Split, Match };
    Kind kind = Kind::Match;
    std::uint8_t byte = 0;
    int out = -1;
    int out2 = -1;
    int set = -1; // index into sets_
  };
  struct ByteSet {
    std::uint64_t bits[4] = {0, 0, 0, 0};
    bool has(std::uint8_t b) const { return (bits[b >> 6] >> (b & 63)) & 1; }
    void add(std::uint8_t b) { bits[b >> 6] |= std::uint64_t{1} << (b & 63); }
  };
  friend class GlobCompiler;

  std::vector<State> states_;
  std::vector<ByteSet> sets_;
  int start_ = -1;
};

} // namespace zel::core
