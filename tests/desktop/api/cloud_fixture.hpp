// A signed-in (or signed-out) application against the fake cloud service: a temporary home,
// the fake service, a client pointed at it that records its waits, and a log capture.
#pragma once

#include "base/codec/json.hpp"
#include "desktop/api/api_client.hpp"
#include "desktop/api/credentials_store.hpp"
#include "fakes/capturing_log.hpp"
#include "fakes/fake_cloud.hpp"
#include "fakes/files.hpp"
#include "fakes/recording_sleeper.hpp"
#include "fakes/temp_home.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace desktop::testing {

inline Credentials sample_credentials(std::string access = "a1", std::string refresh = "r1") {
  return Credentials{std::move(access), std::move(refresh), 1'700'003'600, "Bearer",
                     CredentialsUser{"u1", "ada@example.com", "ada", std::nullopt}};
}

class CloudTest : public ::testing::Test {
protected:
  void sign_in(const Credentials& credentials = sample_credentials()) {
    ASSERT_TRUE(api::save_credentials(credentials).has_value());
  }
  std::filesystem::path credentials_file() const {
    return home.path() / ".brackenfold" / "credentials.json";
  }
  // credentials.json as given, readable or not.
  void write_credentials_text(std::string_view text) const {
    std::filesystem::create_directories(credentials_file().parent_path());
    std::ofstream(credentials_file(), std::ios::binary) << text;
  }
  std::string stored_text() const { return fakes::read_file(credentials_file()); }
  // Log lines of the cloud client's target at one level.
  std::vector<std::string> lines(std::string_view target, base::log::Level level) const {
    std::vector<std::string> out;
    for (const auto& record : log.records())
      if (record.target == target && record.level == level)
        out.push_back(record.message);
    return out;
  }
  std::vector<std::string> api_warnings() const {
    return lines("brackenfold_desktop_lib::api", base::log::Level::Warn);
  }

  fakes::TempHome home;
  fakes::FakeCloud cloud;
  std::shared_ptr<fakes::RecordingSleeper> sleeper = std::make_shared<fakes::RecordingSleeper>();
  api::ApiClient client{cloud.origin(), sleeper};
  fakes::CapturingLog log;
};

} // namespace desktop::testing
