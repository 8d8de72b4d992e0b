#include "zel/package/scaffold.hpp"

#include <fmt/format.h>

#include "base/log/panic.hpp"
#include "zel/package/manifest_writer.hpp"

namespace zel::package {

namespace {

constexpr std::string_view kRoot = "$ZEL_PACKAGE_ROOT";

std::string readme(const PackageInfo& info) {
  return fmt::format("# {}\n"
                     "\n"
                     "{}\n"
                     "\n"
                     "## Installation\n"
                     "\n"
                     "Add \"{}\" to the [dependencies] of your package's zel.toml, then "
                     "install:\n"
                     "\n"
                     "```bash\n"
                     "zel install\n"
                     "```\n"
                     "\n"
                     "## Usage\n"
                     "\n"
                     "This package provides Houdini assets and tools for enhanced workflow "
                     "capabilities.\n"
                     "\n"
                     "## Development\n"
                     "\n"
                     "### Building\n"
                     "\n"
                     "```bash\n"
                     "zel build\n"
                     "```\n"
                     "\n"
                     "### Testing\n"
                     "\n"
                     "```bash\n"
                     "zel build --profile test\n"
                     "```\n"
                     "\n"
                     "## License\n"
                     "\n"
                     "{}\n",
                     info.name, info.description.value_or("A Houdini package"), info.path.text(),
                     info.license.value_or("MIT"));
}

constexpr std::string_view kGitignore = "# Python\n"
                                        "__pycache__/\n"
                                        "*.py[cod]\n"
                                        "*$py.class\n"
                                        "*.so\n"
                                        ".Python\n"
                                        "build/\n"
                                        "develop-eggs/\n"
                                        "dist/\n"
                                        "downloads/\n"
                                        "eggs/\n"
                                        ".eggs/\n"
                                        "lib/\n"
                                        "lib64/\n"
                                        "parts/\n"
                                        "sdist/\n"
                                        "var/\n"
                                        "wheels/\n"
                                        "*.egg-info/\n"
                                        ".installed.cfg\n"
                                        "*.egg\n"
                                        "MANIFEST\n"
                                        "\n"
                                        "# Houdini\n"
                                        "*.hip.bak\n"
                                        "*.hipnc.bak\n"
                                        "*.hiplc.bak\n"
                                        "backup/\n"
                                        "*.log\n"
                                        "\n"
                                        "# ZEL\n"
                                        ".zel/\n"
                                        "*.zel-lock\n"
                                        "\n"
                                        "# IDE\n"
                                        ".vscode/\n"
                                        ".idea/\n"
                                        "*.swp\n"
                                        "*.swo\n"
                                        "\n"
                                        "# OS\n"
                                        ".DS_Store\n"
                                        "Thumbs.db\n";

// The module's own version, whatever the package's.
constexpr std::string_view kPythonInit = "\"\"\"\n"
                                         "Houdini package Python module.\n"
                                         "\"\"\"\n"
                                         "\n"
                                         "__version__ = \"1.0.0\"\n";

HoudiniEnvValue prepend_root(std::string_view folder) {
  return HoudiniEnvValue{
      HoudiniEnvValue::List{HoudiniEnvMethod::Prepend, {fmt::format("{}/{}", kRoot, folder)}}};
}

} // namespace

PackageManifest new_package_manifest(PackagePath path, std::string name, std::string version,
                                     std::optional<std::string> description,
                                     std::vector<std::string> authors,
                                     std::optional<std::string> license) {
  auto range = parse_houdini_range("^21");
  if (!range)
    base::panic("default range is well-formed");
  PackageInfo info{std::move(path)};
  info.name = std::move(name);
  info.version = std::move(version);
  info.description = std::move(description);
  info.authors = std::move(authors);
  info.license = std::move(license);
  info.readme = "README.md";
  info.keywords = {"houdini"};
  return PackageManifest{std::move(info), CompatConfig{std::move(*range), {}}};
}

std::expected<HoudiniPackage, ConditionError>
template_houdini_package(const PackageManifest& manifest) {
  HoudiniPackage package;
  package.hpath = std::vector<std::string>{std::string(kRoot)};
  std::vector<HoudiniEnvSetting> env = {
      {"PYTHONPATH", prepend_root("python")},
      {"HOUDINI_SCRIPT_PATH", prepend_root("scripts")},
  };
  for (const auto& [name, entry] : manifest.runtime) {
    auto value = env_value_to_houdini(entry, {}, /*dev_install=*/false);
    if (!value)
      return std::unexpected(value.error());
    if (!value->is_none())
      env.push_back(HoudiniEnvSetting{name, std::move(*value)});
  }
  package.env = std::move(env);
  if (manifest.compat.houdini)
    package.enable = compile_validated_houdini_requirement(*manifest.compat.houdini);
  return package;
}

PackageTemplate render_package_template(const PackageManifest& manifest, bool bare) {
  PackageTemplate out;
  out.bare = bare;
  out.files.emplace("zel.toml", manifest_to_toml(manifest));
  if (bare)
    return out;

  out.directories = {"otls", "python", "scripts", "presets", "config", "tests"};
  auto package = template_houdini_package(manifest);
  if (!package)
    base::panic("template manifest passes validate()");
  out.files.emplace("package.json", houdini_package_to_json(*package));
  out.files.emplace("README.md", readme(manifest.package));
  out.files.emplace(".gitignore", std::string(kGitignore));
  out.files.emplace("python/__init__.py", std::string(kPythonInit));
  for (std::string_view folder : {"otls", "scripts", "presets", "config", "tests"})
    out.files.emplace(fmt::format("{}/.gitkeep", folder), std::string());
  return out;
}

} // namespace zel::package
