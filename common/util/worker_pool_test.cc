#include "common/util/worker_pool.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

namespace ks {
namespace {

// Runs `count` tasks that can only end together, each waiting until all
// have started: they end only when every one of them runs on a thread of
// its own. The tasks that started.
size_t RunTogether(WorkerPool& pool, size_t count) {
  std::mutex mutex;
  std::condition_variable all_started;
  size_t started = 0;
  std::vector<std::shared_ptr<WorkerPool::Task>> tasks;
  for (size_t i = 0; i < count; ++i) {
    tasks.push_back(pool.Start([&] {
      std::unique_lock<std::mutex> lock(mutex);
      if (++started == count) all_started.notify_all();
      all_started.wait(lock, [&] { return started == count; });
    }));
  }
  for (const auto& task : tasks) task->Wait();
  return started;
}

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
  EXPECT_EQ(RunTogether(WorkerPool::Shared(), 5), 5u);
}

TEST(WorkerPoolTest, PrestartedThreadsTakeTasksGivenBeforeTheyRun) {
  WorkerPool& pool = WorkerPool::Shared();
  // Every thread of the pool runs a task and is free again.
  RunTogether(pool, pool.threads());
  const size_t before = pool.threads();
  pool.Prestart(before + 3);
  EXPECT_EQ(pool.threads(), before + 3);
  pool.Prestart(before + 1);  // there are as many already
  EXPECT_EQ(pool.threads(), before + 3);
  // Given at once, before the new threads may have begun to run, as many
  // tasks as the pool has threads: the three started ahead count as free
  // already, so the pool starts none for them.
  RunTogether(pool, before + 3);
  EXPECT_EQ(pool.threads(), before + 3);
}

}  // namespace
}  // namespace ks
