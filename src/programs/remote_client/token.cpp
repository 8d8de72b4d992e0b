#include "programs/remote_client/token.hpp"

#include "base/text/trim.hpp"
#include "base/text/utf8.hpp"
#include "platform/fs/file.hpp"
#include "platform/home.hpp"
#include "platform/os_error.hpp"
#include "platform/process/pipe_read.hpp"

#include <fmt/format.h>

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
  // Opened without waiting and read against a deadline: a FIFO nobody writes to, a terminal
  // or a device that never ends (`/dev/zero`) must not hold the reader, while a pipe from a
  // command (`<(pass show ...)`, `/dev/stdin`) gives its token in good time.
  auto fd = platform::fs::open_read_nonblocking(file);
  if (!fd)
    return std::unexpected(
        TokenFileUnreadable{file, fd.error() == std::errc::no_such_file_or_directory
                                      ? "no such file"
                                      : platform::os_error_text(fd.error())});
  auto read = platform::read_pipe_bounded(
      fd->get(), std::chrono::steady_clock::now() + kTokenFileWait, kMaxTokenFileBytes);
  if (!read)
    return std::unexpected(TokenFileUnreadable{file, platform::os_error_text(read.error())});
  if (read->end == platform::BoundedRead::End::TimedOut)
    return std::unexpected(TokenFileUnreadable{
        file, fmt::format("nothing came from it within {} seconds", kTokenFileWait.count())});
  if (read->end == platform::BoundedRead::End::TooLarge)
    return std::unexpected(
        TokenFileUnreadable{file, fmt::format("it holds more than a token could be (over {} bytes)",
                                              kMaxTokenFileBytes)});
  const std::string_view token = trimmed(read->bytes);
  if (token.empty())
    return std::unexpected(TokenFileUnreadable{file, "the file is empty"});
  if (!base::text::is_valid_utf8(token))
    return std::unexpected(TokenFileUnreadable{file, "the file does not hold text"});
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
    // Absent, it is passed over; there but unreadable, it says why.
    auto token = read_token_file(*sources.kept_file);
    if (token)
      return FoundToken{std::move(*token), sources.kept_file};
    std::error_code ec;
    if (std::filesystem::exists(std::filesystem::symlink_status(*sources.kept_file, ec)))
      return std::unexpected(std::move(token.error()));
  }
  return std::unexpected(TokenMissing{sources.kept_file});
}

} // namespace programs::remote_client
