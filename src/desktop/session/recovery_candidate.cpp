#include "desktop/session/recovery_candidate.hpp"

#include "base/codec/codec.hpp"

namespace desktop {

using base::codec::field;
using base::codec::RecordDesc;
using base::codec::Tag;

const RecordDesc& describe(Tag<RecoveryCandidate>) {
  using R = RecoveryCandidate;
  static const RecordDesc desc = base::codec::record<R>(
      "RecoveryCandidate",
      {
          field<&R::path>("path"),
          field<&R::modified>("modified").documented(" ISO 8601 UTC"),
          field<&R::size_bytes>("sizeBytes"),
          field<&R::kind>("kind").documented(" \"autosave\", \"backup\" or \"crash\""),
      },
      "brackenfold_desktop_lib::session::recovery");
  return desc;
}

} // namespace desktop
