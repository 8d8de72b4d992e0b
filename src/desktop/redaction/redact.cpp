#include "desktop/redaction/redact.hpp"

#include "base/log/panic.hpp"
#include "base/text/utf8.hpp"
#include "platform/home.hpp"

#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>

#include <array>
#include <fmt/core.h>

namespace desktop::redaction {
namespace {

struct Rule {
  std::string_view pattern;
  std::string_view replacement;
};

// Every record of the log passes through these rules, and a child's output can put anything
// into a record, so each rule is written to take time linear in the text: repeats are
// possessive where giving back characters could never let the rest match, and (*SKIP) moves
// the next attempt past a run that has already failed. Each form matches exactly what the
// plain form would (a shorter start inside the same run reaches the same end and fails too).

// The secret-key rule, in verbose form. Its key always begins where a run of key characters
// begins (a match starting inside the run would also match from the run's start, which is
// tried first), and the run must hold one of the secret words; the separator can only follow
// the run's last character, since none of its characters is a key character.
constexpr std::string_view kSecretKeyPattern =
    "(?ix)\n"
    "        (?<! [A-Za-z0-9_.\\-] )\n"
    "        (?= [A-Za-z0-9_.\\-]*?\n"
    "          (?: token | secret | password | passwd | credential\n"
    "            | api[_-]?key | access[_-]?key | private[_-]?key\n"
    "            | secret[_-]?key | signing[_-]?key | license[_-]?key ) )\n"
    "        (\n"
    "          [A-Za-z0-9_.\\-]*+\n"
    "          # optional closing quote, for the JSON form `\"apiKey\": \"\xE2\x80\xA6\"`\n"
    "          [\"']?+ \\s*+ [:=] \\s*+ [\"']?+\n"
    "        )\n"
    "        [^\\s\"',;}]+\n"
    "        ";

// Applied in this order, each on the result of the one before.
constexpr std::array<Rule, 6> kRules = {{
    // The user-name segment of a Users or home folder path.
    {R"re((?i)([/\\](?:Users|home)[/\\])([^/\\\s]+))re", "${1}<USER>"},
    // E-mail addresses. A local part that is not followed by a valid domain fails for every
    // start inside it as well.
    {R"re([A-Za-z0-9._%+\-]++(*SKIP)@[A-Za-z0-9.\-]+\.[A-Za-z]{2,})re", "<EMAIL>"},
    // JWT-like tokens.
    {R"re(\beyJ[A-Za-z0-9_\-]{4,}+(*SKIP)\.[A-Za-z0-9_\-]{4,}(?:\.[A-Za-z0-9_\-]+)?)re",
     "<REDACTED>"},
    {R"re((?i)([?&](?:code|state|sig|signature|access_token|refresh_token|X-Amz-Signature|X-Amz-Credential|X-Amz-Security-Token)=)[^&\s]+)re",
     "${1}<REDACTED>"},
    {R"re((?i)((?:bearer|basic)\s++)[^\s"',;}]+)re", "${1}<REDACTED>"},
    {kSecretKeyPattern, "${1}<REDACTED>"},
}};

// A run of non-blank characters at least this long is replaced whole when a rule meets the
// matcher's work limit; shorter runs keep every rule far below that limit.
constexpr std::size_t kLongRunBytes = 64 * 1024;
constexpr std::string_view kRedacted = "<REDACTED>";

class CompiledRules {
public:
  CompiledRules() {
    for (std::size_t i = 0; i < kRules.size(); ++i) {
      int error = 0;
      PCRE2_SIZE offset = 0;
      codes_[i] =
          pcre2_compile(reinterpret_cast<PCRE2_SPTR>(kRules[i].pattern.data()),
                        kRules[i].pattern.size(), PCRE2_UTF | PCRE2_UCP, &error, &offset, nullptr);
      if (codes_[i] == nullptr) {
        PCRE2_UCHAR text[256];
        pcre2_get_error_message(error, text, sizeof text);
        base::panic(fmt::format("redaction pattern {} does not compile at {}: {}", i + 1, offset,
                                reinterpret_cast<const char*>(text)));
      }
      // Without JIT support the interpreter is used; the results are the same.
      pcre2_jit_compile(codes_[i], PCRE2_JIT_COMPLETE);
    }
  }
  ~CompiledRules() {
    for (auto* code : codes_)
      pcre2_code_free(code);
  }
  CompiledRules(const CompiledRules&) = delete;
  CompiledRules& operator=(const CompiledRules&) = delete;

  // Replaces every non-overlapping match of rule `i`, leftmost first; none when the matcher
  // gave up at one of its limits (work, stack, memory).
  std::optional<std::string> apply(std::size_t i, const std::string& text) const {
    const auto replacement = kRules[i].replacement;
    std::string out(text.size() + 64, '\0');
    for (int attempt = 0; attempt < 2; ++attempt) {
      PCRE2_SIZE length = out.size();
      const int rc = pcre2_substitute(
          codes_[i], reinterpret_cast<PCRE2_SPTR>(text.data()), text.size(), 0,
          PCRE2_SUBSTITUTE_GLOBAL | PCRE2_SUBSTITUTE_OVERFLOW_LENGTH | PCRE2_NO_UTF_CHECK, nullptr,
          nullptr, reinterpret_cast<PCRE2_SPTR>(replacement.data()), replacement.size(),
          reinterpret_cast<PCRE2_UCHAR*>(out.data()), &length);
      if (rc >= 0) {
        out.resize(length);
        return out;
      }
      if (rc != PCRE2_ERROR_NOMEMORY)
        break;
      out.resize(length);
    }
    return std::nullopt;
  }

private:
  std::array<pcre2_code*, kRules.size()> codes_{};
};

const CompiledRules& rules() {
  static const CompiledRules compiled;
  return compiled;
}

bool is_blank(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

// Every run of non-blank characters of at least kLongRunBytes replaced by the marker.
std::string redact_long_runs(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  std::size_t i = 0;
  while (i < text.size()) {
    std::size_t end = i;
    bool blank = is_blank(text[i]);
    while (end < text.size() && is_blank(text[end]) == blank)
      ++end;
    if (!blank && end - i >= kLongRunBytes)
      out += kRedacted;
    else
      out.append(text, i, end - i);
    i = end;
  }
  return out;
}

// Where the home folder ends: at a path separator or at the end of the text, so that
// "/home/ann" does not take the front of "/home/annie".
bool ends_at_separator(std::string_view text, std::size_t end) {
  return end == text.size() || text[end] == '/' || text[end] == '\\';
}

void replace_home(std::string& text, std::string_view home) {
  while (!home.empty() && (home.back() == '/' || home.back() == '\\'))
    home.remove_suffix(1);
  // A root folder as home would turn every separator into the marker.
  if (home.empty())
    return;
  std::string out;
  std::size_t start = 0;
  for (std::size_t at = text.find(home); at != std::string::npos; at = text.find(home, at + 1)) {
    if (at < start || !ends_at_separator(text, at + home.size()))
      continue;
    out.append(text, start, at - start).append("<HOME>");
    start = at + home.size();
  }
  if (start == 0)
    return;
  out.append(text, start);
  text = std::move(out);
}

} // namespace

std::string redact(std::string_view text, std::string_view home) {
  // The patterns run in UTF mode; bytes that are not UTF-8 become U+FFFD first.
  std::string out = base::text::to_utf8_lossy(text);
  replace_home(out, home);
  const auto& compiled = rules();
  for (std::size_t i = 0; i < kRules.size(); ++i) {
    auto applied = compiled.apply(i, out);
    if (!applied) {
      // Only a run far longer than any real word makes a rule this costly: it goes whole.
      out = redact_long_runs(out);
      applied = compiled.apply(i, out);
    }
    // Nothing is left that could cost this much; should it still happen, nothing is shown.
    out = applied ? std::move(*applied) : std::string(kRedacted);
  }
  return out;
}

const std::string& redaction_home_text() {
  static const std::string home = [] {
    auto dir = platform::home_dir();
    return dir ? base::text::path_to_utf8_lossy(*dir) : std::string();
  }();
  return home;
}

} // namespace desktop::redaction

// The width configures pcre2.h for this file only, not for the files compiled after it.
#undef PCRE2_CODE_UNIT_WIDTH
