// The descriptions of the application error and the shell events.
#include <gtest/gtest.h>

#include "base/codec/json.hpp"
#include "desktop/bindings/error_types.hpp"
#include "desktop/bindings/shell_event_types.hpp"

namespace desktop {
namespace {

using base::codec::Primitive;
using base::codec::TypeCollection;
using base::codec::TypeExpr;

TEST(ErrorTypes, AppErrorRegistersItsPartsOnce) {
  TypeCollection types;
  TypeExpr first = describe_app_error_type(types);
  TypeExpr second = describe_app_error_type(types);
  describe_publish_blocker_type(types);
  EXPECT_EQ(first.id, second.id);
  std::vector<std::string_view> names;
  for (const auto& [id, entry] : types.entries()) {
    ASSERT_TRUE(entry.has_value()) << id.name;
    names.push_back(id.name);
  }
  EXPECT_EQ(names, (std::vector<std::string_view>{"AppError", "AppErrorDetails", "ErrorCode",
                                                  "PublishBlocker", "SideFxBuild"}));

  const auto* app_error = types.find(first.id);
  ASSERT_NE(app_error, nullptr);
  const auto& fields = app_error->body.fields;
  ASSERT_EQ(fields.size(), 4u);
  EXPECT_EQ(fields[0].name, "code");
  EXPECT_EQ(fields[0].type[0].kind, TypeExpr::Kind::Reference);
  EXPECT_EQ(fields[2].name, "status");
  EXPECT_TRUE(fields[2].optional);
  EXPECT_EQ(fields[2].type[0].kind, TypeExpr::Kind::Nullable);
  EXPECT_EQ(fields[2].type[0].children[0].primitive, Primitive::UInt16);
  EXPECT_TRUE(fields[3].optional);
  EXPECT_FALSE(fields[1].optional);
}

TEST(ErrorTypes, DetailsAreInternallyTaggedByKind) {
  TypeCollection types;
  TypeExpr details = describe_app_error_details_type(types);
  const auto* named = types.find(details.id);
  ASSERT_NE(named, nullptr);
  EXPECT_EQ(named->body.repr, base::codec::EnumRepr::Internal);
  EXPECT_EQ(named->body.tag, "kind");
  ASSERT_EQ(named->body.variants.size(), 4u);
  EXPECT_EQ(named->body.variants[0].name, "houdini_build_unavailable");
  ASSERT_EQ(named->body.variants[0].fields.size(), 3u);
  EXPECT_EQ(named->body.variants[0].fields[0].name, "requestedVersion");
  EXPECT_EQ(named->body.variants[0].fields[2].type[0].kind, TypeExpr::Kind::List);
  const auto& payload = named->body.variants[2];
  EXPECT_EQ(payload.name, "payload_too_large");
  EXPECT_EQ(payload.fields[0].type[0].kind, TypeExpr::Kind::Nullable);
  EXPECT_FALSE(payload.fields[0].optional);
  EXPECT_EQ(named->body.variants[3].fields[0].type[0].primitive, Primitive::Boolean);

  TypeExpr codes = describe_error_code_type(types);
  const auto* code = types.find(codes.id);
  ASSERT_NE(code, nullptr);
  ASSERT_EQ(code->body.variants.size(), 12u);
  EXPECT_EQ(code->body.variants.front().name, "unauthorized");
  EXPECT_EQ(code->body.variants.back().name, "sidefx_not_linked");
}

// Each named description carries its documentation, its site, and an identity whose hash is
// made of the name, the module and the same line and column as the site.
TEST(ErrorTypes, NamedDescriptionsCarryDocSiteAndMatchingIdentity) {
  TypeCollection types;
  describe_app_error_type(types);
  struct Expected {
    std::string_view name;
    std::string_view doc;
    std::string_view file;
  };
  const Expected expected[] = {
      {"AppError", " The application-level error every command returns.",
       "desktop\\records\\app_error.cpp:"},
      {"AppErrorDetails", " Typed error payloads for the cases where the front-end recovers.",
       "desktop\\records\\app_error.cpp:"},
      {"ErrorCode", " Structured error codes for the frontend", "desktop\\records\\app_error.cpp:"},
  };
  for (const auto& e : expected) {
    const base::codec::NamedType* named = nullptr;
    for (const auto& [id, entry] : types.entries()) {
      if (id.name == e.name)
        named = &*entry;
    }
    ASSERT_NE(named, nullptr) << e.name;
    EXPECT_EQ(named->name, e.name);
    EXPECT_EQ(named->doc, e.doc);
    ASSERT_TRUE(named->site.starts_with(e.file)) << named->site;
    std::string_view place = std::string_view(named->site).substr(e.file.size());
    auto colon = place.find(':');
    ASSERT_NE(colon, std::string_view::npos) << named->site;
    std::string text = std::string(e.name) +
                       "::brackenfold_desktop_lib::error:" + std::string(place.substr(0, colon)) +
                       ":" + std::string(place.substr(colon + 1));
    EXPECT_EQ(named->id.hash, base::codec::fnv1a64(text)) << text;
    EXPECT_EQ(named->body.name, e.name);
    EXPECT_EQ(named->body.id, named->id);
  }
}

TEST(ShellEventTypes, PayloadlessEventsHaveNoFieldsAndSendNull) {
  TypeCollection types;
  TypeExpr tray = describe_check_for_updates_event_type(types);
  const auto* named = types.find(tray.id);
  ASSERT_NE(named, nullptr);
  EXPECT_FALSE(named->body.has_fields);
  EXPECT_EQ(base::codec::write_compact(CheckForUpdatesEvent{}), "null");
  EXPECT_EQ(base::codec::write_compact(AuthSuccessEvent{}), "null");

  TypeExpr reconciled = describe_zel_cache_reconciled_event_type(types);
  const auto* zel = types.find(reconciled.id);
  ASSERT_NE(zel, nullptr);
  EXPECT_TRUE(zel->body.has_fields);
  ASSERT_EQ(zel->body.fields.size(), 1u);
  EXPECT_EQ(zel->body.fields[0].name, "teamProjectsReset");
  EXPECT_EQ(zel->body.fields[0].type[0].primitive, Primitive::Size);
  EXPECT_EQ(base::codec::write_compact(ZelCacheReconciledEvent{3}), R"({"teamProjectsReset":3})");

  // Same-named modules differ: tray events and the deep-link event are distinct entries.
  describe_restart_requested_event_type(types);
  describe_auth_success_event_type(types);
  EXPECT_EQ(types.size(), 4u);
}

} // namespace
} // namespace desktop
