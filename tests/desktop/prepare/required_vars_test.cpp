#include "desktop/prepare/required_vars.hpp"

#include <gtest/gtest.h>

namespace desktop::commands {
namespace {

using utils::MissingEnvVar;
using utils::PackageEnvVarView;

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

} // namespace
} // namespace desktop::commands
