// The upload of a release archive to S3-compatible storage against the fake cloud service and a
// loopback object store: the presign request, the PUT as the store receives it, the progress
// reported, and the failures with their texts.
#include "desktop/creator/storage_upload.hpp"

#include "base/codec/json.hpp"
#include "base/crypto/sha256.hpp"
#include "desktop/api/cloud_fixture.hpp"
#include "fakes/fake_storage.hpp"
#include "fakes/test_folder.hpp"

#include <gtest/gtest.h>

#include <fstream>

namespace desktop::creator {
namespace {

namespace fs = std::filesystem;
using Events = std::vector<std::pair<std::uint64_t, std::uint64_t>>;
using Level = base::log::Level;

constexpr std::uint64_t kMiB = 1048576;
constexpr std::string_view kTarget = "brackenfold_desktop_lib::commands::organizations";

class StorageUploadTest : public testing::CloudTest {
protected:
  void SetUp() override { sign_in(); }

  fs::path archive(std::uint64_t size) {
    const fs::path path = folder.path() / ("a" + std::to_string(size) + ".zip");
    std::string bytes(size, '\0');
    for (std::uint64_t i = 0; i < size; ++i)
      bytes[i] = static_cast<char>(i * 7 % 251);
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
  }
  void presign(const std::string& storage_id, std::string body) {
    cloud.answer("/v1/storage/" + storage_id + "/upload", 200, std::move(body));
  }
  std::expected<UploadResult, AppError>
  upload(const fs::path& path, const std::string& storage_id = "st-1",
         const std::string& filename = "acme-tool-1.0.0.zip") {
    return upload_to_storage(
        uploader,
        [this](std::uint64_t sent, std::uint64_t total) { events.emplace_back(sent, total); },
        storage_id, path.string(), filename);
  }

  fakes::TestFolder folder{"bf-storage-upload-"};
  fakes::FakeStorage storage;
  Events events;
  // Declared after the store, so that its kept-alive connections close before the store stops.
  api::ApiClient uploader{cloud.origin(), sleeper};
};

TEST_F(StorageUploadTest, StreamsTheArchiveAndReportsItsProgress) {
  struct Case {
    std::uint64_t size;
    Events events;
  };
  const std::uint64_t half = 3 * kMiB + kMiB / 2;
  const std::vector<Case> cases{
      {0, {{0, 0}}},
      {kMiB, {{kMiB, kMiB}, {kMiB, kMiB}}},
      {half, {{kMiB, half}, {2 * kMiB, half}, {3 * kMiB, half}, {half, half}, {half, half}}},
      {kMiB + 5, {{kMiB, kMiB + 5}, {kMiB + 5, kMiB + 5}, {kMiB + 5, kMiB + 5}}},
  };
  presign("st-1", storage.presign_body("acme/tool-1.0.0.zip",
                                       R"({"x-amz-acl":"private","x-amz-meta-sha":"abc"})"));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.size);
    events.clear();
    const fs::path path = archive(c.size);
    auto result = upload(path);
    ASSERT_TRUE(result) << result.error().message;
    EXPECT_EQ(events, c.events);
    EXPECT_EQ(base::codec::write_compact(*result),
              R"({"url":"https://cdn.example/acme/tool-1.0.0.zip","bucket":"bucket",)"
              R"("key":"acme/tool-1.0.0.zip"})");

    const auto put = storage.uploads().back();
    EXPECT_EQ(put.method, "PUT");
    EXPECT_EQ(put.target, "/bucket/acme/tool-1.0.0.zip?X-Amz-Signature=abc");
    EXPECT_EQ(put.size, c.size);
    std::ifstream in(path, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), {});
    EXPECT_EQ(put.body, bytes);
    EXPECT_EQ(put.header("Content-Length"), std::to_string(c.size));
    EXPECT_EQ(put.header_count("Content-Length"), 1u);
    EXPECT_EQ(put.header("x-amz-acl"), "private");
    EXPECT_EQ(put.header("x-amz-meta-sha"), "abc");
    EXPECT_EQ(put.header_count("Authorization"), 0u) << "the store never sees the cloud token";
    EXPECT_EQ(put.header_count("Content-Type"), 0u);
    EXPECT_EQ(put.header_count("Transfer-Encoding"), 0u);
  }
  const auto presigns = cloud.requests();
  EXPECT_EQ(presigns.at(0).method, "POST");
  EXPECT_EQ(presigns.at(0).body, "{}");
  EXPECT_EQ(presigns.at(0).target,
            "/v1/storage/st-1/upload?filename=acme-tool-1.0.0.zip&contentType=application%2Fzip");
  EXPECT_EQ(log.messages(Level::Info, kTarget).back(),
            "Presigned upload complete: bucket=bucket, key=acme/tool-1.0.0.zip, "
            "publicUrl=https://cdn.example/acme/tool-1.0.0.zip");
}

