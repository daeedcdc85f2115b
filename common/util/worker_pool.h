// Threads kept for the whole visit, lent to work that goes to other threads
// (OrderedWork).
//
// Starting a thread costs as much as a small bundling's file work for a
// few bases, and each scan and packet writer would start its own. The
// process's pool starts a thread only when none of its own is free, and a
// thread whose task has ended waits for the next one, woken by nothing else:
// an idle door has threads that never run. The threads are never stopped;
// they end with the process, waiting. A child process started meanwhile is
// not affected: between fork and exec it makes only async-signal-safe calls.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>

namespace ks {

class WorkerPool {
 public:
  // A task given to the pool.
  class Task {
   public:
    // Returns once the task has run.
    void Wait();

   private:
    friend class WorkerPool;
    std::function<void()> run_;
    std::mutex mutex_;
    std::condition_variable ended_;
    bool done_ = false;
  };

  // The process's pool, made at the first call and never destroyed, since
  // its threads outlive every other object.
  static WorkerPool& Shared();

  // Runs `run` on a waiting thread of the pool, or on a new one when none
  // waits.
  std::shared_ptr<Task> Start(std::function<void()> run);

  // Starts threads until the pool has `threads`, without waiting for them:
  // the first work given later finds them free, and need not wait for a
  // thread to start. Threads started so are counted free at once.
  void Prestart(size_t threads);

  // The threads started so far.
  size_t threads() const;

 private:
  WorkerPool() = default;
  // A thread's life; `counted` when it was counted free before it ran.
  void Serve(bool counted);

  mutable std::mutex mutex_;
  std::condition_variable task_waiting_;
  std::deque<std::shared_ptr<Task>> tasks_;  // given, not taken by a thread yet
  size_t waiting_ = 0;                       // threads waiting for a task
  size_t threads_ = 0;
};

}  // namespace ks
