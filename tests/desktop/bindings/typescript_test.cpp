// The front-end's typed declarations: the committed bindings.ts is what the generator writes
// now, and its telling parts read as the contract says.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "desktop/bindings/typescript.hpp"

namespace desktop::bindings {
namespace {

const std::string& generated() {
  static const std::string text = typescript_bindings(build_bindings());
  return text;
}

bool contains(std::string_view text) {
  return generated().find(text) != std::string::npos;
}

TEST(TypeScriptBindings, TheCommittedFileIsUpToDate) {
  const auto path = std::filesystem::path(BF_TESTS_DIR) / "../frontend/src/lib/bindings.ts";
  std::ifstream file(path, std::ios::binary);
  ASSERT_TRUE(file) << path;
  std::stringstream committed;
  committed << file.rdbuf();
  EXPECT_TRUE(committed.str() == generated())
      << "frontend/src/lib/bindings.ts is stale: run scripts/bindings and commit the result";
}

TEST(TypeScriptBindings, CommandsEventsAndTypes) {
  EXPECT_TRUE(contains("  getProjects(): Promise<Project[]> {\n"
                       "    return invoke<Project[]>(\"get_projects\", {});\n"));
  EXPECT_TRUE(contains("  launchProject(projectId: string, useDevOverrides: boolean | null, "
                       "profiler: ProfilerSpec | null): Promise<LaunchResult> {"));
  EXPECT_TRUE(contains("  reportFrontendError(error: FrontendError): Promise<void> {"));
  EXPECT_TRUE(contains("  deleteProject(id: string): Promise<null> {"));
  EXPECT_TRUE(contains("  sidefxHasLauncherCli(): Promise<boolean> {"));
  EXPECT_TRUE(
      contains("  listProjectHoudiniEditions(): Promise<{ [key in string]: HoudiniEdition }> {"));
  EXPECT_TRUE(contains("  oAuthError: typedEvent<OAuthError>(\"o-auth-error\"),\n"));
  EXPECT_TRUE(contains("  sessionChangedEvent: typedEvent<SessionChangedEvent>("));
  EXPECT_TRUE(contains("export type SessionChangedEvent = null;\n"));
  EXPECT_TRUE(contains("export type HoudiniEdition = \"auto\" | \"core\" | \"fx\" | \"indie\" | "
                       "\"apprentice\";\n"));
  EXPECT_TRUE(contains("export type PackageScriptsSource = { type: \"path\" } & {"));
  EXPECT_TRUE(contains("export type JsonValue = null | boolean | number | string | JsonValue[] | "
                       "{ [key in string]: JsonValue };\n"));
  // A flattened session: its keys stand beside projectName, with no "session" key.
  const auto view = generated().find("export type SessionView = {\n  sessionId: string;");
  ASSERT_NE(view, std::string::npos);
  const std::string block = generated().substr(view, generated().find("\n}", view) - view);
  EXPECT_EQ(block.find("session:"), std::string::npos) << block;
  EXPECT_EQ(block.find("token"), std::string::npos) << block;
  EXPECT_EQ(block.find("owned"), std::string::npos) << block;
  EXPECT_NE(block.find("  useDevOverrides?: boolean;"), std::string::npos) << block;
  EXPECT_FALSE(contains("export type Session ="));
  // Optional keys and nullable values are told apart.
  EXPECT_TRUE(contains("  sha256?: string | null;\n"));
  EXPECT_TRUE(contains("  sortOrder?: number | null;\n"));
  EXPECT_TRUE(contains("  exit_code: number | null;\n"));
}

} // namespace
} // namespace desktop::bindings
