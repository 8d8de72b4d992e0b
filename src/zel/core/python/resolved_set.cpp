#include "zel/core/python/resolved_set.hpp"

#include "base/codec/codec.hpp"
#include "base/crypto/sha256.hpp"
#include "base/text/trim.hpp"
#include "base/text/utf8.hpp"

namespace zel::core {

const base::codec::RecordDesc& describe(base::codec::Tag<ResolvedDependencySet>) {
  using base::codec::field;
  static const base::codec::RecordDesc desc = base::codec::record<ResolvedDependencySet>(
      "ResolvedDependencySet",
      {
          field<&ResolvedDependencySet::packages>("packages"),
          field<&ResolvedDependencySet::python_version>("python_version"),
      },
      "zel_core::python::types");
  return desc;
}

ResolvedDependencySet parse_compiled_requirements(std::string_view output,
                                                  const PythonVersion& python_version) {
  ResolvedDependencySet set{{}, python_version};
  const std::string text = base::text::to_utf8_lossy(output);
  std::string_view rest = text;
  while (!rest.empty()) {
    const std::size_t end = rest.find('\n');
    std::string_view line = rest.substr(0, end);
    rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
    if (line.ends_with('\r'))
      line.remove_suffix(1);
    line = base::text::trim_whitespace(line);
    if (line.empty() || line.front() == '#')
      continue;
    const std::size_t equals = line.find("==");
    if (equals == std::string_view::npos)
      continue;
    std::string_view name = line.substr(0, equals);
    name = name.substr(0, name.find('['));
    set.packages.insert_or_assign(normalize_python_package_name(name),
                                  std::string(line.substr(equals + 2)));
  }
  return set;
}

std::string dependency_set_hash(const ResolvedDependencySet& set) {
  base::crypto::Sha256 digest;
  digest.update("python:");
  digest.update(python_version_text(set.python_version));
  for (const auto& [name, version] : set.packages) {
    digest.update(name);
    digest.update(":");
    digest.update(version);
  }
  return base::crypto::to_hex(digest.finish()).substr(0, 16);
}

std::string normalize_python_package_name(std::string_view name) {
  std::string out(name);
  for (char& c : out) {
    if (c == '-' || c == '.')
      c = '_';
    else if (c >= 'A' && c <= 'Z')
      c = static_cast<char>(c - 'A' + 'a');
  }
  return out;
}

} // namespace zel::core
