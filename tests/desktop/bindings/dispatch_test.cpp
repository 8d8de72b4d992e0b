// The dispatcher: served commands read their arguments by key and answer with their JSON
// result or their AppError; commands whose subsystem is not built are unknown.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <stdexcept>

#include "desktop/bindings/command_decl.hpp"
#include "desktop/bindings/command_table.hpp"
#include "desktop/bindings/dispatch.hpp"
#include "desktop/db/meta.hpp"
#include "desktop/db/recovery.hpp"
#include "fakes/capturing_log.hpp"
#include "fakes/command_call.hpp"
#include "fakes/temp_home.hpp"

namespace desktop::bindings {
namespace {

// Dispatches one call and returns its answer; none when the command is unknown.
std::optional<fakes::CommandAnswer> call(std::string_view command, std::string_view args,
                                         ArgKeys keys = ArgKeys::CamelCase) {
  return fakes::call_command(command, args, keys);
}

struct Dispatch : ::testing::Test {
  fakes::TempHome home;
  void SetUp() override { ASSERT_TRUE(db::init_db_with_recovery()); }
};

TEST_F(Dispatch, UnknownAndUnbuiltCommandsAreNotServed) {
  EXPECT_FALSE(call("no_such_command", "{}").has_value());
  for (const auto& def : make_command_table()) {
    if (!def.served()) {
      EXPECT_FALSE(call(def.name, "{}").has_value()) << def.name;
    }
  }
  EXPECT_FALSE(call("take_recovery_notice ", "{}").has_value());
}

TEST_F(Dispatch, TheRecoveryNoticeIsTakenOnce) {
  auto db = db::open_db();
  ASSERT_TRUE(db);
  ASSERT_TRUE(db::meta_set(*db, db::kPendingRecoveryNoticeKey,
                           R"({"at":"2024-01-01T00:00:00+00:00","quarantineDir":"/q",)"
                           R"("reason":"database_reset"})"));
  const auto first = call("take_recovery_notice", "{}");
  ASSERT_TRUE(first && first->ok);
  EXPECT_EQ(first->json,
            R"({"at":"2024-01-01T00:00:00+00:00","quarantineDir":"/q","reason":"database_reset"})");
  const auto second = call("take_recovery_notice", "{}");
  ASSERT_TRUE(second && second->ok);
  EXPECT_EQ(second->json, "null");

  ASSERT_TRUE(db::meta_set(*db, db::kPendingRecoveryNoticeKey, "{oops"));
  const auto broken = call("take_recovery_notice", "");
  ASSERT_TRUE(broken && !broken->ok);
  EXPECT_TRUE(broken->json.starts_with(
      R"({"code":"internal_error","message":"Stored recovery notice is not valid JSON: )"))
      << broken->json;
  EXPECT_TRUE(*db::meta_get(*db, db::kPendingRecoveryNoticeKey)); // kept
}

TEST_F(Dispatch, ArgumentsAreReadByKeyWithTheFrameworkErrors) {
  struct Case {
    std::string_view command;
    std::string_view args;
    std::string_view rejection;
  };
  const Case cases[] = {
      {"list_dev_packages", "{}",
       "invalid args `targetId` for command `list_dev_packages`: command list_dev_packages "
       "missing required key targetId"},
      {"list_dev_packages", R"({"targetId":5})",
       "invalid args `targetId` for command `list_dev_packages`: invalid type: integer `5`, "
       "expected a string"},
      {"list_dev_packages", "[]",
       "invalid args `targetId` for command `list_dev_packages`: command list_dev_packages "
       "missing required key targetId"},
      {"report_frontend_error", R"({"error":{"title":"t"}})",
       "invalid args `error` for command `report_frontend_error`: missing field `message`"},
      {"team_project_draft_save", R"({"projectId":"p","orgSlug":"o","teamSlug":"t"})",
       "invalid args `data` for command `team_project_draft_save`: command "
       "team_project_draft_save missing required key data"},
  };
  for (const auto& c : cases) {
    const auto answer = call(c.command, c.args);
    ASSERT_TRUE(answer) << c.command;
    EXPECT_FALSE(answer->ok);
    EXPECT_EQ(answer->json, "\"" + std::string(c.rejection) + "\"") << c.args;
  }
  const auto not_json = call("list_dev_packages", "{");
  ASSERT_TRUE(not_json);
  EXPECT_FALSE(not_json->ok);
  EXPECT_EQ(not_json->json, "\"invalid args for command `list_dev_packages`: EOF while parsing "
                            "an object at line 1 column 1\"");
}

TEST_F(Dispatch, RecordArgumentsAreReadFromTheTextAsWritten) {
  struct Case {
    std::string_view args;
    std::string_view rejection; // empty: the call goes through
  };
  const Case cases[] = {
      // A field given twice is refused, never taken with its last value.
      {R"({"error":{"title":"a","title":"b","message":"m"}})",
       "invalid args `error` for command `report_frontend_error`: duplicate field `title`"},
      {R"({"error":{"title":"a","message":"m","context":{"k":1},"context":null}})",
       "invalid args `error` for command `report_frontend_error`: duplicate field `context`"},
      // Keys the command does not take are skipped whatever they hold; a repeated argument
      // key counts with its last value.
      {R"({"other":[1,{"x":null}],"error":5,"error":{"title":"t","message":"m"}})", ""},
      // The whole text is checked first, beyond the arguments too.
      {R"({"error":{"title":"t","message":"m"},"other":[1,})",
       "invalid args for command `report_frontend_error`: expected value at line 1 column 49"},
  };
  for (const auto& c : cases) {
    const auto answer = call("report_frontend_error", c.args);
    ASSERT_TRUE(answer) << c.args;
    if (c.rejection.empty()) {
      EXPECT_TRUE(answer->ok) << answer->json;
    } else {
      EXPECT_FALSE(answer->ok);
      EXPECT_EQ(answer->json, "\"" + std::string(c.rejection) + "\"") << c.args;
    }
  }
}

std::expected<Unit, AppError> throwing_handler(const context::CommandContext&, std::string what) {
  throw std::runtime_error(what);
}

TEST_F(Dispatch, AnExceptionOutOfAHandlerIsAnsweredAsAnInternalErrorAndLogged) {
  fakes::CapturingLog log;
  const CommandDef def =
      fallible<Unit, std::string>("explode", {"what"}, kAsync, "", &throwing_handler);
  std::optional<fakes::CommandAnswer> answer;
  webview::Reply reply(
      [&](bool ok, std::string json) {
        answer = {ok, std::move(json)};
      },
      "explode");
  run_command(def, context::CommandContext{}, R"({"what":"Is a directory"})", reply);
  ASSERT_TRUE(answer);
  EXPECT_FALSE(answer->ok);
  EXPECT_EQ(answer->json, R"({"code":"internal_error","message":"Command explode failed )"
                          R"(unexpectedly: Is a directory"})");
  const auto records = log.records();
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0].level, base::log::Level::Error);
  EXPECT_EQ(records[0].message, "command explode failed unexpectedly: Is a directory");
}

