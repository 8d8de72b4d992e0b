#include "desktop/projects/images/image_format.hpp"

#include <array>
#include <filesystem>
#include <optional>
#include <utility>

#include "base/crypto/base64.hpp"
#include "base/text/lowercase.hpp"

namespace desktop::projects::images {
namespace {

constexpr std::string_view kUnsupported = "Unsupported image format. Use JPEG, PNG, or WebP.";

constexpr std::array<std::pair<std::string_view, ImageType>, 4> kFormats{{
    {"jpg", {"image/jpeg", ImageFormat::Jpeg}},
    {"jpeg", {"image/jpeg", ImageFormat::Jpeg}},
    {"png", {"image/png", ImageFormat::Png}},
    {"webp", {"image/webp", ImageFormat::WebP}},
}};

// '/' everywhere, and the system's own separator ('\\' on Windows).
bool is_separator(char c) {
  return c == '/' || c == std::filesystem::path::preferred_separator;
}

// The last component of a path, trailing separators ignored; none for "", "/", "." and "..".
std::optional<std::string_view> last_component(std::string_view path) {
  while (!path.empty() && is_separator(path.back()))
    path.remove_suffix(1);
  std::size_t start = path.size();
  while (start > 0 && !is_separator(path[start - 1]))
    --start;
  const std::string_view name = path.substr(start);
  if (name.empty() || name == "." || name == "..")
    return std::nullopt;
  return name;
}

// The text after the component's last "."; none without a "." or when the only one leads.
std::optional<std::string_view> extension(std::string_view name) {
  const std::size_t dot = name.rfind('.');
  if (dot == std::string_view::npos || dot == 0)
    return std::nullopt;
  return name.substr(dot + 1);
}

} // namespace

std::expected<ImageType, AppError> image_mime_type_for_path(std::string_view path) {
  const auto unsupported = [] {
    return std::unexpected(AppError{ErrorCode::ValidationError, std::string(kUnsupported),
                                    std::nullopt, std::nullopt});
  };
  const auto name = last_component(path);
  const auto ext = name ? extension(*name) : std::nullopt;
  if (!ext)
    return unsupported();
  // Bytes that are not UTF-8 stay as they are, so such an extension matches no entry.
  const std::string lower = base::text::to_lowercase(*ext);
  for (const auto& [key, type] : kFormats)
    if (lower == key)
      return type;
  return unsupported();
}

std::optional<ImageFormat> sniff_image_format(std::string_view head) {
  if (head.starts_with("\x89PNG\r\n\x1a\n"))
    return ImageFormat::Png;
  if (head.starts_with("\xff\xd8\xff"))
    return ImageFormat::Jpeg;
  if (head.size() >= 12 && head.starts_with("RIFF") && head.substr(8, 4) == "WEBP")
    return ImageFormat::WebP;
  return std::nullopt;
}

std::string data_url(std::string_view mime_type, std::string_view bytes) {
  std::string url = "data:";
  url += mime_type;
  url += ";base64,";
  url += base::crypto::base64_encode(bytes);
  return url;
}

} // namespace desktop::projects::images
