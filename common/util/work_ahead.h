// One piece of work done on a thread of the process's pool (worker_pool.h)
// while the caller's thread goes on with other work that touches nothing it
// touches: the packet files made while the scan runs, say.
//
// Finish waits for it and throws again, on the caller's thread, what it
// threw. The destructor waits too, so that the work never outlives what it
// uses; a failure that Finish was not called for is then dropped, since the
// caller is leaving by an exception of its own or has no use for the work.
#pragma once

#include <exception>
#include <functional>
#include <memory>

#include "common/util/ordered_work.h"
#include "common/util/worker_pool.h"

namespace ks {

class WorkAhead {
 public:
  WorkAhead() = default;
  ~WorkAhead();
  WorkAhead(const WorkAhead&) = delete;
  WorkAhead& operator=(const WorkAhead&) = delete;

  // Starts `work` on a thread of the pool; with kOneThread, or on a single
  // processor, does it here and now (its failure still waits for Finish).
  // Not while work started before is unfinished.
  void Start(std::function<void()> work, Threading threading = Threading::kWorkers);

  // Waits for the work started and throws what it threw; then nothing is
  // left to finish, and a second call does nothing.
  void Finish();

 private:
  void Wait();

  std::shared_ptr<WorkerPool::Task> task_;
  std::exception_ptr error_;  // written by the work, read after Wait
};

}  // namespace ks
