#include "zel/core/fetch/host_build.hpp"
#include "zel/core/fetch/package_source.hpp"

#include <fstream>
#include <gtest/gtest.h>

namespace zel::core {
namespace {

const std::string kHex64 = "0123456789abcdef0123456789ABCDEF0123456789abcdef0123456789ABCDEF";

TEST(ParseChecksum, AcceptedAndRefusedForms) {
  PackageSource base{"https://r/a.zip", "1.0.0", std::nullopt};
  EXPECT_FALSE(parse_checksum(base, std::nullopt)->checksum);

  std::string lower = kHex64;
  for (char& c : lower)
    c = static_cast<char>(std::tolower(c));
  EXPECT_EQ(parse_checksum(base, "sha256:" + kHex64)->checksum, lower);
  EXPECT_EQ(parse_checksum(base, kHex64)->checksum, lower);

  const std::string refused[] = {
      "",
      kHex64.substr(1),
      kHex64 + "0",
      "sha256:" + kHex64.substr(1),
      "sha256:" + kHex64 + "0",
      "SHA256:" + kHex64,
      "sha512:" + kHex64,
      "sha256:" + kHex64.substr(1) + "g",
      kHex64.substr(1) + "z",
  };
  for (const std::string& text : refused) {
    auto parsed = parse_checksum(base, text);
    ASSERT_FALSE(parsed) << text;
    const auto* unsupported = parsed.error().get_if<PackageSourceError::UnsupportedChecksum>();
    ASSERT_NE(unsupported, nullptr) << text;
    EXPECT_EQ(unsupported->text, text);
  }
}

TEST(PackageSource, MakingChecksUrlThenVersion) {
  EXPECT_EQ(make_package_source("ftp://x", "").error().message(),
            "Invalid URL: URL must start with https:// or http://: ftp://x");
  EXPECT_TRUE(make_package_source("HTTPS://x", "1").error().is<PackageSourceError::InvalidUrl>());
  EXPECT_EQ(make_package_source("http://x", "").error().message(),
            "Invalid version: Version cannot be empty");
  EXPECT_EQ(make_package_source("http://x", "1.0.").error().message(),
            "Invalid version: Version has invalid format: 1.0.");
  EXPECT_TRUE(make_package_source("https://x", "1.0"));
}

TEST(Sha256File, EmptyFileAndMissingFile) {
  auto dir = std::filesystem::path(testing::TempDir()) / "sha256_file";
  std::filesystem::create_directories(dir);
  std::ofstream(dir / "empty").close();
  EXPECT_EQ(sha256_file_hex(dir / "empty"),
            "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
  auto missing = sha256_file_hex(dir / "missing");
  ASSERT_FALSE(missing);
  EXPECT_TRUE(missing.error().is<ArchiveError::IoError>());
  EXPECT_TRUE(missing.error().message().starts_with("IO error: "));
}

TEST(FetcherInstallDir, SlashesBecomeHyphens) {
  EXPECT_EQ(fetcher_install_dir("/base", "a/b/c", "2.0.0"),
            std::filesystem::path("/base/a-b-c-2.0.0"));
  EXPECT_EQ(fetcher_install_dir("/base", "studio/rig-tools", "1.4.0").filename(),
            "studio-rig-tools-1.4.0");
}

struct Build {
  std::string id;
  std::optional<BuildPlatform> platform;
};

std::optional<BuildPlatform> p(std::string_view text) {
  return BuildPlatform::from_text(text);
}

TEST(SelectBuild, ExactBeatsUniversalThenUniversalForms) {
  static constexpr std::size_t kWindows = 4;
  auto pick = [](std::vector<std::optional<BuildPlatform>> list) {
    return select_build_index(list, kWindows, "windows-x86_64", "a/b", "1.0");
  };
  EXPECT_EQ(pick({p("universal"), p("windows-x86_64")}), 1u);
  EXPECT_EQ(pick({p("linux-x86_64"), p("Universal")}), 1u);
  EXPECT_EQ(pick({p("linux-x86_64"), std::nullopt}), 1u);
  auto none = pick({p("linux-x86_64"), p("macos-aarch64"), p("windows-x64")});
  ASSERT_FALSE(none);
  EXPECT_EQ(none.error().message(),
            "Version '1.0' of package 'a/b' has no build compatible with host platform "
            "'windows-x86_64'");
  EXPECT_EQ(p("windows-x64")->kind, BuildPlatform::Kind::Custom);
  EXPECT_EQ(build_platform_string(*p("windows-x64")), "windows-x64");
  EXPECT_EQ(build_platform_string(*p("universal")), "universal");
  EXPECT_EQ(build_platform_string(*p("macos-aarch64")), "macos-aarch64");

  // The same choice over records, for this host.
  std::vector<Build> builds{{"any", p("universal")}, {"mine", p(host_platform_text())}};
  auto chosen = select_build_for_host(std::span<const Build>(builds), "a/b", "1.0");
  ASSERT_TRUE(chosen);
  EXPECT_EQ(chosen->get().id, "mine");
}

} // namespace
} // namespace zel::core
