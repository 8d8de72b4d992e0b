#include "desktop/prepare/required_vars.hpp"

#include <gtest/gtest.h>

namespace desktop::prepare {
namespace {

TEST(RequiredVarsTest, MissingVariablesAreSortedAndNamedOnce) {
  const std::vector<PackageEnvVarView> vars{
      {"MY_VAR", "", true, "p2"},   {"MY_VAR", "", true, "p1"}, {"B_VAR", "", true, "q"},
      {"A_VAR", "", true, "p"},     {"BLANK", " ", true, "r"},  {"SET_BY_PKG", "x", true, "s"},
      {"OPTIONAL", "", false, "t"}, {"SET", "", true, "u"},     {"OFF", "", true, "v"}};
  Project project;
  project.env_vars = {{"BLANK", " "}, {"SET", "value"}, {"OFF", "value"}};
  project.disabled_env_vars = {"OFF"};

  EXPECT_EQ(collect_missing_required_vars(vars, project_env_map(project)),
            (std::vector<MissingEnvVar>{
                {"A_VAR", "p"}, {"BLANK", "r"}, {"B_VAR", "q"}, {"MY_VAR", "p1"}, {"OFF", "v"}}));
}

TEST(RequiredVarsTest, MessagesForOneAndForSeveral) {
  EXPECT_EQ(missing_required_var_error({{"MY_VAR", "p1"}}),
            "This project is missing a required package variable: MY_VAR (from p1). Open the "
            "project and set it on the package's card, where it is shown as a required field — "
            "or use that package's Configure… button if it has one.");
  EXPECT_EQ(missing_required_var_error({{"A_VAR", "p"}, {"B_VAR", "q"}}),
            "This project is missing 2 required package variables: A_VAR (from p), B_VAR (from "
            "q). Open the project and set them on their package cards, where each is shown as a "
            "required field — or use a package's Configure… button if it has one.");
}

// The package variables come from the source the check is handed: asked for the project's id and
// its enabled requests, never when it has none, and a source that fails lets the project through.
TEST(RequiredVarsTest, TheCheckReadsTheVariablesItIsHanded) {
  std::vector<std::pair<std::string, std::vector<std::string>>> asked;
  std::expected<std::vector<packages::PackageEnvVar>, AppError> rows =
      std::vector<packages::PackageEnvVar>{{"NEEDED", "set", "", "acme/needy", true},
                                           {"OPTIONAL", "set", "", "acme/needy", false}};
  const PackageEnvVarSource source = [&](const std::string& id,
                                         const std::vector<std::string>& specs) {
    asked.emplace_back(id, specs);
    return rows;
  };
  Project project;
  project.id = "p-1";
  project.include_default_package = false;
  EXPECT_TRUE(check_required_env_vars(project, source));
  EXPECT_TRUE(asked.empty()) << "no packages, nothing to resolve";

  project.package_ids = {"acme/needy"};
  const auto refused = check_required_env_vars(project, source);
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().code, ErrorCode::ValidationError);
  EXPECT_EQ(refused.error().message, missing_required_var_error({{"NEEDED", "acme/needy"}}));
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(asked[0], (std::pair<std::string, std::vector<std::string>>{"p-1", {"acme/needy"}}));

  project.env_vars = {{"NEEDED", "on"}};
  EXPECT_TRUE(check_required_env_vars(project, source));
  project.disabled_env_vars = {"NEEDED"};
  EXPECT_FALSE(check_required_env_vars(project, source)) << "a switched-off value counts as none";

  rows = std::unexpected(AppError{ErrorCode::InternalError, "store unreadable"});
  EXPECT_TRUE(check_required_env_vars(project, source));
}

} // namespace
} // namespace desktop::prepare
