#include "desktop/api/shared_rules.hpp"

#include "desktop/houdini/houdini_version_rules.hpp"
#include "desktop/launch/launch_contention.hpp"
#include "desktop/prepare/required_env.hpp"
#include "desktop/records/error_chain.hpp"
#include "desktop/records/labelled_errors.hpp"
#include "desktop/teams/draft_data.hpp"
#include "fakes/capturing_log.hpp"

#include <gtest/gtest.h>

namespace desktop::api {
namespace {

TEST(VersionBoundTest, OperatorsAndFilledVersions) {
  EXPECT_EQ(houdini::parse_version_bounds(" >= 20.5 , < 21 "),
            (std::vector<std::string>{">=20.5.0", "<21.0.0"}));
  EXPECT_EQ(houdini::parse_version_bounds("20.5.410,"), (std::vector<std::string>{"20.5.410"}));
  EXPECT_EQ(houdini::parse_version_bounds("<=19.5,=20,>1.2.3.4, ,"),
            (std::vector<std::string>{"<=19.5.0", "=20.0.0", ">1.2.3.4"}));
  EXPECT_EQ(houdini::parse_version_bound(">="), ">=.0.0");
  EXPECT_EQ(houdini::parse_version_bound("~20"), "~20.0.0");
  EXPECT_EQ(houdini::parse_version_bound("\t"), std::nullopt);
}

TEST(HoudiniMajorTest, ValidInstallationsWithPlainNumbers) {
  const houdini::HoudiniInstallationFacts installs[] = {
      {"20.5.410", true},
      {"19.5.800", false},
      {"abc.1", true},
      {"+21.0", true},
      {"+", true},
      {"", true},
      {"-3.1", true},
      {"18446744073709551615", true},
      {"18446744073709551616.1", true},
      {"7", true},
  };
  EXPECT_EQ(houdini::houdini_majors(installs),
            (std::vector<std::uint64_t>{20, 21, 18446744073709551615ull, 7}));
}

TEST(PrefixOnlyVersionTest, PreciseBuildsKeepTheLauncherRoute) {
  EXPECT_TRUE(houdini::is_precise_houdini_version("20.5.410"));
  EXPECT_TRUE(houdini::is_precise_houdini_version("20..5"));
  EXPECT_FALSE(houdini::is_precise_houdini_version("20.5"));
  EXPECT_FALSE(houdini::is_precise_houdini_version("20"));

  fakes::CapturingLog log;
  EXPECT_EQ(houdini::log_prefix_only_houdini_version("20.5.410", std::optional<int>(1)), 1);
  EXPECT_EQ(houdini::log_prefix_only_houdini_version("20.5", std::optional<int>(1)), std::nullopt);
  EXPECT_EQ(houdini::log_prefix_only_houdini_version<int>("20", std::nullopt), std::nullopt);
  EXPECT_EQ(log.records(),
            (std::vector<fakes::LogRecord>{
                {"brackenfold_desktop_lib::commands::project::prepare", base::log::Level::Debug,
                 "Project pins prefix-only Houdini version '20.5' \xE2\x80\x94 Launcher needs a "
                 "precise build; falling back to direct download"}}));
}

TEST(HookScriptNameTest, OnlyTheLowerCasePrefixIsReserved) {
  EXPECT_TRUE(is_hook_script_name("bf_prepare"));
  EXPECT_TRUE(is_hook_script_name("bf_"));
  EXPECT_FALSE(is_hook_script_name("bf"));
  EXPECT_FALSE(is_hook_script_name("BF_x"));
  EXPECT_FALSE(is_hook_script_name("build"));
}

TEST(LaunchContentionTest, SessionsHoldingThePackageByShortName) {
  const launch::SessionDevPackages records[] = {
      {"s1", "Rigging", {"creator-a/tools"}, 100, false},
      {"s2", "Old", {"creator-b/tools"}, 200, true},
      {"s3", "Both", {"x/tools", "tools"}, std::nullopt, false},
      {"s4", "Other", {"creator-b/toolsx", "tool"}, 400, false},
      {"s1", "Rigging again", {"creator-a/tools"}, 100, false},
  };
  EXPECT_EQ(launch::conflicting_sessions(records, "creator-b/tools"),
            (std::vector<launch::ConflictingSession>{{"s1", "Rigging", 100},
                                                     {"s3", "Both", std::nullopt}}));
  EXPECT_EQ(launch::package_short_name("a/b/c"), "c");
  EXPECT_EQ(launch::package_short_name("plain"), "plain");
}

TEST(RequiredEnvTest, BlankValuesDoNotSatisfy) {
  const prepare::PackageEnvVarView vars[] = {
      {"LICENSE_SERVER", " ", true, "acme/render"}, {"OPTIONAL", "", false, "acme/render"},
      {"WITH_DEFAULT", "x", true, "acme/render"},   {"FROM_PROJECT", "", true, "acme/tools"},
      {"case_differs", "", true, "acme/tools"},
  };
  const std::map<std::string, std::string> project = {
      {"LICENSE_SERVER", "  "}, {"FROM_PROJECT", "host:1"}, {"CASE_DIFFERS", "v"}};
  EXPECT_EQ(prepare::missing_required_env_vars(vars, project),
            (std::vector<prepare::MissingEnvVar>{{"LICENSE_SERVER", "acme/render"},
                                                 {"case_differs", "acme/tools"}}));
  EXPECT_EQ(prepare::missing_required_env_vars(vars, {}).size(), 3u);
}

TEST(SmallRulesTest, PersonalOrgDetailSuffixAndPackagePath) {
  EXPECT_EQ(non_personal_org(std::nullopt), std::nullopt);
  EXPECT_EQ(non_personal_org(""), std::nullopt);
  EXPECT_EQ(non_personal_org("personal"), std::nullopt);
  EXPECT_EQ(non_personal_org("Personal"), "Personal");
  EXPECT_EQ(non_personal_org("studio"), "studio");

  EXPECT_EQ(detail_suffix("exit code 2"), ": exit code 2");
  EXPECT_EQ(detail_suffix(std::nullopt), std::nullopt);

  EXPECT_EQ(parse_package_path_owned("a/b/c").error().message(),
            "package path 'a/b/c' must be in 'creator/slug' form (one '/' separator)");
  EXPECT_EQ(parse_package_path_owned("/b").error().message(),
            "'' in package path '/b' must be lowercase ASCII alphanumeric or hyphens, with no "
            "leading or trailing hyphen");
  EXPECT_EQ(parse_package_path_owned("acme/rig")->slash(), 4u);
}

TEST(SmallRulesTest, DraftDataIsThePayloadAlone) {
  EXPECT_EQ(teams::draft_data(std::nullopt), std::nullopt);
  const auto payload = nlohmann::json::parse(R"({"name":"Shot 12","packageIds":[]})");
  EXPECT_EQ(teams::draft_data(
                TeamProjectDraft{"p1", "studio", "fx", payload, "2024-05-01T10:20:30+00:00"}),
            payload);
  // A draft whose payload is JSON null still gives its payload.
  EXPECT_EQ(teams::draft_data(TeamProjectDraft{"p1", "studio", "fx", nullptr, ""}),
            nlohmann::json());
}

TEST(SmallRulesTest, ImageExtensionFromUrl) {
  const struct {
    std::string_view url;
    std::optional<std::string> expected;
  } cases[] = {
      {"https://cdn.example.com/p/banner.JPEG?X-Amz-Signature=1.png", "jpg"},
      {"https://cdn.example.com/p/banner.jpg", "jpg"},
      {"https://cdn.example.com/p/splash.webp", "webp"},
      {"https://cdn.example.com/p/splash.PnG?x", "png"},
      {"https://cdn.example.com/p/image.gif", std::nullopt},
      {"https://cdn.example.com/p/image", std::nullopt},
      {"https://cdn.example.com/p/image.png#top", std::nullopt},
      {"https://cdn.example.com/p/image.", std::nullopt},
      {"png", "png"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.url);
    EXPECT_EQ(image_extension_from_url(c.url), c.expected);
  }
}

TEST(LabelledErrorsTest, MessagesAndCodes) {
  const struct {
    AppError error;
    ErrorCode code;
    std::string_view message;
  } cases[] = {
      {records::shared_project_without_houdini_version(), ErrorCode::ValidationError,
       "Shared project has no Houdini version set"},
      {records::script_without_command_for_os("build", "acme/rig"), ErrorCode::PackageError,
       "Script 'build' in package 'acme/rig' has no command for the current OS"},
      {records::script_not_found("build", "acme/rig"), ErrorCode::PackageError,
       "Script 'build' not found in package 'acme/rig'"},
      {records::failed_to_list_dependencies("bad lock"), ErrorCode::PackageError,
       "Failed to list dependencies: bad lock"},
      {records::failed_to_serialize_package_json("oops"), ErrorCode::InternalError,
       "Failed to serialize package.json: oops"},
      {records::failed_to_build_download_client("tls"), ErrorCode::InternalError,
       "Failed to build download client: tls"},
      {records::failed_to_create_downloads_dir("denied"), ErrorCode::FilesystemError,
       "Failed to create downloads dir: denied"},
      {records::failed_to_create_profiles_dir("/h/.brackenfold/logs/profiles", "denied"),
       ErrorCode::FilesystemError,
       "Failed to create profiles dir /h/.brackenfold/logs/profiles: denied"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.error.code, c.code);
    EXPECT_EQ(c.error.message, c.message);
    EXPECT_EQ(c.error.status, std::nullopt);
  }
}

struct ChainedError {
  std::string text;
  std::vector<std::string> below;
  std::string message() const { return text; }
  std::vector<std::string> causes() const { return below; }
};
struct PlainError {
  std::string message() const { return "plain"; }
};

TEST(ErrorChainTest, TheErrorThenEachCause) {
  EXPECT_EQ(records::format_error_chain(PlainError{}), "plain");
  EXPECT_EQ(records::format_error_chain(ChainedError{"sync failed", {}}), "sync failed");
  EXPECT_EQ(records::format_error_chain(ChainedError{"sync failed", {"network error", "refused"}}),
            "sync failed: network error: refused");
}

} // namespace
} // namespace desktop::api
