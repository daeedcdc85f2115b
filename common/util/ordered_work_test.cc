/*
 * Drives OrderedWork as its callers do: fill NextJob, Submit, then Front and PopFront, with
 * between zero and four worker threads. The work functions leave traces in results, scratches and
 * atomics, which the test's thread then checks. Where a test needs a certain interleaving, it
 * holds a job back with a condition variable or a sleep.
 */
#include "common/util/ordered_work.h"

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>

namespace ks {
namespace {

struct Job {
  int value = 0;
};
struct Result {
  std::string text;  // kept from job to job: the slot's buffer
  std::thread::id thread;
};
struct Scratch {
  // An atomic can be neither copied nor moved, so the scratches have to be constructed in place.
  std::atomic<int> users{0};  // threads inside the work with this scratch
  int jobs = 0;
};

TEST(OrderedWorkTest, ResultsComeBackInOrderWithAnyNumberOfThreads) {
  // No workers, one, and more than the window of 3 can keep busy.
  for (size_t threads : {0u, 1u, 4u}) {
    std::atomic<bool> shared_scratch{false};
    OrderedWork<Job, Result, Scratch> work(
        threads, 3, [&](const Job& job, Scratch& scratch, Result& result) {
          // fetch_add returns the count before it, so anything but 0 means another thread is using
          // this scratch.
          if (scratch.users.fetch_add(1) != 0) shared_scratch = true;
          ++scratch.jobs;
          // Later jobs are quicker, so that they end first.
          std::this_thread::sleep_for(std::chrono::microseconds(50 * (job.value % 4)));
          // The waits run 0, 50, 100 and 150 microseconds and start over, so job 4 can end before
          // job 3.
          result.text = std::to_string(job.value);
          result.thread = std::this_thread::get_id();
          scratch.users.fetch_sub(1);
        });
    std::string taken;
    int next = 0;
    // The first pass gives jobs 0 to 2; later ones take one back and give one, until the last jobs
    // are only taken back.
    while (next < 40 || !work.Empty()) {
      while (next < 40 && !work.Full()) {
        work.NextJob().value = next++;
        work.Submit();
      }
      // The text is copied before PopFront, which ends the result's validity.
      taken += work.Front().text + " ";
      work.PopFront();
    }
    std::string expected;
    for (int i = 0; i < 40; ++i) expected += std::to_string(i) + " ";
    EXPECT_EQ(taken, expected) << threads;
    EXPECT_FALSE(shared_scratch) << threads;
  }
}

TEST(OrderedWorkTest, WindowBoundsTheJobsNotTakenBack) {
  std::atomic<int> started{0};
  OrderedWork<Job, Result, Scratch> work(4, 2, [&](const Job&, Scratch&, Result&) { ++started; });
  EXPECT_TRUE(work.Empty());
  work.Submit();
  EXPECT_FALSE(work.Full());
  work.Submit();
  // Full counts jobs not taken back, so it holds even if both are already done.
  EXPECT_TRUE(work.Full());
  work.Front();
  work.PopFront();
  EXPECT_FALSE(work.Full());
  work.Front();
  work.PopFront();
  EXPECT_TRUE(work.Empty());
  EXPECT_EQ(started, 2);
}

TEST(OrderedWorkTest, FailureIsThrownWhenItsJobIsTakenBack) {
  for (size_t threads : {0u, 3u}) {
    OrderedWork<Job, Result, Scratch> work(threads, 4, [](const Job& job, Scratch&, Result& r) {
      if (job.value == 2) throw std::runtime_error("job 2");
      r.text = std::to_string(job.value);
    });
    for (int i = 0; i < 4; ++i) {
      work.NextJob().value = i;
      work.Submit();
    }
    EXPECT_EQ(work.Front().text, "0");
    work.PopFront();
    EXPECT_EQ(work.Front().text, "1");
    work.PopFront();
    EXPECT_THROW(work.Front(), std::runtime_error);
    // The throw leaves the failed job in its slot; it must still be popped to reach job 3.
    work.PopFront();
    EXPECT_EQ(work.Front().text, "3") << threads;
    work.PopFront();
  }
}

// A later job is looked at while the oldest is still being done, and its
// failure waits until it is taken back.
TEST(OrderedWorkTest, PeekSeesALaterJobBeforeTheOldestIsDone) {
  std::mutex mutex;
  std::condition_variable released_cv;
  bool released = false;
  // Peek must not come before the worker has job 0: the test's thread could start that job itself
  // and wait for a release only it can give.
  std::atomic<bool> first_started{false};
  OrderedWork<Job, Result, Scratch> work(1, 4, [&](const Job& job, Scratch&, Result& result) {
    if (job.value == 0) {
      first_started = true;
      std::unique_lock<std::mutex> lock(mutex);
      released_cv.wait(lock, [&] { return released; });
    }
    if (job.value == 2) throw std::runtime_error("job 2");
    result.text = std::to_string(job.value);
  });
  for (int i = 0; i < 4; ++i) {
    work.NextJob().value = i;
    work.Submit();
  }
  while (!first_started) std::this_thread::yield();  // the worker holds job 0
  // The only worker is held, so this thread does jobs 1, 2 and 3 itself, which is why job 2 is
  // done below.
  EXPECT_EQ(work.Peek(3).text, "3");
  EXPECT_TRUE(work.Done(2));
  EXPECT_FALSE(work.Done(0));
  EXPECT_NO_THROW(work.Peek(2));
  {
    // Set under the mutex, so the change cannot fall between the waiting job's test and its sleep
    // and be missed.
    std::lock_guard<std::mutex> lock(mutex);
    released = true;
  }
  released_cv.notify_all();
  EXPECT_EQ(work.Front().text, "0");
  work.PopFront();
  EXPECT_EQ(work.Front().text, "1");
  work.PopFront();
  EXPECT_THROW(work.Front(), std::runtime_error);
}

TEST(OrderedWorkTest, WithoutThreadsTheCallerDoesEveryJob) {
  OrderedWork<Job, Result, Scratch> work(0, 2, [](const Job&, Scratch&, Result& result) {
    result.thread = std::this_thread::get_id();
  });
  work.Submit();
  // No worker can be lent, so Front does the job on this thread.
  EXPECT_EQ(work.Front().thread, std::this_thread::get_id());
  work.PopFront();
}

TEST(OrderedWorkTest, DestroyingLeavesQueuedJobsUndone) {
  std::atomic<int> done{0};
  {
    OrderedWork<Job, Result, Scratch> work(1, 8, [&](const Job&, Scratch&, Result&) {
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
      ++done;
    });
    // Fills the window of 8 exactly, so no job has to be taken back.
    for (int i = 0; i < 8; ++i) work.Submit();
  }
  // The destructor has waited for the worker, so the count is final. All eight jobs would take one
  // worker at least 160 ms.
  EXPECT_LT(done, 8);
}

}  // namespace
}  // namespace ks
