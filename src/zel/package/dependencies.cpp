#include "zel/package/dependencies.hpp"

#include "base/codec/codec.hpp"
#include "base/toml/buffered_read.hpp"
#include "base/toml/toml_read.hpp"
#include "zel/package/section_read.hpp"

namespace zel::package {

namespace codec = base::codec;

namespace {

constexpr std::string_view kModule = "zel_package::manifest";

// A table alternative takes the table form only, never the positional one.
template <class T> bool read_table_form(codec::Source& source, T& out) {
  codec::Kind kind;
  if (!source.peek(kind) || kind != codec::Kind::Object)
    return false;
  return codec::read_into(source, out);
}

// The table form of `T`, passed over without a try where a key it requires is absent.
template <class T> auto table_alternative(DependencySpecRepr& out) {
  return base::toml::record_alternative<T>([&out](codec::Source& source) {
    T table;
    if (!read_table_form(source, table))
      return false;
    out.value = std::move(table);
    return true;
  });
}

// A date-time given for the whole section stands as a one-entry table under the marker key.
// It names no package and no distribution: its entry is refused as matching no written form
// rather than read as a version.
template <class V, class Read>
bool read_spec_map(codec::Source& source, base::codec::OrderedMap<V>& out,
                   std::string_view type_name, Read read) {
  return read_ordered_map(source, out, [&](codec::Source& s, V& value, std::string_view key) {
    if (key == base::toml::kDatetimeMarker)
      return s.fail(codec::untagged_mismatch(type_name));
    return read(s, value);
  });
}

bool read_dependency(codec::Source& source, DependencySpec& out) {
  DependencySpecRepr repr;
  const bool ok = base::toml::read_untagged(
      source, "DependencySpecRepr",
      base::toml::string_alternative<DependencySpecRepr::Version>(repr.value),
      table_alternative<DependencySpecRepr::Url>(repr),
      table_alternative<DependencySpecRepr::Path>(repr),
      table_alternative<DependencySpecRepr::Registry>(repr));
  if (!ok)
    return false;
  out = dependency_spec_from_repr(std::move(repr));
  return true;
}

bool read_python_dependency(codec::Source& source, PythonDependencySpec& out) {
  const auto detailed = [&](codec::Source& s) {
    PythonDependencySpec::Detailed table;
    if (!read_table_form(s, table))
      return false;
    out.value = std::move(table);
    return true;
  };
  return base::toml::read_untagged(source, "PythonDependencySpec",
                                   base::toml::string_alternative(out.value), detailed);
}

} // namespace

const codec::RecordDesc& describe(codec::Tag<DependencySpec::Registry>) {
  using R = DependencySpec::Registry;
  static const codec::RecordDesc desc =
      codec::record<R>("Registry",
                       {
                           codec::field<&R::version>("version"),
                           codec::field<&R::registry>("registry").omit_when_none(),
                           codec::field<&R::optional>("optional").defaulted(),
                       },
                       kModule);
  return desc;
}

const codec::RecordDesc& describe(codec::Tag<DependencySpec::Url>) {
  using U = DependencySpec::Url;
  static const codec::RecordDesc desc =
      codec::record<U>("Url",
                       {
                           codec::field<&U::url>("url"),
                           codec::field<&U::version>("version"),
                           codec::field<&U::optional>("optional").defaulted(),
                       },
                       kModule);
  return desc;
}

const codec::RecordDesc& describe(codec::Tag<DependencySpec::Path>) {
  using P = DependencySpec::Path;
  static const codec::RecordDesc desc =
      codec::record<P>("Path",
                       {
                           codec::field<&P::path>("path"),
                           codec::field<&P::optional>("optional").defaulted(),
                           codec::field<&P::link>("link").defaulted(),
                       },
                       kModule);
  return desc;
}

const codec::RecordDesc& describe(codec::Tag<PythonDependencySpec::Detailed>) {
  using D = PythonDependencySpec::Detailed;
  static const codec::RecordDesc desc =
      codec::record<D>("Detailed",
                       {
                           codec::field<&D::version>("version").omit_when_none(),
                           codec::field<&D::extras>("extras").omit_when_none(),
                           codec::field<&D::optional>("optional").omit_when_none(),
                       },
                       kModule);
  return desc;
}

DependencySpec dependency_spec_from_repr(DependencySpecRepr repr) {
  return std::visit(
      [](auto&& table) -> DependencySpec {
        using T = std::decay_t<decltype(table)>;
        if constexpr (std::is_same_v<T, DependencySpecRepr::Version>) {
          return DependencySpec{DependencySpec::Registry{std::move(table.version)}};
        } else {
          return DependencySpec{std::move(table)};
        }
      },
      std::move(repr.value));
}

DependencySpecRepr dependency_spec_to_repr(const DependencySpec& spec) {
  if (const auto* registry = std::get_if<DependencySpec::Registry>(&spec.value)) {
    if (!registry->registry && !registry->optional)
      return DependencySpecRepr{DependencySpecRepr::Version{registry->version}};
  }
  return std::visit([](const auto& table) { return DependencySpecRepr{table}; }, spec.value);
}

bool read_dependencies(codec::Source& source, Dependencies& out) {
  return read_spec_map(source, out, "DependencySpecRepr", read_dependency);
}

bool read_python_dependencies(codec::Source& source, PythonDependencies& out) {
  return read_spec_map(source, out, "PythonDependencySpec", read_python_dependency);
}

void write_dependencies(codec::Sink& sink, const Dependencies& map) {
  sink.begin_object();
  for (const auto& [key, spec] : map) {
    sink.key(key);
    std::visit(
        [&](const auto& form) {
          using T = std::decay_t<decltype(form)>;
          if constexpr (std::is_same_v<T, DependencySpecRepr::Version>) {
            sink.string(form.version);
          } else {
            codec::write_to(sink, form);
          }
        },
        dependency_spec_to_repr(spec).value);
  }
  sink.end_object();
}

void write_python_dependencies(codec::Sink& sink, const PythonDependencies& map) {
  sink.begin_object();
  for (const auto& [key, spec] : map) {
    sink.key(key);
    std::visit([&](const auto& form) { codec::write_to(sink, form); }, spec.value);
  }
  sink.end_object();
}

std::expected<Dependencies, base::toml::ReadError>
de_dependencies_table(const base::toml::TomlValue& value) {
  return read_toml_with<Dependencies>(value, read_dependencies);
}

} // namespace zel::package
