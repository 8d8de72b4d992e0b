// The session context of the running application: it spawns on the application's pool while
// the application runs, and the session services' pending work that keeps it does not keep the
// application, nor the runtime its executor owns, alive after the end.
#include "base/runtime/runtime.hpp"
#include "desktop/session/session_context.hpp"
#include "fakes/headless_app.hpp"

#include <gtest/gtest.h>

#include <future>
#include <memory>

namespace session_test {
namespace {

struct Marker {};

TEST(ApplicationSessionContext, SpawnsOnThePoolAndDoesNotKeepTheApplicationAlive) {
  auto runtime = std::make_shared<base::runtime::Runtime>();
  auto marker = std::make_shared<Marker>();
  const std::weak_ptr<Marker> application_alive = marker;
  const std::weak_ptr<base::runtime::Runtime> runtime_alive = runtime;
  webview::Builder builder;
  builder.executor(std::make_shared<webview::RuntimeExecutor>(runtime));
  builder.manage_shared(std::move(marker));
  builder.manage(desktop::session::SessionRegistry{});

  std::optional<desktop::session::SessionContext> context;
  {
    fakes::HeadlessApp app(std::move(builder));
    context = desktop::session::session_context(app.handle());
    EXPECT_TRUE(context->registry);
    std::promise<bool> ran;
    context->spawn([&ran] { ran.set_value(base::runtime::Runtime::current() != nullptr); });
    EXPECT_TRUE(ran.get_future().get()) << "on the application's runtime";
  }
  runtime->shutdown();
  runtime.reset();
  // Kept as the session server's pending accept keeps it, the context lets both go.
  EXPECT_TRUE(application_alive.expired());
  EXPECT_TRUE(runtime_alive.expired());
  // What comes after the end is dropped without harm.
  context->announce();
  bool ran_late = false;
  context->spawn([&ran_late] { ran_late = true; });
  EXPECT_FALSE(ran_late);
}

} // namespace
} // namespace session_test
