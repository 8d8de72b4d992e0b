// Why a label pattern does not compile, or the granted permissions do not resolve.
#pragma once

#include "base/error/error_family.hpp"

#include <string>

namespace webview::acl {

// A bracket set whose range runs backwards ("[z-a]").
struct InvalidRange {
  std::string pattern;
  std::string message() const { return "invalid range in pattern '" + pattern + "'"; }
};

struct UnclosedSet {
  std::string pattern;
  std::string message() const { return "unclosed character set in pattern '" + pattern + "'"; }
};

using PatternError = base::ErrorFamily<InvalidRange, UnclosedSet>;

struct UnknownModule {
  std::string module;
  std::string message() const { return "unknown module '" + module + "'"; }
};

// `permission` is "module:identifier".
struct UnknownPermission {
  std::string permission;
  std::string message() const { return "unknown permission '" + permission + "'"; }
};

// A window label of the grant rule that is not a valid pattern.
struct BadWindowPattern {
  PatternError error;
  std::string message() const { return error.message(); }
};

using GrantError = base::ErrorFamily<UnknownModule, UnknownPermission, BadWindowPattern>;

} // namespace webview::acl
