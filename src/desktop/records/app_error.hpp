// The error every command returns to its caller: a code the front-end branches on, a message
// ready to show, and optionally the cloud response's status and typed details.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "base/codec/descriptor.hpp"
#include "desktop/records/sidefx_build.hpp"

namespace desktop {

enum class ErrorCode {
  Unauthorized,
  ApiError,
  DatabaseError,
  FilesystemError,
  PackageError,
  HoudiniError,
  NetworkError,
  ValidationError,
  RateLimited,
  InternalError,
  PayloadTooLarge,
  SidefxNotLinked,
};

// One package that blocks a team-project save, as the cloud service lists it.
struct PublishBlocker {
  std::string path;                // the caller's identifier, echoed back
  std::optional<std::string> slug; // none when `path` is not creator/slug
  std::string reason;              // the service's reason code, passed on unchanged
};

// The pinned Houdini build is gone from the SideFX listing; the series' builds come along.
struct HoudiniBuildUnavailable {
  std::string requested_version;
  std::string version_key;
  std::vector<SideFxBuild> available_builds;
};

struct PackageNotPublishable {
  std::vector<PublishBlocker> blockers;
};

struct PayloadTooLargeDetails {
  std::optional<std::uint64_t> size_bytes;
  std::optional<std::uint64_t> max_bytes;
};

struct SidefxNotLinked {
  bool reauth = false; // true when a stored link was refused, false when never linked
};

// Written as one object whose "kind" names the variant.
using AppErrorDetails = std::variant<HoudiniBuildUnavailable, PackageNotPublishable,
                                     PayloadTooLargeDetails, SidefxNotLinked>;

struct AppError {
  ErrorCode code;
  std::string message;
  std::optional<std::uint16_t> status = std::nullopt;
  std::optional<AppErrorDetails> details = std::nullopt;

  // The text form used wherever the error is logged or folded into another message.
  const std::string& to_string() const { return message; }
};

const base::codec::EnumDesc& describe(base::codec::Tag<ErrorCode>);
const base::codec::RecordDesc& describe(base::codec::Tag<PublishBlocker>);
const base::codec::RecordDesc& describe(base::codec::Tag<HoudiniBuildUnavailable>);
const base::codec::RecordDesc& describe(base::codec::Tag<PackageNotPublishable>);
const base::codec::RecordDesc& describe(base::codec::Tag<PayloadTooLargeDetails>);
const base::codec::RecordDesc& describe(base::codec::Tag<SidefxNotLinked>);
const base::codec::UnionDesc& describe(base::codec::Tag<AppErrorDetails>);
const base::codec::RecordDesc& describe(base::codec::Tag<AppError>);

} // namespace desktop
