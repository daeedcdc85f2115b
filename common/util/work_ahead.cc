#include "common/util/work_ahead.h"

#include <utility>

namespace ks {

WorkAhead::~WorkAhead() { Wait(); }

void WorkAhead::Start(std::function<void()> work, Threading threading) {
  error_ = nullptr;
  auto run = [this, work = std::move(work)] {
    try {
      work();
    } catch (...) {
      error_ = std::current_exception();  // thrown again by Finish
    }
  };
  if (WorkerThreads(1, threading) == 0) {
    run();
    return;
  }
  task_ = WorkerPool::Shared().Start(std::move(run));
}

void WorkAhead::Finish() {
  Wait();
  if (std::exception_ptr error = std::exchange(error_, nullptr)) std::rethrow_exception(error);
}

void WorkAhead::Wait() {
  if (task_ == nullptr) return;
  task_->Wait();  // the task's own lock orders the work's writes before this
  task_ = nullptr;
}

}  // namespace ks