TEST_F(StorageUploadTest, EncodesThePresignPath) {
  presign("s%201", storage.presign_body("k"));
  ASSERT_TRUE(upload(archive(3), "s 1", "my pkg/v1.zip"));
  EXPECT_EQ(cloud.requests().at(0).target,
            "/v1/storage/s%201/upload?filename=my%20pkg%2Fv1.zip&contentType=application%2Fzip");
  EXPECT_EQ(
      log.messages(Level::Info, kTarget).at(0),
      "Requesting presigned upload URL: storage_id=s 1, filename=my pkg/v1.zip, size=3 bytes");
  EXPECT_EQ(log.messages(Level::Debug, kTarget).at(0),
            "Presign received: bucket=bucket, key=k, contentType=application/zip, "
            "expiresInSeconds=900");
}

TEST_F(StorageUploadTest, RefusesWhatItCannotSendBeforeUploading) {
  const fs::path path = archive(10);
  struct Case {
    std::string presign;
    ErrorCode code;
    std::string message_start;
  };
  const std::vector<Case> cases{
      {R"({"uploadUrl":"u","publicUrl":"p","bucket":"b","key":"k","contentType":"c"})",
       ErrorCode::ApiError, "Failed to parse response: missing field `expiresInSeconds`"},
      {storage.presign_body("k", R"({"x-amz-meta":"a\r\nInjected: yes"})"), ErrorCode::NetworkError,
       "Upload transport error: "},
      {storage.presign_body("k", R"({"bad name":"a"})"), ErrorCode::NetworkError,
       "Upload transport error: "},
      {R"({"uploadUrl":"file:///etc/passwd","publicUrl":"p","bucket":"b","key":"k",)"
       R"("contentType":"c","expiresInSeconds":1})",
       ErrorCode::NetworkError, "Upload transport error: "},
      {R"({"uploadUrl":"ftp://127.0.0.1/x","publicUrl":"p","bucket":"b","key":"k",)"
       R"("contentType":"c","expiresInSeconds":1})",
       ErrorCode::NetworkError, "Upload transport error: "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.presign);
    presign("st-1", c.presign);
    auto result = upload(path);
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error().code, c.code);
    EXPECT_TRUE(result.error().message.starts_with(c.message_start)) << result.error().message;
    EXPECT_FALSE(result.error().status);
  }
  EXPECT_TRUE(storage.uploads().empty());
  EXPECT_TRUE(events.empty());

  cloud.clear_requests();
  auto missing = upload(folder.path() / "gone.zip");
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error().code, ErrorCode::FilesystemError);
  EXPECT_TRUE(missing.error().message.starts_with("Failed to stat archive: "))
      << missing.error().message;
  EXPECT_TRUE(cloud.requests().empty());

  std::filesystem::remove(credentials_file());
  EXPECT_EQ(upload(path).error().message, "Not authenticated");
}

TEST_F(StorageUploadTest, TheStoresRefusalsHaveTheirOwnTexts) {
  presign("st-1", storage.presign_body("k"));
  const fs::path path = archive(2048);
  struct Case {
    int status;
    std::string body;
    std::string json;
  };
  const std::vector<Case> cases{
      {403, "<Error>expired</Error>",
       R"({"code":"api_error","message":"Upload URL rejected — it may have expired or the )"
       R"(signature is invalid. Retry the release.","status":403})"},
      {413, "EntityTooLarge",
       R"({"code":"payload_too_large","message":"Storage rejected the upload as too large: )"
       R"(EntityTooLarge","status":413,"details":{"kind":"payload_too_large","sizeBytes":2048,)"
       R"("maxBytes":null}})"},
      {500, "oops",
       R"({"code":"api_error","message":"Upload failed (500 Internal Server Error): oops",)"
       R"("status":500})"},
      {599, "",
       R"({"code":"api_error","message":"Upload failed (599 <unknown status code>): ",)"
       R"("status":599})"},
  };
  for (const Case& c : cases) {
    storage.answer(c.status, c.body);
    auto result = upload(path);
    ASSERT_FALSE(result);
    EXPECT_EQ(base::codec::write_compact(result.error()), c.json);
    EXPECT_EQ(log.messages(Level::Error, kTarget).back(),
              "Presigned upload failed: status=" + std::to_string(c.status) +
                  ", size=2048 bytes, body=" + c.body);
  }
}

} // namespace
} // namespace desktop::creator
