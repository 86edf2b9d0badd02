// The node pool of the scan-line filler: crossing nodes and a stack of the
// free ones, made once for the whole run so that taking and returning a node
// during a fill is a single stack operation.
#pragma once

#include <cstdint>
#include <array>
#include <memory>
#include <vector>

#include "platform/memory.h"

namespace zant {

struct FillNode {
  std::int16_t x;      // the crossing position
  std::uint32_t next;  // reference to the next node of the same row; 0: none
};

// The largest pool of the 640-wide screens: 16380 nodes, 65520 bytes of
// them as the screen had them.
inline constexpr int kFillPoolLargest = 16380;
// One list head per screen row for the tallest of those screens (640 x
// 480). A taller (modern) screen gets a row table of its own height and a
// pool as many times larger as it has rows.
inline constexpr int kFillRowHeads = 480;
inline constexpr int kFillRowsMax = 32768;
// Crossings at x from 0 to 1023 (every column of the screen) are also kept
// as one bit each per row, so that a crossing that can neither cancel a twin
// nor be stored (the pool has no free node) is dropped without walking its
// row.
inline constexpr int kFillPresentWords = 16;
inline constexpr int kFillPresentLimit = 64 * kFillPresentWords;

struct FillNodePool {
  std::unique_ptr<FillNode[]> nodes;
  // Node references: the node's position in the block, four bytes a node as
  // on the 640-wide screen, plus 4, so that no reference is 0 (0 ends a
  // row's list).
  std::unique_ptr<std::uint32_t[]> freeStack;
  std::int32_t top = -1;  // index of the top of the free stack; -1: empty
  std::int32_t size = 0;
  // The row table of a fill, `rows` heads: each row's crossings, sorted by
  // x. A fill empties every row it used, so all heads are 0 between fills.
  // Until a pool is allocated the table has the 480 rows of the 640-wide
  // screen.
  std::int32_t rows = kFillRowHeads;
  std::vector<std::uint32_t> rowHeads = std::vector<std::uint32_t>(kFillRowHeads);
  // Bit x of row y: the row's list holds a crossing at x (0 <= x < 1024).
  std::vector<std::array<std::uint64_t, kFillPresentWords>> present =
      std::vector<std::array<std::uint64_t, kFillPresentWords>>(kFillRowHeads);
};

inline int nodeIndex(std::uint32_t reference) { return static_cast<int>((reference - 4) / 4); }

// Non-zero on success, 0 on failure: n nodes (at most kFillPoolLargest) and
// the row table of the 480-row screen.
int allocateFillPool(FillNodePool& pool, MemorySource& memory, int n);
// The same for a screen of `rows` rows (up to kFillRowsMax): at most
// kFillPoolLargest nodes for every 480 rows begun.
int allocateFillPool(FillNodePool& pool, MemorySource& memory, int n, int rows);
// The nodes the run's pool gets for a screen of `rows` rows: `perScreen`
// for every 480 rows begun.
int fillPoolNodesFor(int perScreen, int rows);
void releaseFillPool(FillNodePool& pool);

}  // namespace zant
