// The worker threads that draw bands together: every share of a job done
// exactly once, run after run, and a pool that is made and dropped at once.
#include "platform/worker_threads.h"

#include <gtest/gtest.h>
#include <sched.h>

#include <atomic>
#include <thread>
#include <vector>

namespace zant {
namespace {

TEST(WorkerThreads, EveryShareOfEveryRunIsDoneOnce) {
  for (const int threads : {1, 2, 7}) {
    WorkerThreads pool(threads);
    EXPECT_EQ(pool.size(), threads);
    for (int run = 0; run < 50; ++run) {
      std::vector<std::atomic<int>> done(1000);
      std::atomic<int> next{0};
      pool.run([&] {
        for (int k = next++; k < 1000; k = next++) ++done[static_cast<std::size_t>(k)];
      });
      for (std::size_t k = 0; k < done.size(); ++k) ASSERT_EQ(done[k].load(), 1) << threads << " " << run << " " << k;
    }
  }
}

TEST(WorkerThreads, APoolDroppedAtOnceEnds) {
  for (int i = 0; i < 20; ++i) WorkerThreads pool(6);
}

// Under taskset the run has fewer processors than the machine: as many
// threads as it may use, on a thread whose affinity is one processor.
TEST(WorkerThreads, TheProcessorsToUseAreTheRunsAffinity) {
  int result = 0;
  std::thread probe([&result] {
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) != 0) return;
    int first = 0;
    while (first < CPU_SETSIZE && !CPU_ISSET(first, &set)) ++first;
    CPU_ZERO(&set);
    CPU_SET(first, &set);
    if (sched_setaffinity(0, sizeof set, &set) != 0) return;
    result = processorsToUse();
  });
  probe.join();
  EXPECT_EQ(result, 1);
}

}  // namespace
}  // namespace zant
