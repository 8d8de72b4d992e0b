#include "desktop/houdini/download.hpp"
#include "fakes/connect_proxy.hpp"
#include "fakes/scoped_env.hpp"
#include "fakes/test_time.hpp"
#include "fakes/through_proxy.hpp"

#include "desktop/houdini/md5_file.hpp"
#include "sidefx_fixture.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <thread>

namespace desktop::houdini {
namespace {

namespace fs = std::filesystem;

class DownloadTest : public testing::SideFxTest {
protected:
  InstallerRequest request(std::string build = "410") {
    return {"houdini", "20.5", std::move(build), sidefx.platform(), std::nullopt};
  }
  std::expected<fs::path, AppError> download(const InstallerRequest& r,
                                             const std::atomic<bool>& cancel) {
    return download_installer(client, r, cancel, recorder(), manager);
  }
  std::atomic<bool> no_cancel{false};
};

TEST_F(DownloadTest, DownloadsOnceThenReusesTheVerifiedFile) {
  const std::string name = sidefx.publish_installer("20.5", "410");
  const std::string bytes = sidefx.installer_archive("20.5.410");
  const std::string size = std::to_string(bytes.size());

  auto path = download(request(), no_cancel);
  ASSERT_TRUE(path.has_value()) << path.error().message;
  EXPECT_EQ(*path, downloads() / name);
  EXPECT_EQ(md5_file(*path).value(), fakes::FakeSideFx::md5_hex(bytes));
  EXPECT_EQ(reports(), (std::vector<std::string>{
                           "op:verifying 100 " + size + "/" + size + " Verifying file integrity...",
                           "op:complete 100 " + size + "/" + size + " Download complete"}));
  const auto link = cloud.requests_to("/v1/houdini/download-url").at(0);
  EXPECT_EQ(link.target, "/v1/houdini/download-url?product=houdini&version=20.5&build=410&"
                         "platform=linux_x86_64_gcc11.2");
  EXPECT_EQ(link.header("authorization"), "Bearer a1");
  EXPECT_FALSE(cloud.requests_to("/files/" + name).at(0).has_header("authorization"));

  clear_reports();
  ASSERT_TRUE(download(request(), no_cancel).has_value());
  EXPECT_EQ(sidefx.fetches("/files/" + name), 1u);
  EXPECT_EQ(reports(), (std::vector<std::string>{"op:verifying 0 0/" + size +
                                                     " Found cached installer, "
                                                     "verifying...",
                                                 "op:complete 100 " + size + "/" + size +
                                                     " Using cached installer"}));

  // A stale file is downloaded again.
  std::ofstream(*path, std::ios::trunc) << "stale";
  ASSERT_TRUE(download(request(), no_cancel).has_value());
  EXPECT_EQ(sidefx.fetches("/files/" + name), 2u);
  EXPECT_EQ(fakes::read_file(*path), bytes);
  EXPECT_EQ(
      log.messages(base::log::Level::Warn, "brackenfold_desktop_lib::commands::sidefx::download")
          .size(),
      1u);
}

TEST_F(DownloadTest, FailuresLeaveNothingBehind) {
  const std::string name = sidefx.publish_installer("20.5", "410", std::string(32, 'a'));
  auto mismatch = download(request(), no_cancel);
  EXPECT_EQ(mismatch.error().code, ErrorCode::ValidationError);
  EXPECT_TRUE(mismatch.error().message.starts_with("Hash mismatch: expected " +
                                                   std::string(32, 'a') + ", got "));
  EXPECT_FALSE(fs::exists(downloads() / name));

  sidefx.link("20.5", "411",
              {{"filename", "h.tar.gz"},
               {"download_url", cloud.origin() + "/files/missing"},
               {"hash", "x"},
               {"size", 3}});
  EXPECT_EQ(download(request("411"), no_cancel).error().message,
            "Download failed with status 404 Not Found");
  EXPECT_FALSE(fs::exists(downloads() / "h.tar.gz"));

  sidefx.link("20.5", "412",
              {{"filename", "h.tar.gz"},
               {"download_url", "http://127.0.0.1:1/x"},
               {"hash", "x"},
               {"size", 3}});
  auto refused = download(request("412"), no_cancel);
  EXPECT_EQ(refused.error().code, ErrorCode::NetworkError);
  EXPECT_TRUE(refused.error().message.starts_with("Download request failed: "))
      << refused.error().message;

  for (const std::string bad : {"../escape.tar.gz", "a/b.tar.gz", "..", ".", ""}) {
    sidefx.link("20.5", "413",
                {{"filename", bad},
                 {"download_url", cloud.origin() + "/files/" + name},
                 {"hash", "x"},
                 {"size", 3}});
    auto unsafe = download(request("413"), no_cancel);
    EXPECT_EQ(unsafe.error().message,
              "The service named the installer with an unusable file name: " + bad);
  }
  EXPECT_FALSE(fs::exists(downloads().parent_path() / "escape.tar.gz"));
  EXPECT_EQ(sidefx.fetches("/files/" + name), 1u);

  EXPECT_EQ(download(request("999"), no_cancel).error().code, ErrorCode::ApiError);
}

// Behind a proxy that opens the tunnel, a download server that then fails the handshake never
// answered: the proxy's "200 Connection established" began no stream of the installer.
TEST_F(DownloadTest, AServerThatFailsBehindAnOpenedTunnelFailsTheRequest) {
  fakes::ConnectProxy proxy(fakes::ConnectProxy::Tunnel::Garbage);
  const fakes::ThroughProxy through(proxy.origin());
  sidefx.link("20.5", "412",
              {{"filename", "h.tar.gz"},
               {"download_url", "https://files.invalid/h.tar.gz"},
               {"hash", "x"},
               {"size", 3}});
  auto failed = download(request("412"), no_cancel);
  ASSERT_FALSE(failed.has_value());
  EXPECT_EQ(failed.error().code, ErrorCode::NetworkError);
  EXPECT_TRUE(failed.error().message.starts_with("Download request failed: "))
      << failed.error().message;
  EXPECT_EQ(proxy.requests(), std::vector<std::string>{"CONNECT files.invalid:443 HTTP/1.1"});
  EXPECT_FALSE(fs::exists(downloads() / "h.tar.gz"));
}

TEST_F(DownloadTest, ATransferCutShortKeepsWhatArrivedAndIsFetchedAgain) {
  // Smaller than the write buffer, so nothing reaches the file unless the buffer is written out.
  const std::string body(3000, 'h');
  cloud.answer("/files/cut.bin", fakes::ScriptedAnswer{.status = 200,
                                                       .body = body,
                                                       .content_type = "application/x",
                                                       .cut_after = 1000});
  sidefx.link("20.5", "410",
              {{"filename", "cut.bin"},
               {"download_url", cloud.origin() + "/files/cut.bin"},
               {"hash", fakes::FakeSideFx::md5_hex(body)},
               {"size", body.size()}});
  auto cut = download(request(), no_cancel);
  ASSERT_FALSE(cut.has_value());
  EXPECT_EQ(cut.error().code, ErrorCode::NetworkError);
  EXPECT_TRUE(cut.error().message.starts_with("Download stream error: ")) << cut.error().message;
  EXPECT_EQ(fakes::read_file(downloads() / "cut.bin"), body.substr(0, 1000));

  cloud.answer("/files/cut.bin",
               fakes::ScriptedAnswer{.status = 200, .body = body, .content_type = "application/x"});
  ASSERT_TRUE(download(request(), no_cancel).has_value());
  EXPECT_EQ(fakes::read_file(downloads() / "cut.bin"), body);
}

TEST_F(DownloadTest, CancelStopsBetweenChunksAndDeletesThePart) {
  std::string big(8 * 1024 * 1024, 'x');
  cloud.answer("/files/big.bin",
               fakes::ScriptedAnswer{.status = 200,
                                     .body = big,
                                     .content_type = "application/x",
                                     .chunked = true,
                                     .chunk_delay = std::chrono::milliseconds(5)});
  sidefx.link("20.5", "410",
              {{"filename", "big.bin"},
               {"download_url", cloud.origin() + "/files/big.bin"},
               {"hash", fakes::FakeSideFx::md5_hex(big)},
               {"size", big.size()}});
  std::atomic<bool> cancel{false};
  std::thread canceller([&] {
    const auto give_up = std::chrono::steady_clock::now() + fakes::scaled(std::chrono::seconds(20));
    while (!fs::exists(downloads() / "big.bin") && std::chrono::steady_clock::now() < give_up)
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    cancel = true;
  });
  auto result = download(request(), cancel);
  canceller.join();
  EXPECT_EQ(result.error().code, ErrorCode::InternalError);
  EXPECT_EQ(result.error().message, "Download cancelled");
  EXPECT_FALSE(fs::exists(downloads() / "big.bin"));

  // The throttled progress of a slow transfer: fewer events than chunks, none at 100 %.
  clear_reports();
  ASSERT_TRUE(download(request(), no_cancel).has_value());
  const auto events = reports();
  ASSERT_GE(events.size(), 3u);
  EXPECT_LT(events.size(), 128u + 2);
  EXPECT_TRUE(events[0].starts_with("op:downloading ")) << events[0];
  EXPECT_TRUE(events[events.size() - 2].starts_with("op:verifying 100 8388608/8388608"));
}

TEST_F(DownloadTest, TheManagerCancelsByIdOnlyWhileRegistered) {
  auto flag = manager.register_download("houdini-20.5-410");
  manager.cancel_download("other");
  EXPECT_FALSE(flag->load());
  manager.cancel_download("houdini-20.5-410");
  EXPECT_TRUE(flag->load());
  auto second = manager.register_download("houdini-20.5-410");
  EXPECT_FALSE(second->load());
  manager.unregister_download("houdini-20.5-410");
  manager.cancel_download("houdini-20.5-410");
  EXPECT_FALSE(second->load());
}

TEST_F(DownloadTest, QueryValuesAreEncoded) {
  InstallerRequest r{"houdini", "20.5&x=1", "410", sidefx.platform(), "My Studio & Co"};
  (void)download(r, no_cancel);
  EXPECT_EQ(cloud.requests_to("/v1/houdini/download-url").at(0).target,
            "/v1/houdini/download-url?product=houdini&version=20.5%26x%3D1&build=410&"
            "platform=linux_x86_64_gcc11.2&organization=My%20Studio%20%26%20Co");
  r.organization = "personal";
  cloud.clear_requests();
  (void)download(r, no_cancel);
  EXPECT_EQ(cloud.requests_to("/v1/houdini/download-url").at(0).target.find("organization"),
            std::string::npos);
}

} // namespace
} // namespace desktop::houdini
