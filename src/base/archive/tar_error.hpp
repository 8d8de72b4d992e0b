// Why a tar.gz archive could not be read.
#pragma once

#include "base/error/error_family.hpp"

#include <string>

namespace base::archive {

// The gzip layer failed (the archive cannot be opened, read or decompressed): libarchive's
// own text, or a plain one where it gives none.
struct GzipFailure {
  std::string text;
  std::string message() const { return text; }
};

struct NotGzip {
  std::string message() const { return "the archive is not gzip-compressed"; }
};

struct OutOfMemory {
  std::string message() const { return "out of memory"; }
};

// The archive ends inside a header, a metadata record or an entry's data.
struct TarTruncated {
  std::string message() const { return "unexpected end of tar archive"; }
};

struct HeaderChecksumMismatch {
  std::string message() const { return "archive header checksum mismatch"; }
};

struct InvalidHeaderSize {
  std::string message() const { return "invalid size in tar header"; }
};

// A long name or pax record beyond what the reader holds in memory.
struct MetadataTooLarge {
  std::string message() const { return "tar metadata entry too large"; }
};

using TarError = base::ErrorFamily<GzipFailure, NotGzip, OutOfMemory, TarTruncated,
                                   HeaderChecksumMismatch, InvalidHeaderSize, MetadataTooLarge>;

} // namespace base::archive
