// The payload of "upload-progress-event": how far a release archive upload has come.
#pragma once

#include <cstdint>

#include "base/codec/descriptor.hpp"

namespace desktop::events {

// Emitted by both storage uploads, throttled by their senders.
struct UploadProgressEvent {
  std::uint64_t sent_bytes = 0;
  std::uint64_t total_bytes = 0;
};

const base::codec::RecordDesc& describe(base::codec::Tag<UploadProgressEvent>);

} // namespace desktop::events
