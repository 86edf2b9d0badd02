// A few threads kept for a run, that each run a job together with the
// caller: the headless device draws the bands of a large modern screen
// with them. The threads are started by a thread of their own, so that
// making the pool costs the caller nothing while the file is read.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace zant {

// The processors this run may use (its affinity, as taskset sets it; the
// machine's when that cannot be asked), at least 1.
int processorsToUse();

class WorkerThreads {
 public:
  // `threads` in all, the caller of run included (1: no threads of its own).
  explicit WorkerThreads(int threads);
  ~WorkerThreads();
  WorkerThreads(const WorkerThreads&) = delete;
  WorkerThreads& operator=(const WorkerThreads&) = delete;

  int size() const { return threads_; }
  // Runs `job` on every thread of the pool and on the caller, and returns
  // when each has returned from it. The job takes its own share of the work
  // (from a shared counter, say).
  void run(const std::function<void()>& job);

 private:
  void serve();

  int threads_ = 1;
  std::thread starter_;
  std::vector<std::thread> workers_;
  std::mutex mutex_;
  std::condition_variable wake_;
  std::condition_variable done_;
  const std::function<void()>* job_ = nullptr;
  std::uint64_t generation_ = 0;
  int finished_ = 0;  // the threads done with this generation's job
  bool stopping_ = false;
};

}  // namespace zant
