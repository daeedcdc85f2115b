#include "common/util/worker_pool.h"

#include <thread>
#include <utility>

namespace ks {

void WorkerPool::Task::Wait() {
  std::unique_lock<std::mutex> lock(mutex_);
  ended_.wait(lock, [this] { return done_; });
}

WorkerPool& WorkerPool::Shared() {
  static WorkerPool* const pool = new WorkerPool;
  return *pool;
}

std::shared_ptr<WorkerPool::Task> WorkerPool::Start(std::function<void()> run) {
  auto task = std::make_shared<Task>();
  task->run_ = std::move(run);
  std::lock_guard<std::mutex> lock(mutex_);
  // A waiting thread is free when more threads wait than tasks do.
  const bool free_thread = waiting_ > tasks_.size();
  tasks_.push_back(task);
  if (free_thread) {
    task_waiting_.notify_one();
  } else {
    ++threads_;
    std::thread([this] { Serve(false); }).detach();
  }
  return task;
}

void WorkerPool::Prestart(size_t threads) {
  std::lock_guard<std::mutex> lock(mutex_);
  while (threads_ < threads) {
    ++threads_;
    ++waiting_;  // free before it runs: a task given meanwhile is its own
    std::thread([this] { Serve(true); }).detach();
  }
}

size_t WorkerPool::threads() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return threads_;
}

void WorkerPool::Serve(bool counted) {
  std::unique_lock<std::mutex> lock(mutex_);
  if (!counted) ++waiting_;
  for (;;) {
    task_waiting_.wait(lock, [this] { return !tasks_.empty(); });
    --waiting_;
    std::shared_ptr<Task> task = std::move(tasks_.front());
    tasks_.pop_front();
    lock.unlock();
    task->run_();
    task->run_ = nullptr;  // what it holds goes now, not with the last handle
    // Free again before the end is told: a task given right after it
    // takes this thread rather than a new one.
    lock.lock();
    ++waiting_;
    lock.unlock();
    {
      std::lock_guard<std::mutex> ended(task->mutex_);
      task->done_ = true;
    }
    task->ended_.notify_all();
    lock.lock();
  }
}

}  // namespace ks
