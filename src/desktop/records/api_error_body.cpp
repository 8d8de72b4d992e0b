#include "desktop/records/api_error_body.hpp"

#include "base/codec/codec.hpp"

namespace desktop {

using base::codec::field;
using base::codec::record;
using base::codec::RecordDesc;
using base::codec::Tag;

namespace {
constexpr std::string_view kModule = "brackenfold_desktop_lib::api::types";
}

const RecordDesc& describe(Tag<SignInApiErrorBody>) {
  static const RecordDesc desc =
      record<SignInApiErrorBody>("ApiErrorBody",
                                 {
                                     field<&SignInApiErrorBody::code>("code"),
                                     field<&SignInApiErrorBody::message>("message").defaulted(),
                                 },
                                 kModule);
  return desc;
}

const RecordDesc& describe(Tag<ApiErrorBody>) {
  static const RecordDesc desc = record<ApiErrorBody>("ApiErrorBody",
                                                      {
                                                          field<&ApiErrorBody::code>("code"),
                                                          field<&ApiErrorBody::message>("message"),
                                                      },
                                                      kModule);
  return desc;
}

const RecordDesc& describe(Tag<DetailedApiErrorBody>) {
  static const RecordDesc desc =
      record<DetailedApiErrorBody>("ApiErrorBody",
                                   {
                                       field<&DetailedApiErrorBody::code>("code"),
                                       field<&DetailedApiErrorBody::message>("message"),
                                       field<&DetailedApiErrorBody::details>("details"),
                                   },
                                   kModule);
  return desc;
}

const RecordDesc& describe(Tag<ApiErrorEnvelope>) {
  static const RecordDesc desc = record<ApiErrorEnvelope>(
      "ApiErrorEnvelope", {field<&ApiErrorEnvelope::error>("error")}, kModule);
  return desc;
}

const RecordDesc& describe(Tag<Envelope>) {
  static const RecordDesc desc =
      record<Envelope>("Envelope", {field<&Envelope::error>("error")}, kModule);
  return desc;
}

const RecordDesc& describe(Tag<DetailedEnvelope>) {
  static const RecordDesc desc =
      record<DetailedEnvelope>("Envelope", {field<&DetailedEnvelope::error>("error")}, kModule);
  return desc;
}

const RecordDesc& describe(Tag<PackageNotPublishableDetails>) {
  static const RecordDesc desc = record<PackageNotPublishableDetails>(
      "PackageNotPublishableDetails", {field<&PackageNotPublishableDetails::blockers>("blockers")},
      kModule);
  return desc;
}

} // namespace desktop
