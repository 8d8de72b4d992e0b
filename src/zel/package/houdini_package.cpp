#include "zel/package/houdini_package.hpp"

#include "base/codec/codec.hpp"
#include "base/codec/json.hpp"

namespace zel::package {

namespace codec = base::codec;

namespace {

constexpr std::string_view kModule = "zel_package::houdini";

void write_settings(codec::Sink& sink, const std::vector<HoudiniEnvSetting>& settings) {
  sink.begin_array();
  for (const auto& setting : settings) {
    sink.begin_object();
    sink.key(setting.name);
    write_houdini_env_value(sink, setting.value);
    sink.end_object();
  }
  sink.end_array();
}

// `env`: each setting's key is the variable name, which is data, so the field writes itself.
template <class Record> codec::Field env_field(bool optional) {
  codec::Field f;
  f.key = "env";
  f.ops.type = [](codec::TypeCollection& types, codec::TypeExpr& out) {
    out = codec::type_of<std::vector<std::map<std::string, std::string>>>(types);
  };
  if constexpr (std::is_same_v<Record, HoudiniPackage>) {
    f.ops.write = [](codec::Sink& sink, const void* record) {
      const auto& env = static_cast<const HoudiniPackage*>(record)->env;
      if (env) {
        write_settings(sink, *env);
      } else {
        sink.null();
      }
    };
    f.ops.is_none = [](const void* record) {
      return !static_cast<const HoudiniPackage*>(record)->env.has_value();
    };
  } else {
    f.ops.write = [](codec::Sink& sink, const void* record) {
      write_settings(sink, static_cast<const LocalHoudiniPackage*>(record)->env);
    };
  }
  if (optional) {
    f.presence = codec::Presence::Optional;
    f.omit_none = true;
  }
  return f;
}

std::string root_variable(std::string_view slug) {
  std::string name = "PKG_";
  for (char c : slug) {
    if (c == '-')
      name += '_';
    else if (c >= 'a' && c <= 'z')
      name += static_cast<char>(c - 'a' + 'A');
    else
      name += c;
  }
  return name;
}

} // namespace

const codec::RecordDesc& describe(codec::Tag<HoudiniPackage>) {
  static const codec::RecordDesc desc = codec::record<HoudiniPackage>(
      "HoudiniPackage",
      {
          codec::field<&HoudiniPackage::hpath>("hpath").omit_when_none(),
          env_field<HoudiniPackage>(true),
          codec::field<&HoudiniPackage::enable>("enable").omit_when_none(),
          codec::field<&HoudiniPackage::requires_>("requires").omit_when_none(),
          codec::field<&HoudiniPackage::recommends>("recommends").omit_when_none(),
      },
      kModule);
  return desc;
}

const codec::RecordDesc& describe(codec::Tag<HoudiniPackageVersion>) {
  static const codec::RecordDesc desc = codec::record<HoudiniPackageVersion>(
      "HPackage", {codec::field<&HoudiniPackageVersion::version>("version")}, kModule);
  return desc;
}

const codec::RecordDesc& describe(codec::Tag<LocalHoudiniPackage>) {
  static const codec::RecordDesc desc = codec::record<LocalHoudiniPackage>(
      "LocalHoudiniPackage",
      {
          codec::field<&LocalHoudiniPackage::file_name>("file_name").skipped(),
          codec::field<&LocalHoudiniPackage::name>("name"),
          codec::field<&LocalHoudiniPackage::hpath>("hpath"),
          codec::field<&LocalHoudiniPackage::load_package_once>("load_package_once"),
          codec::field<&LocalHoudiniPackage::show>("show"),
          codec::field<&LocalHoudiniPackage::enable>("enable").omit_when_none(),
          env_field<LocalHoudiniPackage>(false),
          codec::field<&LocalHoudiniPackage::requires_>("requires").omit_when_none(),
          codec::field<&LocalHoudiniPackage::recommends>("recommends").omit_when_none(),
          codec::field<&LocalHoudiniPackage::hpackage>("hpackage"),
      },
      kModule);
  return desc;
}

std::string houdini_package_to_json(const HoudiniPackage& package) {
  return codec::write_pretty(package);
}

std::string local_houdini_package_to_json(const LocalHoudiniPackage& package) {
  return codec::write_pretty(package);
}

std::expected<LocalHoudiniPackage, ConditionError>
local_package_houdini_manifest(const PackageManifest& manifest) {
  const std::string slug(package_path_slug(manifest.package.path));
  LocalHoudiniPackage out;
  out.file_name = slug + ".json";
  out.name = slug;
  out.hpath = "$HOUDINI_PACKAGE_PATH/" + slug;
  out.env.push_back(HoudiniEnvSetting{root_variable(slug), HoudiniEnvValue{out.hpath}});

  const Placeholders placeholders{{"$ZEL_PACKAGE_ROOT", out.hpath}};
  for (const auto& [name, entry] : manifest.runtime) {
    auto value = env_value_to_houdini(entry, placeholders, /*dev_install=*/false);
    if (!value)
      return std::unexpected(value.error());
    if (!value->is_none())
      out.env.push_back(HoudiniEnvSetting{name, std::move(*value)});
  }

  if (manifest.compat.houdini)
    out.enable = compile_validated_houdini_requirement(*manifest.compat.houdini);
  if (!manifest.dependencies.empty()) {
    std::vector<std::string> recommends;
    for (const auto& [key, spec] : manifest.dependencies) {
      const auto slash = key.find('/');
      recommends.push_back(slash == std::string::npos ? key : key.substr(slash + 1));
    }
    out.recommends = std::move(recommends);
  }
  out.hpackage.version = manifest.package.version;
  return out;
}

} // namespace zel::package
