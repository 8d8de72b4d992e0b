// Publishing to SideFX package hosting against the fake cloud service and a loopback stand-in of
// the hosting's RPC endpoint: the transport's calls and failures, and the upload's token request,
// reserve, start, chunks, resume, progress and result, signed and unsigned.
#include "desktop/creator/storage_sidefx/rpc.hpp"
#include "desktop/creator/storage_sidefx/upload.hpp"

#include "base/codec/json.hpp"
#include "base/crypto/ed25519.hpp"
#include "desktop/api/cloud_fixture.hpp"
#include "fakes/fake_sidefx_hosting.hpp"
#include "fakes/scoped_env.hpp"
#include "fakes/test_folder.hpp"
#include "fakes/zip_entries.hpp"
#include "sidefx_archive.hpp"
#include "zel/core/pack/signing.hpp"

#include <gtest/gtest.h>

#include <random>

namespace desktop::creator::storage_sidefx {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using Events = std::vector<std::pair<std::uint64_t, std::uint64_t>>;
using Level = base::log::Level;

constexpr std::string_view kTarget = "brackenfold_desktop_lib::commands::storage_sidefx";

class SidefxTest : public testing::CloudTest {
protected:
  void SetUp() override {
    fs::create_directories(temp_dir());
    sign_in();
    cloud.answer("/v1/storage/sfx-1/sidefx-token", 200, R"({"access_token":"sfx-token","x":1})");
  }

  // A package archive whose rebuilt form is a little over `size` bytes (its files are noise).
  fs::path archive(std::size_t size, const std::string& version = "1.2.0") {
    const fs::path path = folder.path() / "rig-tools.zip";
    std::mt19937 random(7);
    std::string noise(size, '\0');
    for (char& c : noise)
      c = static_cast<char>(random());
    sidefx_test::write_zip(path,
                           {{"rig-tools.json", sidefx_test::package_file("rig-tools", version)},
                            {"rig-tools/otls/rig.hda", noise},
                            {"README.md", "# Rig tools"}});
    return path;
  }
  std::expected<UploadResult, AppError> upload(const fs::path& path,
                                               const std::string& name = "studio/rig-tools") {
    return upload_to_sidefx_storage(
        uploader,
        [this](std::uint64_t sent, std::uint64_t total) { events.emplace_back(sent, total); },
        "sfx-1", path.string(), name);
  }
  std::vector<std::uint64_t> chunk_offsets() const {
    std::vector<std::uint64_t> out;
    for (const auto& call : hosting.calls_of("hpack.upload_chunk"))
      out.push_back(call.args.at(1).get<std::uint64_t>());
    return out;
  }

