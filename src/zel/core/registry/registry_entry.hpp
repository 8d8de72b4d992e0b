// The registry index entry (`RegistryEntry`): one published build of one version of a package,
// as both kinds of registry describe it, and the reading of one entry from a line of JSON.
#pragma once

#include "base/codec/descriptor.hpp"
#include "base/codec/read_error.hpp"
#include "zel/core/fetch/host_build.hpp"

#include <expected>
#include <optional>
#include <string>
#include <string_view>

namespace zel::core {

struct RegistryEntry {
  std::string name; // the package path, creator/slug; not checked
  std::string vers; // as the registry writes it; not parsed
  // SHA-256 of the archive: "sha256:" and 64 hexadecimal digits, or the digits alone. Kept as
  // written; an empty text is a present one.
  std::optional<std::string> cksum = {};
  std::string dl; // download address of the archive
  std::optional<std::string> sig = {};
  std::optional<std::string> kid = {}; // the key that made `sig`
  std::optional<std::string> houdini_compat = {};
  // Absent: a universal archive.
  std::optional<BuildPlatform> platform = {};
  // Withdrawn; returned like any other entry, the desktop's listing leaves it out.
  bool yanked = false;
  std::optional<std::string> description = {};
  std::optional<std::string> author = {};
  std::optional<std::string> created_at = {}; // ISO 8601 text, not parsed

  friend bool operator==(const RegistryEntry&, const RegistryEntry&) = default;
};

// An object with the twelve keys (others skipped, a repeated key refused, `name`, `vers` and
// `dl` required, null for the optional texts and `platform` the same as absent, `yanked` a
// boolean), or an array of four to twelve values in field order.
const base::codec::RecordDesc& describe(base::codec::Tag<RegistryEntry>);

// One entry from one line of an index file: white space may surround it, nothing else.
std::expected<RegistryEntry, base::codec::ReadError>
parse_registry_entry_line(std::string_view line);

} // namespace zel::core
