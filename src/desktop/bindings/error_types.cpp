#include "desktop/bindings/error_types.hpp"

#include "base/codec/codec.hpp"
#include "desktop/records/app_error.hpp"

namespace desktop {

using base::codec::describe_type;
using base::codec::TypeCollection;
using base::codec::TypeExpr;

TypeExpr describe_app_error_type(TypeCollection& types) {
  return describe_type<AppError>(types);
}
TypeExpr describe_error_code_type(TypeCollection& types) {
  return describe_type<ErrorCode>(types);
}
TypeExpr describe_app_error_details_type(TypeCollection& types) {
  return describe_type<AppErrorDetails>(types);
}
TypeExpr describe_publish_blocker_type(TypeCollection& types) {
  return describe_type<PublishBlocker>(types);
}
TypeExpr describe_side_fx_build_type(TypeCollection& types) {
  return describe_type<SideFxBuild>(types);
}

} // namespace desktop
