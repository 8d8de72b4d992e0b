#include "programs/remote_client/token.hpp"

#include "base/fs/read_text_file.hpp"
#include "base/text/trim.hpp"
#include "platform/home.hpp"

#include <cstdlib>

namespace programs::remote_client {
namespace {

// A token handed over or kept in a file carries no blanks: those around it (the line end an
// editor adds) are not part of it, nor is the byte order mark Windows editors start a file with.
std::string_view trimmed(std::string_view text) {
  text = base::text::trim_whitespace(text);
  if (text.starts_with("\xEF\xBB\xBF"))
    text = base::text::trim_whitespace(text.substr(3));
  return text;
}

} // namespace

std::optional<std::filesystem::path> kept_token_file() {
  const auto home = platform::home_dir();
  if (!home)
    return std::nullopt;
  return *home / ".brackenfold" / "remote-api-token";
}

TokenSources token_sources(std::optional<std::string> token,
                           std::optional<std::filesystem::path> token_file) {
  TokenSources sources{.token = std::move(token), .token_file = std::move(token_file)};
  if (const char* value = std::getenv(std::string(kTokenVariable).c_str()))
    sources.variable = value;
  sources.kept_file = kept_token_file();
  return sources;
}

std::expected<std::string, ClientError> read_token_file(const std::filesystem::path& file) {
  auto text = base::fs::read_text_file(file);
  if (!text)
    return std::unexpected(TokenFileUnreadable{
        file, text.error().not_found ? "no such file" : text.error().error.message()});
  const std::string_view token = trimmed(*text);
  if (token.empty())
    return std::unexpected(TokenFileUnreadable{file, "the file is empty"});
  return std::string(token);
}

std::expected<FoundToken, ClientError> find_token(const TokenSources& sources) {
  if (sources.token && !trimmed(*sources.token).empty())
    return FoundToken{std::string(trimmed(*sources.token)), std::nullopt};
  if (sources.token_file) {
    auto token = read_token_file(*sources.token_file);
    if (!token)
      return std::unexpected(std::move(token.error()));
    return FoundToken{std::move(*token), sources.token_file};
  }
  if (sources.variable && !trimmed(*sources.variable).empty())
    return FoundToken{std::string(trimmed(*sources.variable)), std::nullopt};
  if (sources.kept_file) {
    if (auto token = read_token_file(*sources.kept_file))
      return FoundToken{std::move(*token), sources.kept_file};
  }
  return std::unexpected(TokenMissing{});
}

} // namespace programs::remote_client
