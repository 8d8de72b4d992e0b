// A project's two images, banner and splash, and everything that differs between them.
#pragma once

#include <string_view>

#include "desktop/projects/images/image_fit.hpp"

namespace desktop::projects::images {

enum class ImageKind { Banner, Splash };

struct ImageKindInfo {
  std::string_view label; // in messages
  Size box;               // the largest size uploaded
  std::string_view presign_path;
  std::string_view default_file_name;
  std::string_view key_prefix; // where a stored value's object key begins
  std::string_view download_path;
  std::string_view cache_dir; // inside ~/.brackenfold
};

inline const ImageKindInfo& info(ImageKind kind) {
  static constexpr ImageKindInfo kBanner{
      "banner",      {800, 500}, "/v1/user/projects/banner-upload",
      "banner.jpg",  "banners/", "/v1/user/projects/banner-download",
      "banner-cache"};
  static constexpr ImageKindInfo kSplash{
      "splash",      {1280, 720}, "/v1/user/projects/splash-upload",
      "splash.jpg",  "splashes/", "/v1/user/projects/splash-download",
      "splash-cache"};
  return kind == ImageKind::Banner ? kBanner : kSplash;
}

} // namespace desktop::projects::images
