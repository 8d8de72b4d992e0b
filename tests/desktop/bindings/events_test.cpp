// The 24 typed events: names, registration (duplicates refused, payloads described in byte
// order of the names), the registry check and the payloads as pages receive them.
#include <gtest/gtest.h>

#include <chrono>
#include <set>
#include <string>

#include "desktop/auth/credentials.hpp"
#include "desktop/bindings/builder.hpp"
#include "desktop/bindings/shell_event_types.hpp"
#include "desktop/cropper/cropper_events.hpp"
#include "desktop/events/events.hpp"
#include "desktop/events/upload_progress.hpp"
#include "desktop/launch/packages_missing_event.hpp"
#include "desktop/packages/package_script_types.hpp"
#include "desktop/packages/scripts_types.hpp"
#include "desktop/records/launch_types.hpp"
#include "desktop/records/sidefx_build.hpp"
#include "desktop/session/model.hpp"
#include "fakes/capturing_log.hpp"
#include "fakes/test_time.hpp"
#include "webview/test_support.hpp"

namespace desktop::bindings {
namespace {

using namespace std::chrono_literals;

TEST(EventEntries, TheTwentyFourNamesInRegistrationOrder) {
  std::vector<std::string_view> names;
  for (const auto& entry : event_entries())
    names.push_back(entry.name);
  EXPECT_EQ(names, (std::vector<std::string_view>{"side-fx-progress-event",
                                                  "launch-progress-event",
                                                  "preparation-progress-event",
                                                  "script-finished-event",
                                                  "package-script-finished-event",
                                                  "shared-project-updated-event",
                                                  "package-sync-progress-event",
                                                  "auth-success-event",
                                                  "o-auth-error",
                                                  "session-changed-event",
                                                  "dev-build-start",
                                                  "dev-build-line",
                                                  "dev-build-outcome",
                                                  "dev-build-launch-error",
                                                  "project-packages-missing-event",
                                                  "projects-changed-event",
                                                  "dev-packages-changed-event",
                                                  "zel-cache-reconciled-event",
                                                  "check-for-updates-event",
                                                  "restart-requested-event",
                                                  "upload-progress-event",
                                                  "cropper-open-event",
                                                  "cropper-result-event",
                                                  "cropper-error-event"}));
}

TEST(EventRegistration, ADuplicateNameIsRefusedWithItsName) {
  BindingsBuilder builder;
  const EventEntry entry = event_entries()[0];
  ASSERT_TRUE(builder.register_event("session-changed-event", entry));
  const auto again = builder.register_event("session-changed-event", entry);
  ASSERT_FALSE(again);
  EXPECT_EQ(again.error().message(),
            "Another event with name session-changed-event is already registered!");
}

TEST(EventRegistration, DescribesEachPayloadOnceInByteOrderOfTheNames) {
  const BindingsBuilder builder = build_bindings();
  ASSERT_EQ(builder.events().size(), 24u);
  EXPECT_EQ(builder.event_payloads().size(), 24u);
  for (std::size_t i = 1; i < builder.events().size(); ++i)
    EXPECT_LT(builder.events()[i - 1].first, builder.events()[i].first);
  for (const auto& [name, reference] : builder.events()) {
    EXPECT_EQ(reference.kind, base::codec::TypeExpr::Kind::Reference) << name;
    EXPECT_NE(builder.types().find(reference.id), nullptr) << name;
  }
  // Registered in reverse, the descriptions come out the same.
  BindingsBuilder reversed;
  const auto entries = event_entries();
  for (auto it = entries.rbegin(); it != entries.rend(); ++it)
    ASSERT_TRUE(reversed.register_event(it->name, *it));
  reversed.collect_events();
  EXPECT_EQ(reversed.event_payloads(), builder.event_payloads());
  EXPECT_EQ(reversed.types().size(), builder.types().size());
  // Payloads without fields are records with no fields at all.
  for (const char* name : {"SessionChangedEvent", "AuthSuccessEvent", "CheckForUpdatesEvent",
                           "RestartRequestedEvent"}) {
    const auto it = std::find_if(builder.events().begin(), builder.events().end(),
                                 [&](const auto& e) { return e.second.name == name; });
    ASSERT_NE(it, builder.events().end()) << name;
    EXPECT_FALSE(builder.types().find(it->second.id)->body.has_fields) << name;
  }
}

TEST(EventPayloads, JsonAsTheEventsCarryIt) {
  EXPECT_EQ(events::event_payload_json(SessionChangedEvent{}), "null");
  EXPECT_EQ(events::event_payload_json(AuthSuccessEvent{}), "null");
  EXPECT_EQ(events::event_payload_json(CheckForUpdatesEvent{}), "null");
  EXPECT_EQ(events::event_payload_json(RestartRequestedEvent{}), "null");
  EXPECT_EQ(events::event_payload_json(events::UploadProgressEvent{5, 10}),
            R"({"sentBytes":5,"totalBytes":10})");
  EXPECT_EQ(events::event_payload_json(auth::OAuthError{"ACCESS_DENIED", std::nullopt}),
            R"({"code":"ACCESS_DENIED","description":null})");
  SideFxProgressEvent progress{"d1", "downloading", 12.5, 5, 40, std::nullopt};
  EXPECT_EQ(events::event_payload_json(progress),
            R"({"downloadId":"d1","phase":"downloading","progress":12.5,"bytesDownloaded":5,)"
            R"("totalBytes":40})");
  progress.phase = "install_complete";
  progress.progress = 100;
  progress.message = "Installation complete";
  EXPECT_EQ(events::event_payload_json(progress),
            R"({"downloadId":"d1","phase":"install_complete","progress":100.0,"bytesDownloaded":5,)"
            R"("totalBytes":40,"message":"Installation complete"})");
  EXPECT_EQ(events::event_payload_json(
                packages::ScriptFinishedEvent{"p", "pkg", "build", std::nullopt, false}),
            R"({"projectId":"p","packageName":"pkg","scriptName":"build","exitCode":null,)"
            R"("success":false})");
  EXPECT_EQ(
      events::event_payload_json(packages::PackageScriptFinishedEvent{"inst:a@1.0", "x", 3, false}),
      R"({"sourceKey":"inst:a@1.0","scriptName":"x","exitCode":3,"success":false})");
  EXPECT_EQ(events::event_payload_json(launch::ProjectPackagesMissingEvent{"p", "Shot", 2}),
            R"({"projectId":"p","name":"Shot","packageCount":2})");
  PreparationProgressEvent preparing;
  preparing.project_id = "p";
  preparing.phase = PreparationPhase::FetchingBuilds;
  preparing.message = "Finding latest Houdini build...";
  EXPECT_EQ(
      events::event_payload_json(preparing),
      R"({"projectId":"p","phase":"fetching_builds","message":"Finding latest Houdini build..."})");
  EXPECT_EQ(
      events::event_payload_json(cropper::CropperResultEvent{"r1", std::nullopt, std::nullopt}),
      R"({"requestId":"r1","base64":null,"fileName":null})");
}

// A headless application with the events mounted, and a page listening to `event`.
struct MountedEvents : ::testing::Test {
  BindingsBuilder bindings = build_bindings();
  webview_test::RunningApp app{webview::Builder{}};

