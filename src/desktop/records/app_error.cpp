#include "desktop/records/app_error.hpp"

#include "base/codec/codec.hpp"

namespace desktop {

using base::codec::EnumDesc;
using base::codec::field;
using base::codec::RecordDesc;
using base::codec::Tag;
using base::codec::UnionDesc;

namespace {
constexpr std::string_view kModule = "brackenfold_desktop_lib::error";
}

const EnumDesc& describe(Tag<ErrorCode>) {
  using E = ErrorCode;
  static const EnumDesc desc =
      base::codec::enumeration<E>(
          "ErrorCode",
          {
              {E::Unauthorized, "unauthorized"},
              {E::ApiError, "api_error"},
              {E::DatabaseError, "database_error"},
              {E::FilesystemError, "filesystem_error"},
              {E::PackageError, "package_error"},
              {E::HoudiniError, "houdini_error"},
              {E::NetworkError, "network_error"},
              {E::ValidationError, "validation_error"},
              {E::RateLimited, "rate_limited"},
              {E::InternalError, "internal_error"},
              {E::PayloadTooLarge, "payload_too_large"},
              {E::SidefxNotLinked, "sidefx_not_linked",
               " Errors with this code carry `sidefx_not_linked` details so the front-end can"
               "\n choose between first-link and re-link wording."},
          },
          kModule)
          .documented(" Structured error codes for the frontend");
  return desc;
}

const RecordDesc& describe(Tag<PublishBlocker>) {
  static const RecordDesc desc =
      base::codec::record<PublishBlocker>(
          "PublishBlocker",
          {
              field<&PublishBlocker::path>("path").documented(
                  " The caller's package identifier, echoed back (\"creator/slug\" when"
                  "\n well-formed)."),
              field<&PublishBlocker::slug>("slug").documented(
                  " The resolved package slug for display; null only when `path` could not be"
                  "\n parsed as creator/slug."),
              field<&PublishBlocker::reason>("reason").documented(
                  " The service's reason code, passed through unchanged: \"NOT_FOUND\","
                  "\n \"NOT_PUBLISHED\", \"ARCHIVED\", \"PRIVATE_OUTSIDE_ORG\","
                  "\n \"NOT_ACCESSIBLE_TO_ORG\"."),
          },
          kModule)
          .documented(" One package that blocks a team-project save.");
  return desc;
}

const RecordDesc& describe(Tag<HoudiniBuildUnavailable>) {
  static const RecordDesc desc = base::codec::variant_record<HoudiniBuildUnavailable>(
      "AppErrorDetails", "HoudiniBuildUnavailable", "houdini_build_unavailable",
      {
          field<&HoudiniBuildUnavailable::requested_version>("requestedVersion")
              .documented(" The Houdini version the project pins."),
          field<&HoudiniBuildUnavailable::version_key>("versionKey")
              .documented(" The builds listing's series key (for example \"22.0\")."),
          field<&HoudiniBuildUnavailable::available_builds>("availableBuilds")
              .documented(" The available builds of the same series."),
      });
  return desc;
}

const RecordDesc& describe(Tag<PackageNotPublishable>) {
  static const RecordDesc desc = base::codec::variant_record<PackageNotPublishable>(
      "AppErrorDetails", "PackageNotPublishable", "package_not_publishable",
      {
          field<&PackageNotPublishable::blockers>("blockers")
              .documented(" The packages that block the save."),
      });
  return desc;
}

const RecordDesc& describe(Tag<PayloadTooLargeDetails>) {
  static const RecordDesc desc = base::codec::variant_record<PayloadTooLargeDetails>(
      "AppErrorDetails", "PayloadTooLarge", "payload_too_large",
      {
          field<&PayloadTooLargeDetails::size_bytes>("sizeBytes")
              .documented(" The size the client sent; null when unknown."),
          field<&PayloadTooLargeDetails::max_bytes>("maxBytes")
              .documented(" The service's limit; null when unknown."),
      });
  return desc;
}

const RecordDesc& describe(Tag<SidefxNotLinked>) {
  static const RecordDesc desc = base::codec::variant_record<SidefxNotLinked>(
      "AppErrorDetails", "SidefxNotLinked", "sidefx_not_linked",
      {
          field<&SidefxNotLinked::reauth>("reauth").documented(
              " false when the account was never linked (\"Link SideFX\"); true when the"
              "\n stored link was refused (\"Re-link SideFX\")."),
      });
  return desc;
}

const UnionDesc& describe(Tag<AppErrorDetails>) {
  static const UnionDesc desc =
      base::codec::union_of<AppErrorDetails>(
          "AppErrorDetails", base::codec::UnionRepr::InternallyTagged, "kind",
          {
              {"houdini_build_unavailable",
               " The pinned Houdini build is no longer in the SideFX builds listing."},
              {"package_not_publishable",
               " A team-project save was rejected because packages in its list cannot be"
               "\n installed by other organization members."},
              {"payload_too_large", " An upload exceeded the service's size limit."},
              {"sidefx_not_linked", " A SideFX-backed call was refused: no usable SideFX link."},
          },
          kModule)
          .documented(" Typed error payloads for the cases where the front-end recovers.");
  return desc;
}

const RecordDesc& describe(Tag<AppError>) {
  static const RecordDesc desc =
      base::codec::record<AppError>(
          "AppError",
          {
              field<&AppError::code>("code").documented(" The error's category."),
              field<&AppError::message>("message").documented(" Human-readable message."),
              field<&AppError::status>("status").omit_when_none().documented(
                  " The response status that goes with the error, where there is one."),
              field<&AppError::details>("details").omit_when_none().documented(
                  " Structured details for the cases listed under `AppErrorDetails`."),
          },
          kModule)
          .documented(" The application-level error every command returns.");
  return desc;
}

} // namespace desktop
