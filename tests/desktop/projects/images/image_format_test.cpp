// The image type told by a file name's extension, and the data URL of an image's bytes.
#include <gtest/gtest.h>

#include "desktop/projects/images/image_format.hpp"

namespace desktop::projects::images {
namespace {

TEST(ImageFormat, TheExtensionOfTheLastComponentDecidesInAnyCase) {
  struct Case {
    std::string_view path;
    std::string_view mime;
    ImageFormat format;
  };
  for (const Case& c : {
           Case{"banner.png", "image/png", ImageFormat::Png},
           Case{"/home/ada/Pictures/Photo.JPG", "image/jpeg", ImageFormat::Jpeg},
           Case{"splash.jpeg", "image/jpeg", ImageFormat::Jpeg},
           Case{"a.b.WebP", "image/webp", ImageFormat::WebP},
           Case{"x.PnG", "image/png", ImageFormat::Png},
           Case{"folder/shot.png/", "image/png", ImageFormat::Png},
       }) {
    const auto type = image_mime_type_for_path(c.path);
    ASSERT_TRUE(type.has_value()) << c.path;
    EXPECT_EQ(type->mime_type, c.mime) << c.path;
    EXPECT_EQ(type->format, c.format) << c.path;
  }
}

TEST(ImageFormat, TheFirstBytesTellAnImageWhateverItsName) {
  using namespace std::string_literals;
  EXPECT_EQ(sniff_image_format("\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR"s), ImageFormat::Png);
  EXPECT_EQ(sniff_image_format("\xff\xd8\xff\xe0"s), ImageFormat::Jpeg);
  EXPECT_EQ(sniff_image_format("RIFF\x10\0\0\0WEBPVP8 "s), ImageFormat::WebP);
  for (const std::string& head :
       {"RIFF\x10\0\0\0WAVEfmt "s, "RIFF\0\0\0\0WEB"s, "\x89PNG\r\n"s, "GIF89a"s, "<svg "s, ""s})
    EXPECT_EQ(sniff_image_format(head), std::nullopt) << head;
}

TEST(ImageFormat, AnythingElseIsAnUnsupportedFormat) {
  for (const std::string_view path :
       {"notes.txt", "scan.tiff", "image.png.txt", ".png", "/img/.png", "png", "photo.", "", "/",
        "..", "archive.tar.gz", "a.p\xffg", "/images.png/readme"}) {
    const auto type = image_mime_type_for_path(path);
    ASSERT_FALSE(type.has_value()) << path;
    EXPECT_EQ(type.error().code, ErrorCode::ValidationError);
    EXPECT_EQ(type.error().message, "Unsupported image format. Use JPEG, PNG, or WebP.");
    EXPECT_FALSE(type.error().status.has_value());
  }
}

TEST(ImageFormat, DataUrlCarriesTheTypeAndPaddedBase64) {
  EXPECT_EQ(data_url("image/png", "\x89PNG"), "data:image/png;base64,iVBORw==");
  EXPECT_EQ(data_url("image/jpeg", ""), "data:image/jpeg;base64,");
  EXPECT_EQ(data_url("image/webp", "any+/"), "data:image/webp;base64,YW55Ky8=");
}

} // namespace
} // namespace desktop::projects::images
