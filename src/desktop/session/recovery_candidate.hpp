// A file Houdini may have left behind (autosave, backup or crash file) that can be recovered.
#pragma once

#include <cstdint>
#include <string>

#include "base/codec/descriptor.hpp"

namespace desktop {

struct RecoveryCandidate {
  std::string path;
  std::string modified;
  std::uint64_t size_bytes = 0;
  std::string kind;
};

const base::codec::RecordDesc& describe(base::codec::Tag<RecoveryCandidate>);

} // namespace desktop
