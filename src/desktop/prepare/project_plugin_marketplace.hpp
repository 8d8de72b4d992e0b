// The last step of a preparation: the project's Claude Code marketplace rebuilt from the plugin
// folders its packages name, registered with Claude Code when the user asked for it, and
// unregistered when nothing is left to offer. Nothing here fails the preparation.
#pragma once

#include <expected>
#include <functional>
#include <vector>

#include "desktop/packages/package_resolver.hpp"
#include "desktop/prepare/preparation_context.hpp"

namespace desktop::prepare {

// The packages a project's plugin folders come from, in request order: its enabled package
// requests resolved through its developer links, the store and the registries. Tests hand the
// step packages of their own.
using ResolveProjectPackages =
    std::function<std::expected<std::vector<packages::ResolvedPackage>, AppError>(
        const Project& project)>;

void write_project_plugin_marketplace(const PreparationContext& context);
void write_project_plugin_marketplace(const PreparationContext& context,
                                      const ResolveProjectPackages& resolve_packages);

} // namespace desktop::prepare
