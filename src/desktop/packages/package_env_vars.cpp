#include "desktop/packages/package_env_vars.hpp"

#include "base/log/log.hpp"
#include "desktop/packages/package_config.hpp"

namespace desktop::packages {
namespace {

namespace package = ::zel::package;

std::string method_name(package::EnvMethod method) {
  switch (method) {
  case package::EnvMethod::Set: return "set";
  case package::EnvMethod::Prepend: return "prepend";
  case package::EnvMethod::Append: return "append";
  }
  return "set";
}

const std::string* flat_branch(const package::EnvValue::Branches& branches, bool dev) {
  for (const auto& branch : branches) {
    const auto& when = branch.when;
    if (when.houdini || when.os || when.python)
      continue;
    if (!when.install_source || *when.install_source == (dev ? package::InstallSource::Dev
                                                             : package::InstallSource::Registry))
      return &branch.set;
  }
  return nullptr;
}

std::string expanded(std::string text, std::string_view root) {
  constexpr std::string_view kPlaceholder = "$ZEL_PACKAGE_ROOT";
  for (std::size_t at = text.find(kPlaceholder); at != std::string::npos;
       at = text.find(kPlaceholder, at + root.size()))
    text.replace(at, kPlaceholder.size(), root);
  return text;
}

} // namespace

void flatten_package_env_vars(const package::PackageManifest& manifest, std::string_view root,
                              bool expand, bool dev, std::vector<PackageEnvVar>& out) {
  const std::string path(manifest.package.path.text());
  for (const auto& [key, entry] : manifest.runtime) {
    if (!entry.value) {
      out.push_back(PackageEnvVar{key, method_name(entry.method), "", path, true});
      continue;
    }
    std::string text;
    if (const auto* plain = std::get_if<package::EnvValue::Plain>(&entry.value->value)) {
      text = *plain;
    } else {
      const auto* chosen =
          flat_branch(std::get<package::EnvValue::Branches>(entry.value->value), dev);
      if (chosen == nullptr) {
        base::log::debug(kZelTarget,
                         "Skipping conditional env var '{}' from package '{}' \u2014 no flat "
                         "install-source branch for is_dev={}",
                         key, path, dev);
        continue;
      }
      text = *chosen;
    }
    if (expand)
      text = expanded(std::move(text), root);
    out.push_back(
        PackageEnvVar{key, method_name(entry.method), std::move(text), path, entry.required});
  }
}

} // namespace desktop::packages
