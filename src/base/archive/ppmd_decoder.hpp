// PPMd (variant I, zip method 98) entries, decoded by libarchive: the entry's compressed
// bytes are streamed to it behind a local header of its own making.
#pragma once

#include "base/archive/zip_decoder.hpp"

namespace base::archive {

std::expected<std::unique_ptr<ZipDecoder>, ZipError>
make_ppmd_decoder(const ZipEntry& entry, std::unique_ptr<CompressedInput> input);

} // namespace base::archive