  fakes::TestFolder folder{"bf-sidefx-upload-"};
  fakes::FakeSidefxHosting hosting;
  fakes::ScopedEnv env{"BF_SIDEFX_BASE_URL", hosting.origin()};
  fakes::ScopedEnv tmp{"TMPDIR", (folder.path() / "tmp").string()};
  fs::path temp_dir() const { return folder.path() / "tmp"; }
  Events events;
  // Declared after the stand-ins, so that its kept-alive connections close before they stop.
  api::ApiClient uploader{cloud.origin(), sleeper};
};

TEST_F(SidefxTest, TheTransportSendsOneMultipartCall) {
  const std::string payload =
      rpc_payload("hpack.reserve_package_name", {"rig-tools", "20.5", false},
                  json{{"client_version", "0.5.2"}});
  EXPECT_EQ(payload, R"(["hpack.reserve_package_name",["rig-tools","20.5",false],)"
                     R"({"client_version":"0.5.2"}])");
  EXPECT_EQ(
      rpc_payload(
          "m", {},
          json{{"client_version", "0.5.2"}, {"auto_publish", true}, {"requires_grant", false}}),
      R"(["m",[],{"auto_publish":true,"client_version":"0.5.2","requires_grant":false}])");

  auto answered =
      sidefx_rpc_call(std::nullopt, uploader.http(), "tok", "hpack.reserve_package_name",
                      {"rig-tools", "20.5", false}, json{{"client_version", "0.5.2"}});
  ASSERT_TRUE(answered) << answered.error().message;
  EXPECT_EQ(*answered, json({{"ok", true}}));
  const auto call = hosting.calls().at(0);
  EXPECT_EQ(call.part_count, 1u);
  EXPECT_EQ(call.payload, payload);
  EXPECT_EQ(call.authorization, "Bearer tok");
  EXPECT_EQ(call.referer, hosting.origin());

  ASSERT_TRUE(sidefx_rpc_call(std::string("\x00\x01", 2), uploader.http(), "tok",
                              "hpack.upload_chunk", {"t", 0}, json::object()));
  const auto chunk = hosting.calls().at(1);
  EXPECT_EQ(chunk.part_count, 2u);
  EXPECT_EQ(chunk.data, std::string("\x00\x01", 2));
  EXPECT_EQ(chunk.data_filename, "unnamed.bin");
  EXPECT_EQ(chunk.data_content_type, "application/octet-stream");
}

TEST_F(SidefxTest, TheTransportReadsEachKindOfAnswer) {
  struct Case {
    fakes::ScriptedAnswer answer;
    std::string result; // the JSON, or "code: message"
  };
  const std::vector<Case> cases{
      {{200, "ignored", "application/octet-stream; charset=binary"}, "null"},
      {{200, R"({"error":"no"})", "APPLICATION/OCTET-STREAM"}, R"({"error":"no"})"},
      {{200, "PK\x03\x04", "Application/Octet-Stream"},
       "internal_error: Failed to parse SideFX hpack.x response: expected value at line 1 column "
       "1"},
      {{200, R"({"error":{"code":1}})"}, R"({"error":{"code":1}})"},
      {{200, ""},
       "internal_error: Failed to parse SideFX hpack.x response: EOF while parsing a "
       "value at line 1 column 0"},
      {{429, "slow down", "text/plain", {{"Retry-After", "9"}}},
       "network_error: SideFX rate limit exceeded, please try again later"},
      {{422, "name taken", "text/plain"}, "validation_error: SideFX: name taken"},
      {{503, "down", "text/plain"},
       "network_error: SideFX API error (503 Service Unavailable): down"},
  };
  for (const Case& c : cases) {
    hosting.script("hpack.x", c.answer);
    auto answered =
        sidefx_rpc_call(std::nullopt, uploader.http(), "t", "hpack.x", {}, json::object());
    std::string code;
    if (!answered) {
      code = base::codec::write_compact(answered.error().code);
      code = code.substr(1, code.size() - 2);
    }
    const std::string result = answered ? answered->dump() : code + ": " + answered.error().message;
    EXPECT_EQ(result, c.result);
    if (!answered) {
      EXPECT_FALSE(answered.error().status);
    }
  }
  env.set("BF_SIDEFX_BASE_URL", "http://127.0.0.1:1");
  auto unreachable =
      sidefx_rpc_call(std::nullopt, uploader.http(), "t", "hpack.x", {}, json::object());
  ASSERT_FALSE(unreachable);
  EXPECT_EQ(unreachable.error().code, ErrorCode::NetworkError);
  EXPECT_TRUE(unreachable.error().message.starts_with("SideFX hpack.x failed: "));
}

TEST_F(SidefxTest, UploadsTheRebuiltArchiveInChunks) {
  const fs::path path = archive(1'400'000);
  auto result = upload(path);
  ASSERT_TRUE(result) << result.error().message;

  const auto start = hosting.calls_of("hpack.start_upload").at(0);
  const std::uint64_t total = start.args.at(2).get<std::uint64_t>();
  ASSERT_GT(total, 2 * kSidefxUploadChunkSize);
  ASSERT_LT(total, 3 * kSidefxUploadChunkSize);
  EXPECT_EQ(chunk_offsets(), (std::vector<std::uint64_t>{0, 655360, 1310720}));
  EXPECT_EQ(events, (Events{{1310720, total}, {total, total}}));

  // What hosting received is the rebuilt archive, whole, with its digests.
  const std::string md5 = start.args.at(3).get<std::string>();
  const std::string held = hosting.held(md5);
  ASSERT_EQ(held.size(), total);
  EXPECT_EQ(base::crypto::to_hex(base::crypto::md5(held)), md5);
  const fs::path rebuilt = folder.path() / "rebuilt.zip";
  std::ofstream(rebuilt, std::ios::binary) << held;
  const auto entries = fakes::zip_entries(rebuilt);
  ASSERT_EQ(entries.size(), 4u);
  EXPECT_EQ(entries[0].name, "rig-tools.json");
  EXPECT_EQ(entries[1].name, "rig-tools/");
  EXPECT_EQ(entries[2].name, "rig-tools/otls/rig.hda");
  EXPECT_EQ(entries[3].name, "rig-tools/README.md");
  EXPECT_EQ(json::parse(entries[0].bytes)["hpackage"]["version"], "1.2");
  EXPECT_NE(entries[0].bytes.find("\n  \"enable\": \"houdini_version >= '21.0'\""),
            std::string::npos)
      << "pretty, two spaces: " << entries[0].bytes;

  EXPECT_EQ(base::codec::write_compact(*result),
            R"({"url":")" + hosting.origin() +
                R"(/hpackage/download/rig-tools/1.2.zip",)"
                R"("bucket":"sidefx","key":"rig-tools/1.2.zip","sha256":")" +
                base::crypto::to_hex(base::crypto::sha256(held)) + R"("})")
      << "unsigned without a key file";

  const auto reserve = hosting.calls_of("hpack.reserve_package_name").at(0);
  EXPECT_EQ(reserve.payload, R"(["hpack.reserve_package_name",["rig-tools","21.0",false],)"
                             R"({"client_version":"0.5.2"}])");
  EXPECT_EQ(start.args.at(0), json::parse(entries[0].bytes));
  EXPECT_EQ(start.args.at(1), "# Rig tools");
  EXPECT_EQ(start.kwargs,
            json({{"requires_grant", false}, {"auto_publish", true}, {"client_version", "0.5.2"}}));
  for (const auto& call : hosting.calls()) {
    EXPECT_EQ(call.authorization, "Bearer sfx-token");
    EXPECT_EQ(call.kwargs["client_version"], "0.5.2");
  }
  EXPECT_EQ(hosting.calls_of("hpack.upload_chunk").at(0).args.at(0), "tok-2");
  const auto token_request = cloud.requests_to("/v1/storage/sfx-1/sidefx-token").at(0);
  EXPECT_EQ(token_request.body, "{}");
  EXPECT_EQ(token_request.method, "POST");
  EXPECT_EQ(log.messages(Level::Info, kTarget).back(), "SideFX upload complete: rig-tools v1.2 → " +
                                                           hosting.origin() +
                                                           "/hpackage/download/rig-tools/1.2.zip");
  EXPECT_TRUE(fs::is_empty(temp_dir())) << "the rebuilt archive is removed";
}

