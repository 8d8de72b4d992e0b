// The skill documents stay true to the program: the schema reference documents exactly the
// fields the manifest reader accepts, every TOML example reads as the document says (its error
// word for word, or no error), the starter manifest and the VS Code template are valid, and
// every remote tool and `zel` command a document names exists.
#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <regex>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "base/codec/descriptor.hpp"
#include "desktop/claude/skills/plugin_skills.hpp"
#include "desktop/remote_api/remote_commands.hpp"
#include "skill_documents.hpp"
#include "zel/package/manifest.hpp"

namespace desktop::claude {
namespace {

using namespace skill_test;

using Keys = std::set<std::string>;

// The keys each documented table of the reader takes, read from the reader's own descriptors:
// the table paths are the ones schema.md's headings use, with `<VAR>`, `<id>` and `<name>` for
// the names a user chooses.
std::map<std::string, Keys> accepted_tables() {
  namespace codec = base::codec;
  namespace pkg = zel::package;
  const auto keys = [](std::initializer_list<const codec::RecordDesc*> records) {
    Keys out;
    for (const codec::RecordDesc* record : records)
      for (const codec::Field& field : record->fields) {
        out.emplace(field.key);
        for (std::string_view alias : field.aliases)
          out.emplace(alias);
      }
    return out;
  };
  using codec::Tag;
  return {
      {"package", keys({&pkg::describe(Tag<pkg::PackageInfo>{})})},
      {"compat", keys({&pkg::describe(Tag<pkg::CompatConfig>{})})},
      {"dependencies", keys({&pkg::describe(Tag<pkg::DependencySpec::Registry>{}),
                             &pkg::describe(Tag<pkg::DependencySpec::Url>{}),
                             &pkg::describe(Tag<pkg::DependencySpec::Path>{})})},
      {"python_dependencies", keys({&pkg::describe(Tag<pkg::PythonDependencySpec::Detailed>{})})},
      {"runtime", keys({&pkg::describe(Tag<pkg::ManifestEnvEntry>{})})},
      {"runtime.<VAR>.value", keys({&pkg::describe(Tag<pkg::EnvValueBranch>{})})},
      {"runtime.<VAR>.value.when", keys({&pkg::describe(Tag<pkg::Condition>{})})},
      {"scripts", keys({&pkg::describe(Tag<pkg::ScriptEnv>{})})},
      {"stage", keys({&pkg::describe(Tag<pkg::StageConfig>{})})},
      {"stage.platform.<id>", keys({&pkg::describe(Tag<pkg::StagePlatformRules>{})})},
      {"stage.platform.<id>.place", keys({&pkg::describe(Tag<pkg::PlaceRule>{})})},
      {"stage.profile.<name>", keys({&pkg::describe(Tag<pkg::StageProfileRules>{})})},
      {"operators", keys({&pkg::describe(Tag<pkg::OperatorDecl>{})})},
      {"registries", keys({&pkg::describe(Tag<pkg::RegistryConfig>{})})},
  };
}

// schema.md's tables: under each heading that names a TOML table ("## [package]",
// "### `[[stage.platform.<id>.place]]`"), the keys of the first column of its field tables.
std::map<std::string, Keys> documented_tables(std::string_view schema) {
  static const std::regex heading(R"(^#+ .*?\[\[?([A-Za-z_.<>-]+)\]\]?)");
  static const std::regex row(R"(^\| `([^`]+)` \|)");
  std::map<std::string, Keys> tables;
  std::string current;
  bool in_fence = false;
  for (const std::string& line : lines_of(schema)) {
    if (line.starts_with("```"))
      in_fence = !in_fence;
    if (in_fence)
      continue;
    std::smatch match;
    if (line.starts_with("#")) {
      current = std::regex_search(line, match, heading) ? match[1].str() : "";
      if (!current.empty())
        tables[current];
    } else if (!current.empty() && std::regex_search(line, match, row)) {
      tables[current].insert(match[1].str());
    }
  }
  return tables;
}

TEST(SkillDocuments, TheSchemaDocumentsEveryTableAndFieldTheReaderAcceptsAndNoOther) {
  const auto accepted = accepted_tables();
  const auto documented = documented_tables(skill_file("zel-manifest", "reference/schema.md"));

  Keys top_level;
  for (const auto& field :
       zel::package::describe(base::codec::Tag<zel::package::PackageManifest>{}).fields)
    top_level.emplace(field.key);
  Keys documented_top;
  for (const auto& [path, keys] : documented)
    documented_top.insert(path.substr(0, path.find('.')));
  EXPECT_EQ(documented_top, top_level);

  for (const auto& [path, keys] : documented) {
    const auto found = accepted.find(path);
    if (found == accepted.end()) {
      ADD_FAILURE() << "schema.md documents [" << path << "], a table the reader does not have";
      continue;
    }
    for (const std::string& key : keys)
      EXPECT_TRUE(found->second.contains(key))
          << "schema.md documents `" << key << "` in [" << path << "]; the reader refuses it";
  }
  for (const auto& [path, keys] : accepted) {
    const auto found = documented.find(path);
    ASSERT_NE(found, documented.end()) << "schema.md leaves out [" << path << "]";
    for (const auto& field : keys) {
      if (field == "package_env") // an alias, named beside `package-env`
        continue;
      EXPECT_TRUE(found->second.contains(field))
          << "schema.md leaves out `" << field << "` of [" << path << "]";
    }
  }
}

// The TOML blocks of a document, each with the error the line after it names, if any
// ("Error: `text`", or with double backticks when the text holds one).
struct TomlExample {
  std::string body;
  std::optional<std::string> error;
};

std::vector<TomlExample> toml_examples(std::string_view text) {
  std::vector<TomlExample> examples;
  const auto lines = lines_of(text);
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (lines[i] != "```toml")
      continue;
    TomlExample example;
    for (++i; i < lines.size() && lines[i] != "```"; ++i)
      example.body += lines[i] + "\n";
    if (i + 2 < lines.size() && lines[i + 1].empty() && lines[i + 2].starts_with("Error: ")) {
      std::string error = lines[i + 2].substr(7);
      const std::size_t fence = error.starts_with("`` ") ? 3 : 1;
      example.error = error.substr(fence, error.size() - 2 * fence);
    }
    examples.push_back(std::move(example));
  }
  return examples;
}

TEST(SkillDocuments, EveryTomlExampleReadsAsItsDocumentSays) {
  // A fragment without its own [package] stands in a package that has one.
  constexpr std::string_view kPackage =
      "[package]\npath = \"acme/tools\"\nname = \"Acme Tools\"\nversion = \"1.0.0\"\n";
  std::size_t examples = 0;
  for (const Document& document : all_documents()) {
    for (const TomlExample& example : toml_examples(document.text)) {
      ++examples;
      const std::string text = example.body.find("[package]") == std::string::npos
                                   ? std::string(kPackage) + example.body
                                   : example.body;
      const auto read = zel::package::read_manifest_text(text);
      if (example.error) {
        ASSERT_FALSE(read.has_value()) << document.name << " expects an error for:\n" << text;
        EXPECT_EQ(read.error().message, *example.error) << document.name << ":\n" << text;
      } else {
        EXPECT_TRUE(read.has_value()) << document.name << ":\n"
                                      << text << "\n-> " << (read ? "" : read.error().message);
      }
    }
  }
  EXPECT_GT(examples, 20u);
}

TEST(SkillDocuments, TheStarterManifestPassesTheManifestReader) {
  const auto read =
      zel::package::read_manifest_text(skill_file("zel-manifest", "templates/zel.toml"));
  ASSERT_TRUE(read.has_value()) << read.error().message;
  EXPECT_EQ(read->package.path.text(), "my-studio/my-package");
}

TEST(SkillDocuments, TheVsCodeTemplateIsJsonWithAttachConfigurationsForEverySystem) {
  const auto launch =
      nlohmann::json::parse(skill_file("houdini-dso-debug", "templates/launch.json"), nullptr,
                            /*allow_exceptions=*/false, /*ignore_comments=*/false);
  ASSERT_FALSE(launch.is_discarded());
  std::set<std::string> names;
  for (const auto& configuration : launch.at("configurations")) {
    EXPECT_EQ(configuration.at("request"), "attach");
    names.insert(configuration.at("name").get<std::string>());
  }
  EXPECT_EQ(names, (std::set<std::string>{
                       "Attach: Houdini (Windows)", "Attach: Houdini (Linux, gdb)",
                       "Attach: Houdini (Linux, lldb)", "Attach: Houdini (macOS, lldb)"}));
}

TEST(SkillDocuments, EveryToolNamedIsACommandOfTheRemoteTable) {
  static const std::regex tool(R"(mcp__brackenfold-desktop__([A-Za-z0-9_]+))");
  std::set<std::string> named;
  for (const Document& document : all_documents()) {
    const std::string text(document.text);
    for (auto it = std::sregex_iterator(text.begin(), text.end(), tool);
         it != std::sregex_iterator(); ++it) {
      named.insert((*it)[1].str());
      EXPECT_NE(remote_api::find_remote_command((*it)[1].str()), nullptr)
          << document.name << " names the tool " << (*it)[0].str();
    }
  }
  for (std::string_view used : {"launch_project", "sessions_list", "sessions_exec_python",
                                "add_dev_package", "sidefx_install_symbols", "run_hython"})
    EXPECT_TRUE(named.contains(std::string(used))) << used;
}

// The commands and options of the `zel` program, as its help documents them.
const std::map<std::string, Keys>& zel_commands() {
  static const std::map<std::string, Keys> commands = {
      {"--version", {}},
      {"--help", {}},
      {"help", {}},
      {"init", {}},
      {"check", {}},
      {"install", {"--locked"}},
      {"build", {"--profile"}},
      {"pack", {"--profile", "--out"}},
      {"search", {}},
      {"info", {}},
  };
  return commands;
}

TEST(SkillDocuments, EveryZelCommandShownIsOneTheProgramHasWithItsOwnOptions) {
  std::set<std::string> shown;
  for (const Document& document : all_documents()) {
    for (const ZelUse& use : zel_uses(document)) {
      shown.insert(use.command);
      const auto command = zel_commands().find(use.command);
      if (command == zel_commands().end()) {
        ADD_FAILURE() << use.document << " shows `zel " << use.command << "`";
        continue;
      }
      for (const std::string& option : use.options)
        EXPECT_TRUE(command->second.contains(option))
            << use.document << " shows `zel " << use.command << " " << option << "`";
    }
  }
  for (std::string_view command : {"--version", "check", "install", "build", "pack", "init"})
    EXPECT_TRUE(shown.contains(std::string(command))) << command;
}

TEST(SkillDocuments, EachSkillOpensWithItsFrontMatter) {
  const std::map<std::string_view, std::string_view> tools = {
      {"zel-manifest", "Read, Edit, Write, Bash(zel:*)"},
      {"houdini-dso-debug", "Read, Edit, Write, Bash, Grep, Glob"},
      {"houdini-scene-debug", "Read, Edit, Write, Bash"},
  };
  for (const auto& [skill, allowed] : tools) {
    const std::string_view text = skill_file(skill, "SKILL.md");
    const std::size_t end = text.find("\n---\n", 4);
    ASSERT_TRUE(text.starts_with("---\n") && end != std::string_view::npos) << skill;
    const std::string_view front = text.substr(0, end + 1);
    EXPECT_TRUE(front.starts_with("---\nname: " + std::string(skill) + "\n")) << skill;
    EXPECT_NE(front.find("\ndescription: >\n"), std::string_view::npos) << skill;
    EXPECT_NE(front.find("\nwhen_to_use: >\n"), std::string_view::npos) << skill;
    EXPECT_NE(front.find("\nallowed-tools: " + std::string(allowed) + "\n"), std::string_view::npos)
        << skill;
  }
}

} // namespace
} // namespace desktop::claude
