// Jobs done on worker threads, their results taken back in the order the
// jobs were given.
//
// At most `window` jobs are queued or done and not yet taken back: each has
// a slot holding its job and its result, and the slots are used again in
// turn, so the memory is that of `window` jobs and results whatever the
// number of jobs (buffers inside them keep their capacity from job to job).
// The jobs are started in order. Taking back a job that is not done yet, or
// looking at a later one, has the calling thread do the next jobs no worker
// has started, until it is; so with no worker threads at all every job is
// done by the caller, one after the other. The worker threads, at most
// `threads`, are lent by the process's pool (worker_pool.h) as jobs are
// given, and go back to it as soon as no job is left to start: work given no
// job takes none, and none waits here for work.
//
// Each thread, the caller's included, has a Scratch of its own that the work
// may keep open files and buffers in. An exception thrown by the work is
// caught on its thread and thrown again by Front, on the caller's thread, when
// that job is taken back; the jobs after it are not waited for. Destroying
// the object lets running jobs end, leaves queued ones undone and waits for
// the workers to go back to the pool.
#pragma once

#include <algorithm>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include "common/util/worker_pool.h"

namespace ks {

// Whether work that can go to other threads (the scan's and the packet
// writers' workers, the packet file's writing thread) does, or is all done on
// the caller's thread, one piece after the other. The results are the same
// either way; one thread is for tests that prove so, and for comparing.
enum class Threading { kWorkers, kOneThread };

// Worker threads to start besides the caller's: one fewer than the machine's
// processors, and at most `at_most`; none on a single processor or with
// kOneThread.
inline size_t WorkerThreads(size_t at_most, Threading threading = Threading::kWorkers) {
  if (threading == Threading::kOneThread) return 0;
  // Asked once: the system reads a file for it, at every download's start.
  static const unsigned processors = std::thread::hardware_concurrency();
  return processors <= 1 ? 0 : std::min<size_t>(processors - 1, at_most);
}

// Worker threads one kind of work takes besides the caller's (the scan's
// openings, a writer's stretches): enough that the caller's thread seldom
// waits, leaving the other processors to the BBS's other nodes.
constexpr size_t kWorkersPerKind = 3;

// Starts the pool's threads that a download's first work borrows, ahead of
// it: for the menu, while the caller reads it, so that his first download
// does not wait for threads to start.
inline void PrestartWorkers() { WorkerPool::Shared().Prestart(WorkerThreads(kWorkersPerKind)); }

template <typename Job, typename Result, typename Scratch>
class OrderedWork {
 public:
  // The work may take over what its job holds (an open file, say): a job
  // is filled again in place before it is given again.
  using Work = std::function<void(Job&, Scratch&, Result&)>;

  OrderedWork(size_t threads, size_t window, Work work)
      : work_(std::move(work)), slots_(window < 1 ? 1 : window), scratches_(threads + 1) {
    for (size_t t = threads; t > 0; --t) free_scratches_.push_back(t - 1);
  }
  ~OrderedWork() {
    std::unique_lock<std::mutex> lock(mutex_);
    stopping_ = true;
    all_back_.wait(lock, [this] { return serving_ == 0; });
  }
  OrderedWork(const OrderedWork&) = delete;
  OrderedWork& operator=(const OrderedWork&) = delete;

  // Whether every slot is taken, so that Front has to come before NextJob.
  bool Full() const { return submitted_ - head_ == slots_.size(); }
  // Whether every job given has been taken back.
  bool Empty() const { return submitted_ == head_; }

  // The job of the next free slot, to be filled in place and then given
  // with Submit. Not when Full.
  Job& NextJob() { return slots_[submitted_ % slots_.size()].job; }
  void Submit() {
    std::lock_guard<std::mutex> lock(mutex_);
    slots_[submitted_ % slots_.size()].state = State::kQueued;
    ++submitted_;
    // One more worker while fewer serve than may.
    if (free_scratches_.empty()) return;
    const size_t scratch = free_scratches_.back();
    free_scratches_.pop_back();
    ++serving_;
    WorkerPool::Shared().Start([this, scratch] { Serve(scratch); });
  }

