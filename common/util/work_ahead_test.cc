/*
 * Checks on which thread work runs, when its failure comes out, and that neither Finish nor the
 * destructor leaves it running. The work writes to locals of the test by reference.
 */
#include "common/util/work_ahead.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>
#include <stdexcept>
#include <thread>

namespace ks {
namespace {

TEST(WorkAheadTest, WorkRunsBesideTheCallerAndFinishWaitsForIt) {
  // The work can only end once the caller has gone on past Start.
  std::mutex mutex;
  std::condition_variable went_on;
  bool caller_went_on = false;
  std::thread::id ran_on;
  // Declared after what the work uses, so it is destroyed first and its destructor waits while the
  // mutex, the condition variable and the flags still exist.
  WorkAhead ahead;
  ahead.Start([&] {
    std::unique_lock<std::mutex> lock(mutex);
    went_on.wait(lock, [&] { return caller_went_on; });
    ran_on = std::this_thread::get_id();
  });
  {
    std::lock_guard<std::mutex> lock(mutex);
    caller_went_on = true;
  }
  went_on.notify_all();
  // After this ran_on can be read without the mutex, since the wait puts the work's write before
  // it.
  ahead.Finish();
  EXPECT_NE(ran_on, std::thread::id());
  EXPECT_NE(ran_on, std::this_thread::get_id());
}

TEST(WorkAheadTest, FinishThrowsTheWorksFailureOnce) {
  // With kOneThread the work throws inside Start, but the exception is kept for Finish just the
  // same.
  for (Threading threading : {Threading::kWorkers, Threading::kOneThread}) {
    WorkAhead ahead;
    ahead.Start([] { throw std::runtime_error("no room"); }, threading);
    EXPECT_THROW(ahead.Finish(), std::runtime_error);
    EXPECT_NO_THROW(ahead.Finish());
  }
}

TEST(WorkAheadTest, OneThreadDoesTheWorkAtOnceOnTheCallersThread) {
  std::thread::id ran_on;
  WorkAhead ahead;
  ahead.Start([&] { ran_on = std::this_thread::get_id(); }, Threading::kOneThread);
  // Checked before Finish, to show that the work was done when Start returned.
  EXPECT_EQ(ran_on, std::this_thread::get_id());
  ahead.Finish();
}

TEST(WorkAheadTest, DestroyingItWaitsForTheWorkAndDropsItsFailure) {
  std::mutex mutex;
  std::condition_variable started;
  bool running = false;
  bool ended = false;
  {
    WorkAhead ahead;
    ahead.Start([&] {
      {
        std::lock_guard<std::mutex> lock(mutex);
        running = true;
      }
      started.notify_all();
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
      ended = true;
      throw std::runtime_error("not asked for");
    });
    // Released before `ahead` is destroyed, being declared later. The sleep in the work gives a
    // destructor that did not wait time to reach the check with `ended` still false.
    std::unique_lock<std::mutex> lock(mutex);
    started.wait(lock, [&] { return running; });
  }
  EXPECT_TRUE(ended);
}

}  // namespace
}  // namespace ks
