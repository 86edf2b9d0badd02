#include "platform/background_jobs.h"

#include <algorithm>
#include <system_error>

#include "platform/worker_threads.h"

namespace zant {

int machineBackgroundWriters() {
  const int processors = processorsToUse();
  if (processors <= 1) return 0;
  return std::clamp(processors - 1, 2, 4);
}

BackgroundJobs::BackgroundJobs(int threads, int pending) : pendingLimit_(std::max(pending, 1)) {
  try {
    for (int t = 0; t < std::max(threads, 1); ++t) workers_.emplace_back([this] { serve(); });
  } catch (const std::system_error&) {
    // Fewer threads than asked (or none: submit then runs each job).
  }
}

BackgroundJobs::~BackgroundJobs() {
  waitAll();
  {
    const std::lock_guard<std::mutex> lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_all();
  for (std::thread& worker : workers_) worker.join();
}

void BackgroundJobs::submit(std::function<void()> job) {
  if (workers_.empty()) {
    job();
    return;
  }
  std::unique_lock<std::mutex> lock(mutex_);
  room_.wait(lock, [&] { return inFlight_ < pendingLimit_; });
  queue_.push_back(std::move(job));
  ++inFlight_;
  lock.unlock();
  wake_.notify_one();
}

void BackgroundJobs::waitAll() {
  std::unique_lock<std::mutex> lock(mutex_);
  room_.wait(lock, [&] { return inFlight_ == 0; });
}

void BackgroundJobs::serve() {
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    wake_.wait(lock, [&] { return stopping_ || !queue_.empty(); });
    if (queue_.empty()) return;  // stopping, nothing left
    std::function<void()> job = std::move(queue_.front());
    queue_.pop_front();
    lock.unlock();
    job();
    lock.lock();
    --inFlight_;
    room_.notify_all();
  }
}

}  // namespace zant
