#include "platform/single_instance/instance_claim.hpp"

#include "fakes/test_folder.hpp"
#include "platform/fs/file_lock.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <thread>

using namespace platform;
using namespace platform::single_instance;

// A running instance that is on its way out: it holds the claim, takes one later start's
// connection, then lets go of the claim and closes the connection without answering. The later
// start must take its place instead of ending with the launch lost.
TEST(InstanceClaim, AStartMeetingAnInstanceThatIsClosingTakesItsPlace) {
  fakes::TestFolder folder("claim");
  const InstancePaths paths{folder.path() / "t-si.lock", folder.path() / "t-si.sock"};
  auto lock = fs::try_lock_exclusive(paths.lock);
  ASSERT_TRUE(lock && *lock);
  auto listening = ipc::LocalListener::listen(paths.socket);
  ASSERT_TRUE(listening);
  std::optional<ipc::LocalListener> listener(std::move(*listening));

  std::thread closing([&] {
    auto connection = listener->accept();
    ASSERT_TRUE(connection);
    lock->reset();       // the claim goes first,
    listener.reset();    // then the socket, so no later connection waits on it,
    connection->reset(); // and the connection closes unanswered
  });
  auto claim = claim_or_hand_over(paths);
  closing.join();

  ASSERT_TRUE(claim.has_value()) << claim.error().message();
  EXPECT_TRUE(claim->listener.has_value());
  EXPECT_FALSE(fs::try_lock_exclusive(paths.lock).value().has_value());
}
