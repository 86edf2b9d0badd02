/*
 * Sizes, builds and empties the filler's node pool; fills then take nodes from the top of the free
 * stack and push them back.
 */
#include "raster/fill_pool.h"

#include <algorithm>
#include <iterator>
#include <new>

namespace zant {

int fillPoolNodesFor(int perScreen, int rows) {
  // Rounds up to whole screens, at most 68: 481 rows give 960 / 480 = 2.
  const int screens = std::clamp((rows + kFillRowHeads - 1) / kFillRowHeads, 1, kFillRowsMax / kFillRowHeads);
  return perScreen * screens;
}

int allocateFillPool(FillNodePool& pool, MemorySource& memory, int n) {
  return allocateFillPool(pool, memory, n, kFillRowHeads);
}

int allocateFillPool(FillNodePool& pool, MemorySource& memory, int n, int rows) {
  if (rows <= 0 || rows > kFillRowsMax) return 0;
  if (n > fillPoolNodesFor(kFillPoolLargest, rows) || n <= 0) return 0;
  pool.nodes = memory.allocate<FillNode>(static_cast<std::size_t>(n));
  if (!pool.nodes) return 0;
  pool.freeStack = memory.allocate<std::uint32_t>(static_cast<std::size_t>(n));
  if (!pool.freeStack) {
    pool.nodes.reset();
    return 0;
  }
  // The row table, cleared.
  pool.rowHeads.assign(static_cast<std::size_t>(rows), 0);
  pool.present.assign(static_cast<std::size_t>(rows), {});
  for (int k = 0; k < n; ++k) {
    // Entry k refers to node k: k = 2 stores 12, and nodeIndex turns 12 back into 2.
    pool.freeStack[static_cast<std::size_t>(k)] = static_cast<std::uint32_t>(4 * k + 4);
  }
  pool.rows = rows;
  pool.top = n - 1;
  pool.size = n;
  return 1;
}

void releaseFillPool(FillNodePool& pool) {
  pool.nodes.reset();
  pool.freeStack.reset();

  // With top at -1 takeNode returns 0, so a later fill drops its crossings instead of touching the
  // released nodes.
  pool.top = -1;
  pool.size = 0;
}

}  // namespace zant
