// The pack command through the dispatcher, on real package folders: the archive in the app's
// archives folder with the package under its slug and the generated Houdini package file at the
// top, the user's signing key, and the failures the front-end shows.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "fakes/capturing_log.hpp"
#include "fakes/command_call.hpp"
#include "fakes/files.hpp"
#include "fakes/package_folders.hpp"
#include "fakes/temp_home.hpp"
#include "fakes/zip_entries.hpp"
#include "platform/host.hpp"
#include "zel/core/pack/signing.hpp"

namespace desktop::creator {
namespace {

namespace fs = std::filesystem;

struct PackCommand : ::testing::Test {
  fakes::TempHome home;
  fs::path folder = home.path() / "work" / "tool";
  fs::path archives = home.path() / ".brackenfold" / "archives";

  // The command's result, which must succeed.
  nlohmann::json pack() {
    const auto answer =
        fakes::call_command("zel_pack_package", nlohmann::json{{"path", folder.string()}}.dump());
    EXPECT_TRUE(answer && answer->ok) << (answer ? answer->json : "not served");
    return answer && answer->ok ? nlohmann::json::parse(answer->json) : nlohmann::json{};
  }

  static std::vector<std::string> names(const std::vector<fakes::ZipEntryContents>& entries) {
    std::vector<std::string> out;
    for (const auto& entry : entries)
      out.push_back(entry.name);
    return out;
  }
};

TEST_F(PackCommand, NativePackageHoldsItsFilesUnderTheSlugThenItsHoudiniPackageFile) {
  fakes::write_package(folder, "acme/tool", "1.2.0",
                       {{"python/tool.py", "print(1)\n"}, {".git/HEAD", "ref\n"}},
                       "[compat]\nplatforms = ['universal', 'linux-x86_64']\n");
  const nlohmann::json result = pack();
  ASSERT_TRUE(result.is_object());

  const std::string platform_key(platform::host().package_platform_key);
  const fs::path archive = archives / ("acme-tool-1.2.0-" + platform_key + ".zip");
  const std::string bytes = fakes::read_file(archive);
  EXPECT_EQ(result, (nlohmann::json{{"archivePath", archive.string()},
                                    {"sha256", zel::core::sha256_hex(bytes)},
                                    {"signature", nullptr},
                                    {"keyId", nullptr},
                                    {"name", "acme/tool"},
                                    {"version", "1.2.0"},
                                    {"sizeBytes", bytes.size()}}));

  const auto entries = fakes::zip_entries(archive);
  auto listed = names(entries);
  ASSERT_FALSE(listed.empty());
  EXPECT_EQ(listed.back(), "tool.json");
  std::sort(listed.begin(), listed.end());
  EXPECT_EQ(listed,
            (std::vector<std::string>{"tool.json", "tool/python/tool.py", "tool/zel.toml"}));
  EXPECT_EQ(entries.back().bytes, R"json({
  "name": "tool",
  "hpath": "$HOUDINI_PACKAGE_PATH/tool",
  "load_package_once": true,
  "show": true,
  "env": [
    {
      "PKG_TOOL": "$HOUDINI_PACKAGE_PATH/tool"
    }
  ],
  "hpackage": {
    "version": "1.2.0"
  }
})json");
}

TEST_F(PackCommand, TheFoldersOwnPackageFileIsPackedInsteadOfAGeneratedOne) {
  fakes::write_package(folder, "acme/tool", "2.0.0", {{"tool.json", "{\"mine\": true}"}});
  const nlohmann::json result = pack();
  const fs::path archive = archives / "acme-tool-2.0.0.zip";
  EXPECT_EQ(result["archivePath"], archive.string());
  const auto entries = fakes::zip_entries(archive);
  EXPECT_EQ(names(entries).size(), 2u);
  for (const auto& entry : entries) {
    EXPECT_NE(entry.name, "tool.json");
    if (entry.name == "tool/tool.json") {
      EXPECT_EQ(entry.bytes, "{\"mine\": true}");
    }
  }
}

TEST_F(PackCommand, SignsWithTheUsersKeyAndPacksUnsignedWhenTheKeyIsBroken) {
  fakes::write_package(folder, "acme/tool", "1.0.0", {{"a.txt", "a"}});
  const fs::path key_file = home.path() / ".zel" / "signing-key.bin";
  auto key = zel::core::create_signing_key(key_file);
  ASSERT_TRUE(key);

  const nlohmann::json signed_result = pack();
  const auto expected = zel::core::sign_base64(
      fakes::read_file(signed_result["archivePath"].get<std::string>()), *key);
  EXPECT_EQ(signed_result["signature"], expected.signature);
  EXPECT_EQ(signed_result["keyId"], expected.key_id);

  fakes::write_text(key_file, "-----BEGIN PUBLIC KEY-----\nAAAA\n-----END PUBLIC KEY-----\n");
  fakes::CapturingLog log;
  const nlohmann::json unsigned_result = pack();
  EXPECT_TRUE(unsigned_result["signature"].is_null());
  EXPECT_TRUE(unsigned_result["keyId"].is_null());
  EXPECT_EQ(unsigned_result["sha256"], signed_result["sha256"]); // same bytes, same archive
  bool warned = false;
  for (const auto& record : log.records())
    warned |=
        record.level == base::log::Level::Warn &&
        record.message.find("Invalid signing key: failed to parse PKCS#8 PEM") != std::string::npos;
  EXPECT_TRUE(warned);
}

TEST_F(PackCommand, FailuresAreCommandErrorsWithTheirTexts) {
  struct Case {
    std::string manifest_extra; // empty with no manifest at all
    std::string version;
    std::string error_start;
  };
  const std::string no_manifest = R"({"code":"validation_error","message":"No zel.toml found at )";
  const Case cases[] = {
      {"", "1.0.0", no_manifest + folder.string() + "\"}"},
      {"[runtime]\nA = { method = 'set', value = [{ when = { python = '3.x' }, set = 'a' }] }\n",
       "1.0.0",
       R"({"code":"package_error","message":"Failed to generate Houdini-native package.json: )"
       R"(invalid python identifier: 3.x"})"},
      {"[stage]\ninclude = ['a**b']\n", "1.0.0",
       R"({"code":"package_error","message":"Failed to pack package: Invalid glob pattern: )"},
      // The version names the archive: it must not lead it out of the archives folder.
      {"\n", "1/../../../escape",
       R"({"code":"filesystem_error","message":"Failed to pack )"
       R"(package: failed to create archive )"},
  };
  for (const Case& c : cases) {
    fs::remove_all(folder);
    if (c.manifest_extra.empty())
      fs::create_directories(folder);
    else
      fakes::write_package(folder, "acme/tool", c.version, {{"a.txt", "a"}}, c.manifest_extra);
    const auto answer =
        fakes::call_command("zel_pack_package", nlohmann::json{{"path", folder.string()}}.dump());
    ASSERT_TRUE(answer);
    EXPECT_FALSE(answer->ok);
    EXPECT_TRUE(answer->json.starts_with(c.error_start)) << answer->json;
  }
  EXPECT_FALSE(fs::exists(home.path() / "escape-1.zip"));
}

} // namespace
} // namespace desktop::creator
