#include "base/fs/read_text_file.hpp"

#include "base/text/utf8.hpp"
#include "platform/fs/read_whole_file.hpp"

namespace base::fs {

std::expected<std::string, TextFileFault> read_text_file(const std::filesystem::path& path) {
  std::error_code ec;
  (void)std::filesystem::status(path, ec);
  if (ec) {
    // Only a file that is not there (or a folder on the way that is not) means "no file";
    // a permission or device fault is a failure to read, never silently "nothing".
    const bool absent =
        ec == std::errc::no_such_file_or_directory || ec == std::errc::not_a_directory;
    return std::unexpected(TextFileFault{absent, IoError::from_code(ec)});
  }
  auto text = platform::fs::read_whole_file(path);
  if (!text)
    return std::unexpected(TextFileFault{false, IoError::from_code(text.error())});
  if (!base::text::is_valid_utf8(*text)) {
    return std::unexpected(
        TextFileFault{false, IoError::other("stream did not contain valid UTF-8")});
  }
  return std::move(*text);
}

} // namespace base::fs
