#include "platform/worker_threads.h"

#include <sched.h>

#include <algorithm>
#include <system_error>

namespace zant {

int processorsToUse() {
  cpu_set_t set;
  CPU_ZERO(&set);
  if (sched_getaffinity(0, sizeof set, &set) == 0) return std::max(1, CPU_COUNT(&set));
  return std::max(1, static_cast<int>(std::thread::hardware_concurrency()));
}

WorkerThreads::WorkerThreads(int threads) : threads_(std::max(threads, 1)) {
  if (threads_ == 1) return;
  workers_.reserve(static_cast<std::size_t>(threads_ - 1));
  starter_ = std::thread([this] {
    for (int t = 1; t < threads_; ++t) {
      try {
        std::thread worker([this] { serve(); });
        const std::lock_guard<std::mutex> lock(mutex_);
        workers_.push_back(std::move(worker));
      } catch (const std::system_error&) {
        break;  // no more threads to be had: the ones there do the work
      }
    }
  });
}

WorkerThreads::~WorkerThreads() {
  if (starter_.joinable()) starter_.join();
  {
    const std::lock_guard<std::mutex> lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_all();
  for (std::thread& worker : workers_) worker.join();
}

void WorkerThreads::serve() {
  std::uint64_t seen = 0;
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    wake_.wait(lock, [&] { return stopping_ || generation_ != seen; });
    if (stopping_) return;
    seen = generation_;
    const std::function<void()>* job = job_;
    lock.unlock();
    (*job)();
    lock.lock();
    if (++finished_ == static_cast<int>(workers_.size())) done_.notify_all();
  }
}

void WorkerThreads::run(const std::function<void()>& job) {
  if (threads_ == 1) {
    job();
    return;
  }
  // Every thread is there by now (it was started while the file was read).
  if (starter_.joinable()) starter_.join();
  {
    const std::lock_guard<std::mutex> lock(mutex_);
    job_ = &job;
    finished_ = 0;
    ++generation_;
  }
  wake_.notify_all();
  job();
  // Each thread runs the job once a generation: it is done when all have.
  std::unique_lock<std::mutex> lock(mutex_);
  done_.wait(lock, [&] { return finished_ == static_cast<int>(workers_.size()); });
  job_ = nullptr;
}

}  // namespace zant
