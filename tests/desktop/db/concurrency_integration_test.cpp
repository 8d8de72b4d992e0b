// Several connections working on one file at once, as commands and background tasks do.
#include <gmock/gmock.h>

#include <atomic>
#include <thread>

#include "db_fixture.hpp"
#include "desktop/db/projects.hpp"

namespace desktop::db {
namespace {

using testing::DbTest;

using ConcurrencyTest = DbTest;

TEST_F(ConcurrencyTest, EightWritersLoseNothing) {
  ready_db();
  constexpr int kThreads = 8;
  constexpr int kPerThread = 25;
  std::vector<std::string> errors[kThreads];
  std::vector<std::thread> threads;
  std::atomic<bool> go{false};
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      while (!go)
        std::this_thread::yield();
      auto fail = [&](const AppError& e) { errors[t].push_back(e.message); };
      for (int i = 0; i < kPerThread; ++i) {
        std::string id = fmt::format("p-{}-{}", t, i);
        {
          auto db = open_db();
          if (!db) {
            fail(db.error());
            continue;
          }
          auto min = min_project_sort_order(*db);
          if (!min) {
            fail(min.error());
            continue;
          }
          Project p;
          p.id = id;
          p.name = id;
          p.houdini_version = "20.5";
          p.sort_order = min->value_or(0) - 1;
          p.last_used = p.created_at = p.updated_at = base::time::clock().now();
          if (auto done = insert_project(*db, p, "u1"); !done)
            fail(done.error());
        }
        {
          auto db = open_db();
          if (!db) {
            fail(db.error());
            continue;
          }
          UpdateProjectRequest edit;
          edit.id = id;
          edit.name = id + " edited";
          edit.description = std::optional<std::string>("by thread " + std::to_string(t));
          if (auto done = apply_project_update_row(*db, edit); !done)
            fail(done.error());
        }
        if (i % 5 == 4) {
          auto db = open_db();
          if (!db) {
            fail(db.error());
            continue;
          }
          auto listed = list_projects_for_user(*db, std::string("u1"));
          if (!listed) {
            fail(listed.error());
            continue;
          }
          std::vector<std::string> ids;
          for (auto it = listed->rbegin(); it != listed->rend(); ++it)
            ids.push_back(it->id);
          if (auto done = write_project_order(*db, ids); !done)
            fail(done.error());
        }
      }
    });
  }
  go = true;
  for (auto& thread : threads)
    thread.join();
  for (int t = 0; t < kThreads; ++t)
    EXPECT_THAT(errors[t], ::testing::IsEmpty()) << "thread " << t;

  auto db = open_db();
  auto listed = list_projects_for_user(*db, std::string("u1"));
  ASSERT_TRUE(listed);
  ASSERT_EQ(listed->size(), static_cast<size_t>(kThreads * kPerThread));
  for (const auto& p : *listed) {
    EXPECT_EQ(p.name, p.id + " edited");
    EXPECT_TRUE(p.description.has_value());
  }
}

} // namespace
} // namespace desktop::db