  // The result of the oldest job not taken back, once it is done; valid
  // until PopFront. Not when Empty.
  Result& Front() {
    Slot& slot = WaitDone(0);
    if (slot.error) std::rethrow_exception(slot.error);
    return slot.result;
  }
  // The same for the job given `ahead` jobs after that one, which must have
  // been given; valid until it is taken back. A failure of its work is
  // thrown only by Front, when the job is taken back.
  Result& Peek(size_t ahead) { return WaitDone(ahead).result; }
  // Whether that job is done, without waiting.
  bool Done(size_t ahead) {
    std::lock_guard<std::mutex> lock(mutex_);
    return slots_[(head_ + ahead) % slots_.size()].state == State::kDone;
  }
  // Frees the oldest job's slot.
  void PopFront() {
    std::lock_guard<std::mutex> lock(mutex_);
    slots_[head_ % slots_.size()].state = State::kFree;
    ++head_;
  }

 private:
  enum class State { kFree, kQueued, kRunning, kDone };
  struct Slot {
    Job job;
    Result result;
    std::exception_ptr error;
    State state = State::kFree;
  };

  void Run(Slot& slot, Scratch& scratch) {
    slot.error = nullptr;
    try {
      work_(slot.job, scratch, slot.result);
    } catch (...) {
      slot.error = std::current_exception();  // thrown again by Front
    }
  }

  // The slot of the job `ahead` after the oldest, once it is done.
  Slot& WaitDone(size_t ahead) {
    Slot& slot = slots_[(head_ + ahead) % slots_.size()];
    std::unique_lock<std::mutex> lock(mutex_);
    while (slot.state != State::kDone) {
      if (next_start_ == submitted_) {
        job_done_.wait(lock);
        continue;
      }
      // The next job no worker has started is done here rather than waited
      // for: the one wanted or one before it first, then, while a worker
      // still has it, the ones after it. Small jobs end sooner than a
      // sleeping thread wakes.
      Slot& next = slots_[next_start_ % slots_.size()];
      ++next_start_;
      next.state = State::kRunning;
      lock.unlock();
      Run(next, scratches_.back());
      lock.lock();
      next.state = State::kDone;
    }
    return slot;
  }

  // A worker lent by the pool: does jobs not started while there are any,
  // then goes back to the pool.
  void Serve(size_t scratch) {
    std::unique_lock<std::mutex> lock(mutex_);
    while (!stopping_ && next_start_ < submitted_) {
      Slot& slot = slots_[next_start_ % slots_.size()];
      ++next_start_;
      slot.state = State::kRunning;
      lock.unlock();
      Run(slot, scratches_[scratch]);
      lock.lock();
      slot.state = State::kDone;
      job_done_.notify_all();
    }
    free_scratches_.push_back(scratch);
    if (--serving_ == 0) all_back_.notify_all();
  }

  Work work_;
  std::vector<Slot> slots_;
  std::vector<Scratch> scratches_;      // one per worker, the caller's last
  std::vector<size_t> free_scratches_;  // of the workers not serving now
  size_t serving_ = 0;                  // workers lent and not gone back
  std::mutex mutex_;
  std::condition_variable job_done_;
  std::condition_variable all_back_;
  // Job sequence numbers: taken back below head_, started below next_start_,
  // given below submitted_.
  uint64_t head_ = 0;
  uint64_t next_start_ = 0;
  uint64_t submitted_ = 0;
  bool stopping_ = false;
};

// For work planned as a list of items, each opened by a job of `openings`
// (given in the list's order, for the items `opens` says) and then done in
// stretches given to `stretches`: gives the items' stretches in list order
// as far as there is room, so that a large item's are under way while the
// items before it are taken back. An item's opening is looked at once it is
// done, never waited for, and stays to be taken back when the item comes to
// the front; `take(item, opening)` keeps what it found and sets
// item.opened. An item begun has had its opening taken back. `give(item)`
// gives its next stretch, false when none is left to give; `more(item)`
// tells whether any is.
template <typename Item, typename Openings, typename Stretches, typename Opens, typename Take,
          typename Give, typename More>
void GiveStretchesInOrder(std::deque<Item>& items, Openings& openings, Stretches& stretches,
                          Opens opens, Take take, Give give, More more) {
  size_t ahead = 0;  // the next unbegun item's opening, among those not taken back
  for (Item& item : items) {
    if (stretches.Full()) return;
    if (!opens(item)) continue;
    if (!item.begun) {
      if (!item.opened && !openings.Done(ahead)) return;
      if (!item.opened) take(item, openings.Peek(ahead));
      ++ahead;
    }
    while (!stretches.Full() && give(item)) {
    }
    if (more(item)) return;  // its turn before the next item's
  }
}

}  // namespace ks
