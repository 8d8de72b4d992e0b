#include "desktop/session/bridge_exec.hpp"

#include "base/codec/codec.hpp"

namespace desktop {

using base::codec::field;
using base::codec::RecordDesc;
using base::codec::Tag;

const RecordDesc& describe(Tag<BridgeExec>) {
  using R = BridgeExec;
  static const RecordDesc desc =
      base::codec::record<R>("BridgeExec",
                             {
                                 field<&R::stdout_text>("stdout"),
                                 field<&R::stderr_text>("stderr"),
                                 field<&R::result>("result").omit_when_none().documented(
                                     " Value of the trailing expression"),
                                 field<&R::error>("error").omit_when_none().documented(
                                     " The exception message when the code raised"),
                                 field<&R::traceback>("traceback")
                                     .omit_when_none()
                                     .documented(" The Python traceback when the code raised"),
                             },
                             "brackenfold_desktop_lib::session::bridge_client")
          .documented(
              " The result of running Python inside a session: captured output and the trailing\n "
              "expression's value, or the exception and traceback when the code raised.");
  return desc;
}

} // namespace desktop