TEST_F(Dispatch, DraftsRoundTripThroughTheirCommands) {
  const auto saved =
      call("team_project_draft_save", R"({"projectId":"p1","orgSlug":"acme","teamSlug":"fx",)"
                                      R"("data":{"name":"N","z":-0,"a":1}})");
  ASSERT_TRUE(saved && saved->ok) << (saved ? saved->json : "");
  EXPECT_TRUE(saved->json.starts_with(
      R"({"projectId":"p1","orgSlug":"acme","teamSlug":"fx","data":{"a":1,"name":"N","z":-0.0},)"))
      << saved->json;
  const auto listed = call("team_project_draft_list", "{}");
  ASSERT_TRUE(listed && listed->ok);
  EXPECT_TRUE(listed->json.starts_with(R"([{"projectId":"p1",)")) << listed->json;
  const auto deleted = call("team_project_draft_delete", R"({"projectId":"p1"})");
  ASSERT_TRUE(deleted && deleted->ok);
  EXPECT_EQ(deleted->json, "null");
  EXPECT_EQ(call("team_project_draft_list", "{}")->json, "[]");
}

TEST_F(Dispatch, SnakeCaseKeysForOtherCallers) {
  EXPECT_EQ(call("team_project_draft_delete", R"({"project_id":"p"})", ArgKeys::SnakeCase)->json,
            "null");
  EXPECT_FALSE(call("team_project_draft_delete", R"({"project_id":"p"})")->ok);
}

TEST_F(Dispatch, FrontendErrorsAreLoggedUnderTheirTarget) {
  fakes::CapturingLog log;
  EXPECT_EQ(call("report_frontend_error", R"({"error":{"title":"Upload","message":"boom"}})")->json,
            "null");
  ASSERT_TRUE(call("report_frontend_error",
                   R"({"error":{"title":"T","message":"m","context":{"slug":"a/b","n":1}}})")
                  ->ok);
  ASSERT_TRUE(
      call("report_frontend_error", R"({"error":{"title":"T","message":"m","context":null}})")->ok);
  const auto records = log.records();
  ASSERT_EQ(records.size(), 3u);
  EXPECT_EQ(records[0].target, "frontend");
  EXPECT_EQ(records[0].level, base::log::Level::Error);
  EXPECT_EQ(records[0].message, "Upload: boom");
  EXPECT_EQ(records[1].message, R"(T: m | context={"n":1,"slug":"a/b"})");
  EXPECT_EQ(records[2].message, "T: m");
}

TEST_F(Dispatch, ManifestSummaryOrNullOrTheReadError) {
  const auto folder = home.path() / "pkg";
  std::filesystem::create_directories(folder);
  const std::string args = R"({"path":")" + folder.string() + R"("})";
  EXPECT_EQ(call("zel_read_package_manifest", args)->json, "null");
  std::ofstream(folder / "zel.toml")
      << "[package]\npath = \"acme/tool\"\nname = \"Tool\"\n"
         "version = \"1.0.0\"\n[compat]\nhoudini = \">=20.5, <=22\"\n";
  const auto read = call("zel_read_package_manifest", args);
  ASSERT_TRUE(read && read->ok) << read->json;
  EXPECT_EQ(read->json, R"({"path":"acme/tool","name":"Tool","version":"1.0.0",)"
                        R"("description":null,"houdiniMin":"20.5","houdiniMax":"22"})");
  std::ofstream(folder / "zel.toml") << "not toml [";
  const auto broken = call("zel_read_package_manifest", args);
  ASSERT_TRUE(broken);
  EXPECT_FALSE(broken->ok);
  EXPECT_TRUE(
      broken->json.starts_with(R"({"code":"package_error","message":"Failed to parse zel.toml: )"))
      << broken->json;
}

} // namespace
} // namespace desktop::bindings