TEST_F(SidefxTest, ResumesAfterADroppedConnection) {
  const fs::path path = archive(1'400'000);
  hosting.drop_chunk_call(2);
  auto broken = upload(path);
  ASSERT_FALSE(broken);
  EXPECT_EQ(chunk_offsets(), (std::vector<std::uint64_t>{0, 655360}));
  EXPECT_TRUE(events.empty());

  events.clear();
  auto resumed = upload(path);
  ASSERT_TRUE(resumed) << resumed.error().message;
  const auto offsets = chunk_offsets();
  EXPECT_EQ(std::vector<std::uint64_t>(offsets.begin() + 2, offsets.end()),
            (std::vector<std::uint64_t>{655360, 1310720}));
  const std::uint64_t total =
      hosting.calls_of("hpack.start_upload").at(1).args.at(2).get<std::uint64_t>();
  EXPECT_EQ(events, (Events{{655360, total}, {total, total}}));
  EXPECT_EQ(log.messages(Level::Info, kTarget).at(2), "Resuming SideFX upload from byte 655360");
  const std::string md5 =
      hosting.calls_of("hpack.start_upload").at(1).args.at(3).get<std::string>();
  EXPECT_EQ(hosting.held(md5).size(), total);
}

TEST_F(SidefxTest, ResumesOnlyFromAMatchingPartOfTheArchive) {
  const fs::path path = archive(1'400'000);
  ASSERT_TRUE(upload(path));
  const auto first = hosting.calls_of("hpack.start_upload").at(0);
  const std::uint64_t total = first.args.at(2).get<std::uint64_t>();
  const std::string held = hosting.held(first.args.at(3).get<std::string>());
  const auto md5_of = [&](std::uint64_t n) {
    return base::crypto::to_hex(base::crypto::md5(held.substr(0, n)));
  };
  struct Case {
    json start;
    std::uint64_t first_offset;
    Events events;
  };
  const std::vector<Case> cases{
      {{{"token", "t"},
        {"partial_upload_size", 655360},
        {"partial_upload_md5_checksum", md5_of(655360)}},
       655360,
       {{655360, total}, {total, total}}},
      {{{"token", "t"},
        {"partial_upload_size", total},
        {"partial_upload_md5_checksum", md5_of(total)}},
       total,
       {{total, total}}},
      {{{"token", "t"}, {"partial_upload_size", 0}}, 0, {{1310720, total}, {total, total}}},
      {{{"token", "t"},
        {"partial_upload_size", total + 1},
        {"partial_upload_md5_checksum", md5_of(total)}},
       0,
       {{1310720, total}, {total, total}}},
      {{{"token", "t"}, {"partial_upload_size", -5}}, 0, {{1310720, total}, {total, total}}},
      {{{"token", "t"},
        {"partial_upload_size", 655360.0},
        {"partial_upload_md5_checksum", md5_of(655360)}},
       0,
       {{1310720, total}, {total, total}}},
      {{{"token", "t"}, {"partial_upload_size", 655360}, {"partial_upload_md5_checksum", "ABC"}},
       0,
       {{1310720, total}, {total, total}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.start.dump());
    hosting.script("hpack.start_upload", {200, c.start.dump()});
    hosting.script("hpack.upload_chunk", {200, "", "application/octet-stream"});
    const std::size_t before = hosting.calls_of("hpack.upload_chunk").size();
    events.clear();
    ASSERT_TRUE(upload(path));
    const auto offsets = chunk_offsets();
    if (c.first_offset == total)
      EXPECT_EQ(offsets.size(), before);
    else
      EXPECT_EQ(offsets.at(before), c.first_offset);
    EXPECT_EQ(events, c.events);
  }
}

TEST_F(SidefxTest, AReserveRefusalIsOnlyAWarningButAStartRefusalEndsTheUpload) {
  const fs::path path = archive(1000);
  hosting.script("hpack.reserve_package_name", {422, "already reserved", "text/plain"});
  ASSERT_TRUE(upload(path));
  EXPECT_EQ(log.messages(Level::Warn, kTarget),
            std::vector<std::string>{"SideFX reserve_package_name returned an error (will be "
                                     "retried via start_upload): SideFX: already reserved"});

  hosting.script("hpack.start_upload", {200, R"({"token":7})"});
  auto no_token = upload(path);
  ASSERT_FALSE(no_token);
  EXPECT_EQ(base::codec::write_compact(no_token.error()),
            R"({"code":"internal_error","message":"SideFX start_upload returned no token"})");
  hosting.script("hpack.start_upload", {503, "maintenance", "text/plain"});
  EXPECT_EQ(upload(path).error().message,
            "SideFX API error (503 Service Unavailable): maintenance");
}

TEST_F(SidefxTest, SignsTheRebuiltArchiveWithTheUsersKey) {
  const fs::path key_file = home.path() / ".zel" / "signing-key.bin";
  auto key = ::zel::core::create_signing_key(key_file);
  ASSERT_TRUE(key);
  auto result = upload(archive(5000));
  ASSERT_TRUE(result) << result.error().message;
  ASSERT_TRUE(result->signature && result->key_id);
  const std::string held =
      hosting.held(hosting.calls_of("hpack.start_upload").at(0).args.at(3).get<std::string>());
  EXPECT_EQ(*result->signature, ::zel::core::sign_base64(held, *key).signature);
  EXPECT_EQ(*result->key_id, ::zel::core::sign_base64(held, *key).key_id);
  EXPECT_EQ(*result->sha256, base::crypto::to_hex(base::crypto::sha256(held)));

  std::ofstream(key_file, std::ios::trunc) << "damaged";
  auto unsigned_result = upload(archive(5000));
  ASSERT_TRUE(unsigned_result);
  EXPECT_FALSE(unsigned_result->signature);
  EXPECT_FALSE(unsigned_result->key_id);
  const auto warnings =
      log.messages(Level::Warn, "brackenfold_desktop_lib::commands::storage_sidefx::rpc");
  ASSERT_EQ(warnings.size(), 1u);
  EXPECT_TRUE(warnings[0].starts_with("Failed to load signing key at " + key_file.string()));
  EXPECT_TRUE(warnings[0].ends_with(" — uploading SideFX archive unsigned"));
}

TEST_F(SidefxTest, RefusesAnArchiveHostingWouldNotTake) {
  const fs::path path = folder.path() / "bad.zip";
  sidefx_test::write_zip(path,
                         {{"rig-tools.json", sidefx_test::package_file("rig-tools", "1.0-rc1")}});
  auto refused = upload(path);
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().code, ErrorCode::ValidationError);
  sidefx_test::write_zip(
      path,
      {{"rig-tools.json", sidefx_test::package_file("rig-tools", "1.0", "houdini_os == 'x'")}});
  EXPECT_EQ(upload(path).error().code, ErrorCode::ValidationError);
  EXPECT_EQ(upload(folder.path() / "missing.zip").error().code, ErrorCode::FilesystemError);
  EXPECT_TRUE(cloud.requests().empty()) << "nothing is asked of the cloud for a refused archive";
  EXPECT_TRUE(hosting.calls().empty());

  EXPECT_EQ(package_slug("studio/rig-tools"), "rig-tools");
  EXPECT_EQ(package_slug("a/b/c"), "c");
  EXPECT_EQ(package_slug("rig-tools"), "rig-tools");
  EXPECT_EQ(package_slug("studio/"), "");
  EXPECT_EQ(package_slug(""), "");
}

TEST_F(SidefxTest, TheTokenPathIsEncodedAndItsFailuresPassThrough) {
  cloud.answer("/v1/storage/s%201/sidefx-token", 409,
               R"({"error":{"code":"SIDEFX_NOT_LINKED","message":"x"}})");
  auto refused = upload_to_sidefx_storage(uploader, {}, "s 1", archive(100).string(), "rig-tools");
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().code, ErrorCode::SidefxNotLinked);
  EXPECT_EQ(cloud.requests().back().target, "/v1/storage/s%201/sidefx-token");
  EXPECT_TRUE(hosting.calls().empty());
}

} // namespace
} // namespace desktop::creator::storage_sidefx
