#include "webview/modules/path_module.hpp"

#include "webview/app/app.hpp"
#include "webview/bridge/json_args.hpp"
#include "webview/paths/base_dirs.hpp"

#include "platform/process/self_process.hpp"

namespace webview {
namespace {

using Json = nlohmann::json;

struct NoParent {
  std::string message() const { return "Couldn't get the parent directory"; }
};
struct NoExtension {
  std::string message() const { return "Couldn't get the extension of the file"; }
};
struct NoBasename {
  std::string message() const { return "Couldn't get the basename"; }
};

using PathError =
    base::ErrorFamily<ArgsError, BaseDirError, NoParent, NoExtension, NoBasename, UnknownCommand>;
using Result = std::expected<Json, PathError>;

std::string normalized(const std::filesystem::path& path) {
  if (path.empty())
    return ".";
  auto text = path.lexically_normal().string();
  return text.empty() ? "." : text;
}

Result resolve_directory(const JsonArgs& args, const AppHandle& app) {
  auto name = args.string("directory");
  if (!name)
    return std::unexpected(name.error());
  auto base = base_directory(*name, app.context().config.identifier);
  if (!base)
    return std::unexpected(base.error());
  auto rest = args.optional_string("path");
  if (!rest)
    return std::unexpected(rest.error());
  if (!*rest || (*rest)->empty())
    return Json(base->string());
  const std::filesystem::path child(**rest);
  if (child.is_absolute())
    return std::unexpected(ArgsError(args.invalid("path", "must be relative to the directory")));
  return Json(normalized(*base / child));
}

Result resolve(const JsonArgs& args) {
  auto parts = args.strings("paths");
  if (!parts)
    return std::unexpected(parts.error());
  std::filesystem::path out = platform::current_dir();
  for (const auto& part : *parts)
    out /= part; // an absolute part starts over, as resolving asks
  std::string text = normalized(out);
  if (text.size() > 1 && text.back() == '/')
    text.pop_back();
  return Json(text);
}

Result join(const JsonArgs& args) {
  auto parts = args.strings("paths");
  if (!parts)
    return std::unexpected(parts.error());
  std::string joined;
  for (const auto& part : *parts) {
    if (part.empty())
      continue;
    if (!joined.empty() && joined.back() != '/')
      joined.push_back('/');
    joined += part;
  }
  return Json(normalized(joined));
}

Result dirname(const std::string& path) {
  const std::filesystem::path p(path);
  const auto parent = p.lexically_normal().parent_path();
  if (path.empty() || (parent.empty() && !p.has_root_directory()))
    return std::unexpected(NoParent{});
  if (parent.empty())
    return Json("/");
  return Json(parent.string());
}

Result extname(const std::string& path) {
  const auto ext = std::filesystem::path(path).extension().string();
  if (ext.size() < 2)
    return std::unexpected(NoExtension{});
  return Json(ext.substr(1));
}

Result basename(const JsonArgs& args, const std::string& path) {
  std::filesystem::path p(path);
  if (!p.has_filename())
    p = p.parent_path();
  std::string name = p.filename().string();
  if (name.empty() || name == "." || name == "..")
    return std::unexpected(NoBasename{});
  auto ext = args.optional_string("ext");
  if (!ext)
    return std::unexpected(ext.error());
  if (*ext && !(*ext)->empty()) {
    const std::string suffix = (*ext)->front() == '.' ? **ext : "." + **ext;
    if (name.size() > suffix.size() && name.ends_with(suffix))
      name.resize(name.size() - suffix.size());
  }
  return Json(name);
}

Result run_path_command(const std::string& command, const JsonArgs& args, const AppHandle& app) {
  if (command == "resolve_directory")
    return resolve_directory(args, app);
  if (command == "resolve")
    return resolve(args);
  if (command == "join")
    return join(args);
  auto path = args.string("path");
  if (!path)
    return std::unexpected(path.error());
  if (command == "normalize")
    return Json(path->empty() ? std::string(".") : normalized(*path));
  if (command == "dirname")
    return dirname(*path);
  if (command == "extname")
    return extname(*path);
  if (command == "basename")
    return basename(args, *path);
  if (command == "is_absolute")
    return Json(std::filesystem::path(*path).is_absolute());
  return std::unexpected(UnknownCommand{"plugin:path|" + command});
}

} // namespace

void serve_path_command(const AppHandle& app, Invocation inv) {
  auto args = JsonArgs::parse(inv.args_json, inv.command);
  if (!args) {
    inv.reply.reject_text(args.error().message());
    return;
  }
  auto result = run_path_command(inv.command, *args, app);
  if (result)
    inv.reply.resolve(dump_json(*result));
  else
    inv.reply.reject_text(result.error().message());
}

} // namespace webview
