#include "desktop/creator/storage_sidefx/package_json.hpp"

#include <charconv>
#include <vector>

#include <fmt/format.h>
#include <fmt/ranges.h>

#include "base/archive/zip_reader.hpp"
#include "base/codec/json.hpp"
#include "base/text/trim.hpp"
#include "base/text/utf8.hpp"
#include "desktop/creator/debug_form.hpp"

namespace desktop::creator::storage_sidefx {
namespace {

using nlohmann::json;

AppError package_error(std::string message) {
  return AppError{ErrorCode::PackageError, std::move(message), std::nullopt};
}
AppError validation_error(std::string message) {
  return AppError{ErrorCode::ValidationError, std::move(message), std::nullopt};
}

std::vector<std::string_view> split(std::string_view text, std::string_view separator) {
  std::vector<std::string_view> pieces;
  std::size_t start = 0;
  while (true) {
    const std::size_t at = text.find(separator, start);
    if (at == std::string_view::npos) {
      pieces.push_back(text.substr(start));
      return pieces;
    }
    pieces.push_back(text.substr(start, at - start));
    start = at + separator.size();
  }
}

bool all_digits(std::string_view text) {
  return !text.empty() &&
         std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

std::string_view skip_blanks(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
    text.remove_prefix(1);
  return text;
}

// The entry's whole content, its checksum verified.
std::expected<std::string, std::string> read_entry(base::archive::ZipArchive& zip,
                                                   std::size_t index) {
  auto reader = zip.open_entry(index);
  if (!reader)
    return std::unexpected(reader.error().text);
  std::string content;
  char buffer[64 * 1024];
  while (true) {
    auto n = reader->read(buffer, sizeof buffer);
    if (!n)
      return std::unexpected(n.error().text);
    if (*n == 0)
      return content;
    content.append(buffer, *n);
  }
}

std::optional<std::size_t> find_entry(const base::archive::ZipArchive& zip, std::string_view name) {
  for (std::size_t i = 0; i < zip.size(); ++i)
    if (zip.entry(i).name == name)
      return i;
  return std::nullopt;
}

std::optional<std::string> readable_text(base::archive::ZipArchive& zip, std::string_view name) {
  const auto index = find_entry(zip, name);
  if (!index)
    return std::nullopt;
  auto content = read_entry(zip, *index);
  if (!content || !base::text::is_valid_utf8(*content))
    return std::nullopt;
  return std::move(*content);
}

// The version segments of `hpackage.version`, checked left to right.
std::expected<std::vector<std::uint64_t>, AppError> version_segments(const std::string& version) {
  std::vector<std::uint64_t> numbers;
  for (const std::string_view segment : split(version, ".")) {
    if (segment.empty())
      return std::unexpected(
          validation_error(fmt::format("hpackage.version '{}' has an empty segment", version)));
    if (!all_digits(segment))
      return std::unexpected(validation_error(fmt::format(
          "hpackage.version '{}' is not a digits-only N(.N)* version — SideFX hpackage doesn't "
          "accept pre-release or build metadata.",
          version)));
    if (segment.size() > 1 && segment.front() == '0')
      return std::unexpected(validation_error(
          fmt::format("hpackage.version '{}' has a segment with a leading zero", version)));
    std::uint64_t number = 0;
    const auto [end, error] =
        std::from_chars(segment.data(), segment.data() + segment.size(), number);
    if (error != std::errc() || end != segment.data() + segment.size())
      return std::unexpected(
          validation_error(fmt::format("hpackage.version '{}' segment overflow", version)));
    numbers.push_back(number);
  }
  return numbers;
}

std::expected<void, AppError> normalize_version(json& package_json, std::string_view name) {
  json* version = nullptr;
  if (package_json.is_object()) {
    auto hpackage = package_json.find("hpackage");
    if (hpackage != package_json.end() && hpackage->is_object()) {
      auto found = hpackage->find("version");
      if (found != hpackage->end() && found->is_string())
        version = &*found;
    }
  }
  if (version == nullptr)
    return std::unexpected(package_error(fmt::format("{}.json missing 'hpackage.version'", name)));
  const std::string text = version->get<std::string>();
  if (text.empty())
    return std::unexpected(validation_error("hpackage.version is empty"));
  auto numbers = version_segments(text);
  if (!numbers)
    return std::unexpected(std::move(numbers.error()));
  while (numbers->size() > 2 && numbers->back() == 0)
    numbers->pop_back();
  if (numbers->size() > 5)
    return std::unexpected(
        validation_error(fmt::format("hpackage.version '{}' has more than 5 segments", text)));
  *version = fmt::format("{}", fmt::join(*numbers, "."));
  return {};
}

void normalize_enable(json& package_json) {
  if (!package_json.is_object())
    return;
  auto enable = package_json.find("enable");
  if (enable == package_json.end())
    return;
  if (enable->is_string()) {
    const std::string text = enable->get<std::string>();
    const auto pieces = split(text, " and ");
    if (pieces.size() == 1) {
      *enable = normalize_houdini_version_clause(base::text::trim_whitespace(pieces[0]));
      return;
    }
    json clauses = json::object();
    for (const std::string_view piece : pieces)
      clauses[normalize_houdini_version_clause(base::text::trim_whitespace(piece))] = true;
    *enable = std::move(clauses);
  } else if (enable->is_object()) {
    json clauses = json::object();
    // Keys come in ascending order, so the later key's value wins a collision.
    for (auto& [key, value] : enable->items())
      clauses[normalize_houdini_version_clause(base::text::trim_whitespace(key))] = value;
    *enable = std::move(clauses);
  }
}

// The text a member gives: a string, or an object's string `value`.
std::optional<std::string> json_string_or_value_field(const json& member) {
  if (member.is_string())
    return member.get<std::string>();
  if (member.is_object()) {
    auto value = member.find("value");
    if (value != member.end() && value->is_string())
      return value->get<std::string>();
  }
  return std::nullopt;
}

const json* member(const json& object, std::string_view key) {
  if (!object.is_object())
    return nullptr;
  auto found = object.find(std::string(key));
  return found == object.end() ? nullptr : &*found;
}

} // namespace

std::expected<ArchivePackageJson, AppError>
read_archive_package_json(const std::filesystem::path& archive, std::string_view name) {
  auto zip = base::archive::ZipArchive::open_file(archive);
  if (!zip) {
    const ErrorCode code = zip.error().kind == base::archive::ZipError::Kind::Io
                               ? ErrorCode::FilesystemError
                               : ErrorCode::PackageError;
    return std::unexpected(
        AppError{code, fmt::format("Failed to read archive: {}", zip.error().text), std::nullopt});
  }
  const std::string entry_name = std::string(name) + ".json";
  const auto index = find_entry(*zip, entry_name);
  if (!index)
    return std::unexpected(package_error(
        fmt::format("Archive missing {}. Re-pack the package with ZEL ≥ 0.7 so the Houdini-native "
                    "package.json is embedded.",
                    entry_name)));
  auto text = read_entry(*zip, *index);
  if (!text)
    return std::unexpected(
        package_error(fmt::format("Failed to read {}: {}", entry_name, text.error())));
  if (!base::text::is_valid_utf8(*text))
    return std::unexpected(package_error(
        fmt::format("Failed to read {}: stream did not contain valid UTF-8", entry_name)));
  auto parsed = base::codec::read_json<json>(*text);
  if (!parsed)
    return std::unexpected(
        package_error(fmt::format("Failed to parse {}: {}", entry_name, parsed.error().message())));

  std::string readme;
  if (auto top = readable_text(*zip, "README.md"))
    readme = std::move(*top);
  else if (auto inner = readable_text(*zip, std::string(name) + "/README.md"))
    readme = std::move(*inner);
  return ArchivePackageJson{std::move(*parsed), std::move(readme)};
}

std::expected<void, AppError> normalize_package_json(json& package_json, std::string_view name) {
  if (auto version = normalize_version(package_json, name); !version)
    return version;
  normalize_enable(package_json);
  return {};
}

std::optional<VersionClause> parse_houdini_version_clause(std::string_view clause) {
  constexpr std::string_view kVariable = "houdini_version";
  clause = base::text::trim_whitespace(clause);
  if (!clause.starts_with(kVariable))
    return std::nullopt;
  std::string_view rest = skip_blanks(clause.substr(kVariable.size()));
  if (!rest.starts_with(">=") && !rest.starts_with("<="))
    return std::nullopt;
  VersionClause parsed{std::string(rest.substr(0, 2)), {}};
  rest = skip_blanks(rest.substr(2));
  if (!rest.starts_with('\''))
    return std::nullopt;
  rest.remove_prefix(1);
  const std::size_t close = rest.find('\'');
  if (close == std::string_view::npos)
    return std::nullopt;
  parsed.version = std::string(rest.substr(0, close));
  return parsed;
}

std::string normalize_houdini_version_clause(std::string_view clause) {
  auto parsed = parse_houdini_version_clause(clause);
  if (!parsed)
    return std::string(clause);
  auto segments = split(parsed->version, ".");
  if (!std::all_of(segments.begin(), segments.end(), all_digits))
    return std::string(clause);
  const std::string version = segments.size() == 1
                                  ? std::string(segments[0]) + ".0"
                                  : std::string(segments[0]) + "." + std::string(segments[1]);
  return fmt::format("houdini_version {} '{}'", parsed->op, version);
}

std::optional<std::string> enable_min_houdini_version(const json* enable) {
  if (enable == nullptr)
    return std::nullopt;
  std::vector<std::pair<std::string, bool>> clauses;
  if (enable->is_string()) {
    const std::string text = enable->get<std::string>();
    for (const std::string_view piece : split(text, " and "))
      clauses.emplace_back(std::string(base::text::trim_whitespace(piece)), true);
  } else if (enable->is_object()) {
    for (const auto& [key, value] : enable->items())
      if (value.is_boolean())
        clauses.emplace_back(std::string(base::text::trim_whitespace(key)), value.get<bool>());
  } else {
    return std::nullopt;
  }
  for (const auto& [clause, expected] : clauses) {
    auto parsed = parse_houdini_version_clause(clause);
    if (!parsed || !((parsed->op == ">=" && expected) || (parsed->op == "<=" && !expected)))
      continue;
    const auto segments = split(parsed->version, ".");
    if (segments.size() == 2 && all_digits(segments[0]) && all_digits(segments[1]))
      return parsed->version;
  }
  return std::nullopt;
}

std::string package_root_variable(std::string_view name) {
  std::string variable = "PKG_";
  for (const char c : name)
    variable += c == '-' ? '_' : (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
  return variable;
}

std::optional<std::string> package_json_env_lookup(const json* env, std::string_view variable) {
  if (env == nullptr)
    return std::nullopt;
  if (env->is_object()) {
    const json* found = member(*env, variable);
    return found ? json_string_or_value_field(*found) : std::nullopt;
  }
  if (env->is_array()) {
    for (const json& element : *env) {
      const json* found = member(element, variable);
      if (found == nullptr)
        continue;
      if (auto text = json_string_or_value_field(*found))
        return text;
    }
  }
  return std::nullopt;
}

std::expected<void, AppError> validate_package_json(const json& package_json,
                                                    std::string_view name) {
  if (!package_json.is_object())
    return std::unexpected(validation_error(fmt::format("{}.json is not a JSON object", name)));
  const json* found_name = member(package_json, "name");
  if (found_name == nullptr || !found_name->is_string())
    return std::unexpected(
        validation_error(fmt::format("{}.json is missing a 'name' field", name)));
  if (found_name->get<std::string>() != name)
    return std::unexpected(
        validation_error(fmt::format("{}.json 'name' field is '{}', expected '{}'", name,
                                     found_name->get<std::string>(), name)));

  const std::string root = fmt::format("$HOUDINI_PACKAGE_PATH/{}", name);
  const std::string houdini = root + "/houdini";
  const json* hpath = member(package_json, "hpath");
  if (hpath == nullptr || !hpath->is_string())
    return std::unexpected(
        validation_error(fmt::format("{}.json is missing a 'hpath' field", name)));
  if (hpath->get<std::string>() != root && hpath->get<std::string>() != houdini)
    return std::unexpected(
        validation_error(fmt::format("{}.json 'hpath' must be {} or {}, got '{}'", name, root,
                                     houdini, hpath->get<std::string>())));
  for (const char* flag : {"load_package_once", "show"}) {
    const json* value = member(package_json, flag);
    if (value == nullptr || !value->is_boolean() || !value->get<bool>())
      return std::unexpected(
          validation_error(fmt::format("{}.json '{}' must be true", name, flag)));
  }
  const std::string variable = package_root_variable(name);
  const auto value = package_json_env_lookup(member(package_json, "env"), variable);
  if (value != root)
    return std::unexpected(
        validation_error(fmt::format("{}.json 'env' must define {} = '{}', got {}", name, variable,
                                     root, debug_optional(value))));
  if (!enable_min_houdini_version(member(package_json, "enable")))
    return std::unexpected(validation_error(fmt::format(
        "{}.json 'enable' must declare a strict minimum Houdini version such as "
        "\"houdini_version >= '21.0'\". Add `[compat]\\nhoudini = \">=21.0\"` to your zel.toml.",
        name)));
  return {};
}

} // namespace desktop::creator::storage_sidefx
