#include "zel/core/python/managed_python.hpp"
#include "zel/core/python/uv_install.hpp"
#include "zel/core/python/uv_run.hpp"

#include "zel/core/python/uv_fixture.hpp"

#include "platform/process/captured_output.hpp"

#include <fstream>
#include <gtest/gtest.h>

namespace zel::core::python_test {
namespace {

namespace fs = std::filesystem;

std::vector<std::string> folder_names(const fs::path& dir) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(dir))
    names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

void write_program(const fs::path& path, const std::string& text) {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << text;
  fs::permissions(path, fs::perms(0755));
}

using UvTool = UvFixture;

TEST_F(UvTool, FirstUseDownloadsChecksInstallsAndIsolates) {
  auto executable = ensure_uv_executable();
  ASSERT_TRUE(executable) << executable.error().message();
  EXPECT_EQ(*executable, uv_path());
  EXPECT_EQ(release_.asset_requests(), 1);
  EXPECT_TRUE((fs::status(uv_path()).permissions() & fs::perms::owner_exec) != fs::perms::none);
  // Only the executable and the lock: no temporary is left beside it.
  EXPECT_EQ(folder_names(zel_home() / "tools"),
            (std::vector<std::string>{".uv-install.lock", "uv"}));
  EXPECT_EQ(fakes::read_file_bytes(zel_home() / "uv-config" / "uv.toml"),
            "# ZEL UV isolation configuration\ncache-dir = \"" +
                (zel_home() / "uv-cache").string() + "\"\n");
  EXPECT_TRUE(fs::is_directory(zel_home() / "uv-cache"));
  const std::string url = release_.server.url(fakes::FakeUvRelease::asset_path());
  for (const std::string& message :
       {std::string("Downloading UV 0.5.9 for the first time..."), "Downloading UV from " + url,
        "Downloaded " + std::to_string(fakes::fake_uv_asset().size()) + " bytes",
        "UV binary installed at " + uv_path().string(), std::string("UV isolation configured")})
    EXPECT_TRUE(logged(message)) << message;

  // From now on the executable is there: no request, the isolation set-up again.
  fs::remove(zel_home() / "uv-config" / "uv.toml");
  auto output = run_uv({"--version"});
  ASSERT_TRUE(output) << output.error().message();
  EXPECT_EQ(output->stdout_bytes, "uv 0.5.9\n");
  EXPECT_EQ(release_.asset_requests(), 1);
  EXPECT_TRUE(fs::exists(zel_home() / "uv-config" / "uv.toml"));
  EXPECT_TRUE(logged("UV binary already exists at " + uv_path().string()));
  EXPECT_TRUE(logged("Running UV command: " + uv_path().string() + " [\"--version\"]"));
  const auto runs = uv_.runs();
  ASSERT_EQ(runs.size(), 1u);
  EXPECT_EQ(runs[0].env, (std::map<std::string, std::string>{
                             {"UV_CACHE_DIR", (zel_home() / "uv-cache").string()},
                             {"UV_CONFIG_FILE", (zel_home() / "uv-config/uv.toml").string()},
                             {"UV_NO_SYNC", "1"},
                             {"UV_PYTHON_DOWNLOADS", "automatic"},
                             {"UV_PYTHON_INSTALL_DIR", (zel_home() / "uv-python").string()},
                             {"UV_SYSTEM_PYTHON", "0"},
                         }));
}

TEST_F(UvTool, AnExistingFileIsTrusted) {
  write_program(uv_path(), "");
  ASSERT_TRUE(ensure_uv_available());
  EXPECT_EQ(release_.asset_requests(), 0);
  // It cannot run, which is uv's run failing, not a download.
  auto run = run_uv({"--version"});
  ASSERT_FALSE(run);
  EXPECT_EQ(run.error().message(), "failed to run " + uv_path().string());
}

TEST_F(UvTool, FailedDownloadsLeaveNoExecutable) {
  const std::string url = release_.server.url(fakes::FakeUvRelease::asset_path());
  const std::string name = fakes::FakeUvRelease::asset_name();
  const std::string good = fakes::fake_uv_asset();
  const std::string no_uv = fakes::fake_uv_asset("");
  const auto without_uv = [&] {
    auto bytes = archive_test::build_tar_gz({{.name = "uv-x/uvx", .content = "x"}});
    return std::string(bytes.begin(), bytes.end());
  }();
  struct Case {
    std::string name;
    std::string asset;
    std::string checksum_file;
    int status;
    std::string message;
  };
  const std::string digest_of_good = base::crypto::to_hex(base::crypto::sha256(good));
  const Case cases[] = {
      {"not found", good, fakes::sha256_file_of(good, name), 404,
       "Failed to download UV: HTTP 404 Not Found from " + url},
      {"checksum mismatch", good, fakes::sha256_file_of(no_uv, name), 200,
       "Checksum mismatch for " + url + ": expected " +
           base::crypto::to_hex(base::crypto::sha256(no_uv)) + ", got " + digest_of_good},
      {"no digest published", good, "<html>rate limited</html>", 200,
       "Failed to download UV from " + url + ".sha256"},
      {"no uv in the archive", without_uv, fakes::sha256_file_of(without_uv, name), 200,
       "UV binary not found in archive"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    release_.publish(c.asset, c.checksum_file, c.status);
    auto executable = ensure_uv_executable();
    ASSERT_FALSE(executable);
    EXPECT_EQ(executable.error().message(), c.message);
    EXPECT_EQ(folder_names(zel_home() / "tools"), (std::vector<std::string>{".uv-install.lock"}));
  }
  // A published digest in upper case is the same digest.
  std::string upper = digest_of_good;
  std::transform(upper.begin(), upper.end(), upper.begin(), ::toupper);
  release_.publish(good, upper + "\n", 200);
  EXPECT_TRUE(ensure_uv_available());
}

TEST_F(UvTool, TwoProcessesInstallingAtOnceDownloadOnce) {
  const std::string asset = fakes::fake_uv_asset();
  release_.server.route(fakes::FakeUvRelease::asset_path(),
                        {.body = asset,
                         .content_type = "application/octet-stream",
                         .delay = std::chrono::milliseconds(400)});
  std::vector<platform::Child> children;
  for (int i = 0; i < 2; ++i) {
    auto child = platform::spawn({.program = BF_UV_PREPARE_HELPER,
                                  .out = platform::Stdio::pipe(),
                                  .err = platform::Stdio::pipe()});
    ASSERT_TRUE(child);
    children.push_back(std::move(*child));
  }
  for (auto& child : children) {
    auto output = platform::wait_with_output(child);
    ASSERT_TRUE(output);
    EXPECT_EQ(output->status.code, 0) << output->err;
    EXPECT_EQ(output->out, uv_path().string() + "\n");
  }
  EXPECT_EQ(release_.asset_requests(), 1);
}

TEST_F(UvTool, FailedCommandsCarryTheirStandardError) {
  write_program(uv_path(), "#!/bin/sh\nprintf 'bad \\377 bytes' >&2\nexit 2\n");
  auto run = run_uv({"pip", "compile", "x"});
  ASSERT_FALSE(run);
  ASSERT_TRUE(run.error().is<PythonError::UvCommand>());
  EXPECT_EQ(run.error().message(), "UV command `uv pip compile x` failed: bad \uFFFD bytes");
  EXPECT_TRUE(logged("UV command failed with exit code: Some(2)"));
  EXPECT_TRUE(logged("UV stderr: bad \uFFFD bytes"));

  auto renamed = python_error_context(std::move(run), "Failed to resolve script requirements");
  EXPECT_EQ(renamed.error().message(), "Failed to resolve script requirements: bad \uFFFD bytes");
  std::expected<int, PythonError> other = std::unexpected(PythonError::UvBinaryNotInArchive{});
  EXPECT_EQ(python_error_context(std::move(other), "x").error().message(),
            "UV binary not found in archive");
}

TEST_F(UvTool, ManagedPythonInstallsOncePerRunAndVersionText) {
  ASSERT_TRUE(ensure_managed_python("3.11"));
  ASSERT_TRUE(ensure_managed_python("3.11"));
  ASSERT_TRUE(ensure_managed_python("3.11.0"));
  std::vector<std::vector<std::string>> args;
  for (const auto& run : uv_.runs())
    args.push_back(run.args);
  EXPECT_EQ(args, (std::vector<std::vector<std::string>>{{"python", "install", "3.11"},
                                                         {"python", "install", "3.11.0"}}));
  const auto logged_messages = messages();
  EXPECT_EQ(std::count(logged_messages.begin(), logged_messages.end(),
                       "Ensuring managed Python 3.11 is available"),
            1);

  {
    fakes::ScopedEnv fail("FAKE_UV_FAIL", "python install");
    auto failed = ensure_managed_python("3.12");
    ASSERT_FALSE(failed);
    EXPECT_EQ(failed.error().message(),
              "Failed to install managed Python 3.12: error: scripted failure of `uv python "
              "install`\n");
  }
  ASSERT_TRUE(ensure_managed_python("3.12"));
  EXPECT_EQ(uv_.runs().size(), 4u);

  // A new run of the program starts with an empty cache.
  {
    std::lock_guard lock(managed_python_cache().mutex);
    managed_python_cache().installed.clear();
  }
  ASSERT_TRUE(ensure_managed_python("3.11"));
  EXPECT_EQ(uv_.runs().size(), 5u);
}

} // namespace
} // namespace zel::core::python_test
