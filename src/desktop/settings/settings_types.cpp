#include "desktop/settings/settings_types.hpp"

#include "base/codec/codec.hpp"

namespace desktop::settings {

using base::codec::field;
using base::codec::RecordDesc;
using base::codec::Tag;

const RecordDesc& describe(Tag<RemoteApiConfig>) {
  using R = RemoteApiConfig;
  static const RecordDesc desc = base::codec::record<R>(
      "RemoteApiConfig",
      {
          field<&R::enabled>("enabled"),
          field<&R::port>("port"),
          field<&R::running>("running").documented(" Whether the listener is bound now"),
          field<&R::token>("token"),
          field<&R::base_url>("baseUrl"),
      },
      "brackenfold_desktop_lib::commands::settings");
  return desc;
}

const RecordDesc& describe(Tag<FrontendError>) {
  using R = FrontendError;
  static const RecordDesc desc =
      base::codec::record<R>(
          "FrontendError",
          {
              field<&R::title>("title"),
              field<&R::message>("message"),
              field<&R::context>("context").defaulted().documented(" Free-form structured context"),
          },
          "brackenfold_desktop_lib::commands::settings")
          .documented(
              " An error the front-end met, written to the log under the target \"frontend\".");
  return desc;
}

} // namespace desktop::settings
