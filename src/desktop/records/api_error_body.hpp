// The cloud service's error bodies, always inside a one-key envelope {"error": ...}, in the
// three forms its callers read: sign-in, plain, and with details.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "base/codec/descriptor.hpp"
#include "desktop/records/app_error.hpp"

namespace desktop {

// The sign-in form: `message` may be missing, also from the array form.
struct SignInApiErrorBody {
  std::string code;
  std::optional<std::string> message;
};

// The plain form: `message` optional, but its array element is needed.
struct ApiErrorBody {
  std::string code;
  std::optional<std::string> message;
};

// The form with details (read for status 422).
struct DetailedApiErrorBody {
  std::string code;
  std::string message;
  std::optional<nlohmann::json> details;
};

struct ApiErrorEnvelope {
  SignInApiErrorBody error;
};

struct Envelope {
  ApiErrorBody error;
};

struct DetailedEnvelope {
  DetailedApiErrorBody error;
};

// The `details` of a "PACKAGE_NOT_PUBLISHABLE" error.
struct PackageNotPublishableDetails {
  std::vector<PublishBlocker> blockers;
};

const base::codec::RecordDesc& describe(base::codec::Tag<SignInApiErrorBody>);
const base::codec::RecordDesc& describe(base::codec::Tag<ApiErrorBody>);
const base::codec::RecordDesc& describe(base::codec::Tag<DetailedApiErrorBody>);
const base::codec::RecordDesc& describe(base::codec::Tag<ApiErrorEnvelope>);
const base::codec::RecordDesc& describe(base::codec::Tag<Envelope>);
const base::codec::RecordDesc& describe(base::codec::Tag<DetailedEnvelope>);
const base::codec::RecordDesc& describe(base::codec::Tag<PackageNotPublishableDetails>);

} // namespace desktop
