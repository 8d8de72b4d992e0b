// The command registry: the 140 entries in table order with their argument keys, types,
// result forms, run modes and documentation, and the types building it describes.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "base/codec/type_describe.hpp"
#include "desktop/bindings/registry.hpp"

namespace desktop::bindings {
namespace {

using base::codec::Primitive;
using base::codec::TypeExpr;

struct Registry : ::testing::Test {
  base::codec::TypeCollection types;
  std::vector<TypedCommand> commands = collect_typed_commands(types);

  const TypedCommand& command(std::string_view name) const {
    const auto it = std::find_if(commands.begin(), commands.end(),
                                 [&](const TypedCommand& c) { return c.name == name; });
    EXPECT_NE(it, commands.end()) << name;
    return *it;
  }
  std::vector<std::string> arg_keys(std::string_view name) const {
    std::vector<std::string> keys;
    for (const auto& [arg, type] : command(name).args)
      keys.push_back(camel_case_key(arg));
    return keys;
  }
};

TEST_F(Registry, HoldsTheCommandsInTableOrderOnceEach) {
  ASSERT_EQ(commands.size(), 140u);
  EXPECT_EQ(commands.front().name, "get_projects");
  EXPECT_EQ(commands[27].name, "report_frontend_error");
  EXPECT_EQ(commands[107].name, "take_recovery_notice");
  EXPECT_EQ(commands.back().name, "stop_background_sync");
  std::set<std::string_view> names;
  for (const auto& c : commands) {
    EXPECT_TRUE(names.insert(c.name).second) << c.name;
    EXPECT_EQ(find_command(c.name)->name, c.name);
    EXPECT_FALSE(c.deprecated);
  }
  EXPECT_EQ(find_command("get_project"), nullptr);
  EXPECT_EQ(find_command("get_projects "), nullptr);
  const auto documented = std::count_if(commands.begin(), commands.end(),
                                        [](const TypedCommand& c) { return !c.doc.empty(); });
  EXPECT_EQ(documented, 67);
  EXPECT_EQ(command("sync_push_projects").doc,
            " Pushes locally modified projects to the cloud service.");
}

TEST_F(Registry, ArgumentKeysAreTheCamelCaseOfTheParameterNames) {
  EXPECT_TRUE(command("get_projects").args.empty());
  EXPECT_TRUE(command("auth_login_initiate").args.empty());
  EXPECT_TRUE(command("stop_background_sync").args.empty());
  EXPECT_EQ(arg_keys("create_project"), std::vector<std::string>{"request"});
  EXPECT_EQ(arg_keys("creator_create_package"), std::vector<std::string>{"request"});
  EXPECT_EQ(arg_keys("team_create"), (std::vector<std::string>{"orgSlug", "request"}));
  EXPECT_EQ(arg_keys("run_hython"),
            (std::vector<std::string>{"projectId", "code", "scriptPath", "args", "useDevOverrides",
                                      "timeoutSecs", "maxMemoryMb"}));
  EXPECT_EQ(arg_keys("add_local_package"), (std::vector<std::string>{"path", "targetId"}));
  EXPECT_EQ(arg_keys("remove_local_package"), (std::vector<std::string>{"name", "targetId"}));
  EXPECT_EQ(command("project_upload_banner_bytes").args[1].first, "base64_bytes");
  EXPECT_EQ(camel_case_key("base64_bytes"), "base64Bytes");
  EXPECT_EQ(camel_case_key("max_memory_mb"), "maxMemoryMb");
}

TEST_F(Registry, ResultFormsAndRunModes) {
  std::set<std::string_view> inline_commands;
  std::set<std::string_view> infallible;
  for (const auto& c : commands) {
    if (!c.is_async)
      inline_commands.insert(c.name);
    if (c.result.form != ResultForm::Fallible) {
      infallible.insert(c.name);
      EXPECT_FALSE(c.result.error.has_value()) << c.name;
    } else {
      ASSERT_TRUE(c.result.error.has_value()) << c.name;
      EXPECT_EQ(c.result.error->name, "AppError") << c.name;
    }
  }
  EXPECT_EQ(inline_commands,
            (std::set<std::string_view>{"report_frontend_error", "sessions_list", "sessions_kill",
                                        "sessions_focus", "sessions_list_autosaves",
                                        "sessions_recover", "sessions_set_name"}));
  EXPECT_EQ(infallible,
            (std::set<std::string_view>{"report_frontend_error", "sidefx_has_launcher_cli",
                                        "sidefx_get_platform_id"}));
  EXPECT_EQ(command("report_frontend_error").result.form, ResultForm::None);
  EXPECT_EQ(command("sidefx_has_launcher_cli").result.value->primitive, Primitive::Boolean);
  EXPECT_EQ(command("sidefx_get_platform_id").result.value->primitive, Primitive::String);
  EXPECT_FALSE(command("delete_project").result.value.has_value()); // unit
}

TEST_F(Registry, NumericArgumentsAndSpecialResults) {
  std::vector<std::string> f64, u32, u64;
  std::vector<std::string_view> map_results;
  const auto primitive_of = [](const TypeExpr& t) -> const TypeExpr& {
    return t.kind == TypeExpr::Kind::Nullable ? t.children.front() : t;
  };
  for (const auto& c : commands) {
    for (const auto& [name, type] : c.args) {
      const TypeExpr& t = primitive_of(type);
      if (t.kind != TypeExpr::Kind::Primitive)
        continue;
      const std::string where = std::string(c.name) + "." + std::string(name);
      if (t.primitive == Primitive::Float64)
        f64.push_back(where);
      if (t.primitive == Primitive::UInt32)
        u32.push_back(where);
      if (t.primitive == Primitive::UInt64)
        u64.push_back(where);
    }
    if (c.result.value && c.result.value->kind == TypeExpr::Kind::Map)
      map_results.push_back(c.name);
  }
  EXPECT_EQ(f64, std::vector<std::string>{"cropper_open.aspect"});
  EXPECT_EQ(u32, std::vector<std::string>{"read_app_log.max_bytes"});
  EXPECT_EQ(u64, (std::vector<std::string>{"run_hython.timeout_secs", "run_hython.max_memory_mb",
                                           "start_background_sync.interval_seconds"}));
  EXPECT_EQ(map_results, std::vector<std::string_view>{"list_project_houdini_editions"});
  for (const char* name : {"zel_read_package_manifest", "get_credentials", "take_recovery_notice"})
    EXPECT_EQ(command(name).result.value->kind, TypeExpr::Kind::Nullable) << name;
  EXPECT_EQ(command("take_recovery_notice").result.value->children.front().name, "JsonValue");
  EXPECT_EQ(command("team_project_draft_save").args[3].second.name, "JsonValue");
  EXPECT_EQ(command("sessions_bridge_call").args[2].second.kind, TypeExpr::Kind::Nullable);
  EXPECT_EQ(command("sessions_bridge_call").result.value->name, "JsonValue");
}

TEST_F(Registry, DescribesEveryNamedTypeOnceAndNoSessionOfItsOwn) {
  std::set<std::string_view> names;
  for (const auto& [id, entry] : types.entries()) {
    ASSERT_TRUE(entry.has_value()) << id.name;
    EXPECT_TRUE(names.insert(id.name).second) << "two types named " << id.name;
  }
  for (const char* name : {"AppError",        "ErrorCode",
                           "AppErrorDetails", "PublishBlocker",
                           "SideFxBuild",     "Project",
                           "Platform",        "EnvVarMethod",
                           "SyncStatus",      "SessionView",
                           "SessionState",    "SessionSource",
                           "ExitInfo",        "Organization",
                           "TeamMember",      "AvailableTeamMember",
                           "SampleMember",    "PackageIssueKind",
                           "ProfilerKind",    "SharedProjectCache",
                           "CredentialsUser", "HookEnvVar",
                           "PackageEnvVar",   "JsonValue",
                           "HoudiniEdition",  "PackageScriptsSource"}) {
    EXPECT_TRUE(names.contains(name)) << name;
  }
  EXPECT_FALSE(names.contains("Session"));
  const std::size_t before = types.size();
  (void)collect_typed_commands(types);
  EXPECT_EQ(types.size(), before);
}

} // namespace
} // namespace desktop::bindings
