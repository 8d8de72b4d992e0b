// The named-type operations of the application error and its parts, for the typed bindings.
// Registering AppError registers ErrorCode, AppErrorDetails, PublishBlocker and SideFxBuild.
#pragma once

#include "base/codec/type_model.hpp"

namespace desktop {

base::codec::TypeExpr describe_app_error_type(base::codec::TypeCollection& types);
base::codec::TypeExpr describe_error_code_type(base::codec::TypeCollection& types);
base::codec::TypeExpr describe_app_error_details_type(base::codec::TypeCollection& types);
base::codec::TypeExpr describe_publish_blocker_type(base::codec::TypeCollection& types);
base::codec::TypeExpr describe_side_fx_build_type(base::codec::TypeCollection& types);

} // namespace desktop
