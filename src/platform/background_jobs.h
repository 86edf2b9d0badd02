// Jobs run on a few threads of their own while the caller goes on: the
// exporter writes the PNG of one picture while it draws the next.
//
// Jobs start in the order they were handed over; at most `pending` are
// queued or running at once (submit waits for room), which bounds the
// memory their inputs take.
#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace zant {

// The threads worth writing pictures with beside the one that draws them:
// none on one processor, else one fewer than the processors this run may
// use, at least 2 (the drawing leaves its processor idle at times) and at
// most 4 (more gain nothing: the drawing is then what bounds the run).
int machineBackgroundWriters();

class BackgroundJobs {
 public:
  // threads >= 1 and pending >= 1; with no thread to be had, submit runs
  // each job itself.
  BackgroundJobs(int threads, int pending);
  // Waits for every job.
  ~BackgroundJobs();
  BackgroundJobs(const BackgroundJobs&) = delete;
  BackgroundJobs& operator=(const BackgroundJobs&) = delete;

  // Queues job, once there is room for it.
  void submit(std::function<void()> job);
  // Returns once every job handed over has run.
  void waitAll();

 private:
  void serve();

  std::mutex mutex_;
  std::condition_variable wake_;  // a job queued, or stopping
  std::condition_variable room_;  // a job done
  std::deque<std::function<void()>> queue_;
  int pendingLimit_ = 1;
  int inFlight_ = 0;  // queued or running
  bool stopping_ = false;
  std::vector<std::thread> workers_;
};

}  // namespace zant
