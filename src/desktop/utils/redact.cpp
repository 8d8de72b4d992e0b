#include "desktop/utils/redact.hpp"

#include "base/log/panic.hpp"
#include "base/text/utf8.hpp"
#include "platform/home.hpp"

#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>

#include <array>
#include <fmt/core.h>

namespace desktop::utils {
namespace {

struct Rule {
  std::string_view pattern;
  std::string_view replacement;
};

// The secret-key rule is kept in verbose form; its comment documents the JSON case.
constexpr std::string_view kSecretKeyPattern =
    "(?ix)\n"
    "        (\n"
    "          [A-Za-z0-9_.\\-]*\n"
    "          (?: token | secret | password | passwd | credential\n"
    "            | api[_-]?key | access[_-]?key | private[_-]?key\n"
    "            | secret[_-]?key | signing[_-]?key | license[_-]?key )\n"
    "          [A-Za-z0-9_.\\-]*\n"
    "          # optional closing quote, for the JSON form `\"apiKey\": \"\xE2\x80\xA6\"`\n"
    "          [\"']? \\s* [:=] \\s* [\"']?\n"
    "        )\n"
    "        [^\\s\"',;}]+\n"
    "        ";

// Applied in this order, each on the result of the one before.
constexpr std::array<Rule, 6> kRules = {{
    // The user-name segment of a Users or home folder path.
    {R"re((?i)([/\\](?:Users|home)[/\\])([^/\\\s]+))re", "${1}<USER>"},
    {R"re([A-Za-z0-9._%+\-]+@[A-Za-z0-9.\-]+\.[A-Za-z]{2,})re", "<EMAIL>"},
    // JWT-like tokens.
    {R"re(\beyJ[A-Za-z0-9_\-]{4,}\.[A-Za-z0-9_\-]{4,}(?:\.[A-Za-z0-9_\-]+)?)re", "<REDACTED>"},
    {R"re((?i)([?&](?:code|state|sig|signature|access_token|refresh_token|X-Amz-Signature|X-Amz-Credential|X-Amz-Security-Token)=)[^&\s]+)re",
     "${1}<REDACTED>"},
    {R"re((?i)((?:bearer|basic)\s+)[^\s"',;}]+)re", "${1}<REDACTED>"},
    {kSecretKeyPattern, "${1}<REDACTED>"},
}};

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

  // Replaces every non-overlapping match of rule `i`, leftmost first.
  std::string apply(std::size_t i, const std::string& text) const {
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
    base::panic(fmt::format("redaction pattern {} failed to apply", i + 1));
  }

private:
  std::array<pcre2_code*, kRules.size()> codes_{};
};

const CompiledRules& rules() {
  static const CompiledRules compiled;
  return compiled;
}

void replace_all(std::string& text, std::string_view from, std::string_view to) {
  std::string out;
  std::size_t start = 0;
  for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, start)) {
    out.append(text, start, at - start).append(to);
    start = at + from.size();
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
  if (!home.empty())
    replace_all(out, home, "<HOME>");
  const auto& compiled = rules();
  for (std::size_t i = 0; i < kRules.size(); ++i)
    out = compiled.apply(i, out);
  return out;
}

const std::string& redaction_home_text() {
  static const std::string home = [] {
    auto dir = platform::home_dir();
    return dir ? base::text::path_to_utf8_lossy(*dir) : std::string();
  }();
  return home;
}

} // namespace desktop::utils