  void mount() {
    app.on_main([&] {
      events::mount_event_registry(app.handle(), bindings.event_payloads());
      return 0;
    });
  }
  void listen(std::string_view label, std::string_view event, int handler) {
    const auto reply = app.host()
                           .invoke(label, "plugin:event|listen",
                                   R"({"event":")" + std::string(event) + R"(","handler":)" +
                                       std::to_string(handler) + "}")
                           .get();
    ASSERT_TRUE(reply.ok) << reply.value_json;
  }
};

TEST_F(MountedEvents, ReachEveryListeningPageWithTheirPayload) {
  mount();
  listen("main", "session-changed-event", 1);
  listen("cropper", "session-changed-event", 2);
  listen("main", "upload-progress-event", 3);
  ASSERT_TRUE(emit_session_changed(app.handle()));
  events::emit_upload_progress(app.handle(), 1048576, 2097152);
  ASSERT_TRUE(app.host().wait_for_events("main", 2, fakes::scaled(5s)));
  ASSERT_TRUE(app.host().wait_for_events("cropper", 1, fakes::scaled(5s)));
  const auto main_events = app.host().events("main");
  EXPECT_EQ(main_events[0].event, "session-changed-event");
  EXPECT_EQ(main_events[0].payload_json, "null");
  EXPECT_EQ(main_events[1].payload_json, R"({"sentBytes":1048576,"totalBytes":2097152})");
  EXPECT_EQ(app.host().events("cropper")[0].payload_json, "null");
}

TEST_F(MountedEvents, MountingTwiceKeepsOneRegistry) {
  mount();
  mount();
  EXPECT_TRUE(app.handle().state<events::EventRegistry>().contains(
      events::payload_identity<SessionChangedEvent>()));
}

TEST(EmitEvent, AFailedSendIsOnlyAWarning) {
  fakes::CapturingLog log;
  events::log_emit_failure("upload-progress-event",
                           webview::PayloadNotJson{"upload-progress-event"});
  const auto records = log.records();
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0].target, "brackenfold_desktop_lib::utils::events");
  EXPECT_EQ(records[0].level, base::log::Level::Warn);
  EXPECT_EQ(records[0].message,
            "Failed to emit 'upload-progress-event' event: the payload of event "
            "'upload-progress-event' is not JSON");
}

using MountedEventsDeathTest = MountedEvents;

TEST_F(MountedEventsDeathTest, AnUnregisteredPayloadStopsTheProgram) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // A registry mounted from an incomplete list: every event but the session one.
  std::set<base::codec::TypeId> incomplete = bindings.event_payloads();
  incomplete.erase(events::payload_identity<SessionChangedEvent>());
  app.on_main([&] {
    events::mount_event_registry(app.handle(), incomplete);
    return 0;
  });
  EXPECT_DEATH((void)emit_session_changed(app.handle()),
               "Event session-changed-event not found in registry!");
}

TEST(EventRegistryDeathTest, AnEmitBeforeMountingStopsTheProgram) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  webview_test::RunningApp app{webview::Builder{}};
  EXPECT_DEATH((void)emit_session_changed(app.handle()), "event registry was never mounted");
}

} // namespace
} // namespace desktop::bindings
