#include "common/util/worker_pool.h"

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

namespace ks {
namespace {

TEST(WorkerPoolTest, ThreadsAreLentAgainOnceTheirTaskHasEnded) {
  WorkerPool& pool = WorkerPool::Shared();
  // The first task may need a thread of its own; the ones after it, given
  // one at a time, take that one again.
  pool.Start([] {})->Wait();
  const size_t threads = pool.threads();
  std::vector<std::thread::id> ran;
  for (int i = 0; i < 20; ++i) {
    std::thread::id id;
    pool.Start([&id] { id = std::this_thread::get_id(); })->Wait();
    ran.push_back(id);
  }
  EXPECT_EQ(pool.threads(), threads);
  for (const std::thread::id& id : ran) EXPECT_NE(id, std::this_thread::get_id());
}

TEST(WorkerPoolTest, TasksRunningTogetherEachHaveAThread) {
  // Each task waits until all have started: they can only end when every
  // one of them runs on a thread of its own.
  constexpr int kTasks = 5;
  std::mutex mutex;
  std::condition_variable all_started;
  int started = 0;
  std::vector<std::shared_ptr<WorkerPool::Task>> tasks;
  for (int i = 0; i < kTasks; ++i) {
    tasks.push_back(WorkerPool::Shared().Start([&] {
      std::unique_lock<std::mutex> lock(mutex);
      if (++started == kTasks) all_started.notify_all();
      all_started.wait(lock, [&] { return started == kTasks; });
    }));
  }
  for (const auto& task : tasks) task->Wait();
  EXPECT_EQ(started, kTasks);
}

}  // namespace
}  // namespace ks
