#include "platform/model/frame_diff.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace vurn {
namespace {

static_assert(kDiffCell == sizeof(std::uint64_t));

// A run of changed cells in one row, or a rectangle built of such runs: the cells it
// covers (for joining runs below it) and the columns that really differ.
struct Run {
  int cell0, cell1;
  int first, last;
};

std::uint64_t Word(const std::uint8_t* p) {
  std::uint64_t w;
  std::memcpy(&w, p, sizeof w);
  return w;
}

// The byte offsets, within a word, of the first and last set bits of `x` (not zero).
int FirstByte(std::uint64_t x) {
  if constexpr (std::endian::native == std::endian::little) return std::countr_zero(x) / 8;
  return std::countl_zero(x) / 8;
}
int LastByte(std::uint64_t x) {
  if constexpr (std::endian::native == std::endian::little) return 7 - std::countl_zero(x) / 8;
  return 7 - std::countr_zero(x) / 8;
}

// The bits of bytes from..to (0 to 7) of a word read from memory.
std::uint64_t ByteMask(int from, int to) {
  const std::uint64_t ones = ~std::uint64_t{0} >> (8 * (7 - (to - from)));
  if constexpr (std::endian::native == std::endian::little) return ones << (8 * from);
  return ones << (8 * (7 - to));
}

// The differing bits of cell c of a row `width` long, looking only at columns x0 to x1.
std::uint64_t CellDiff(const std::uint8_t* shown, const std::uint8_t* now, int c, int x0, int x1,
                       int width) {
  const int a = std::max(c * kDiffCell, x0), b = std::min(c * kDiffCell + kDiffCell - 1, x1);
  const int cellStart = c * kDiffCell;
  if (cellStart + kDiffCell <= width) {
    // Cut by `within` only: the whole word is there to read, the bytes outside masked.
    return (Word(shown + cellStart) ^ Word(now + cellStart)) &
           ByteMask(a - cellStart, b - cellStart);
  }
  // The row's end: only the bytes inside are read, the rest stay equal.
  std::uint8_t s[kDiffCell] = {}, n[kDiffCell] = {};
  const auto at = static_cast<std::size_t>(a - cellStart);
  std::memcpy(s + at, shown + a, static_cast<std::size_t>(b - a + 1));
  std::memcpy(n + at, now + a, static_cast<std::size_t>(b - a + 1));
  return Word(s) ^ Word(n);
}

// The changed runs of a row between columns x0 and x1, in order of x.
void RowRuns(const std::uint8_t* shown, const std::uint8_t* now, int x0, int x1, int width,
             std::vector<Run>& runs) {
  runs.clear();
  const int c0 = x0 / kDiffCell, c1 = x1 / kDiffCell;
  // The cells wholly inside, where four at a time are skipped while nothing differs:
  // most of a dirty box is, an outline's inside above all.
  const int full0 = x0 % kDiffCell == 0 ? c0 : c0 + 1;
  const int full1 = x1 % kDiffCell == kDiffCell - 1 ? c1 : c1 - 1;
  for (int c = c0; c <= c1; ++c) {
    if (c >= full0) {
      while (c + 3 <= full1) {
        const std::uint8_t* s = shown + c * kDiffCell;
        const std::uint8_t* n = now + c * kDiffCell;
        if (((Word(s) ^ Word(n)) | (Word(s + 8) ^ Word(n + 8)) | (Word(s + 16) ^ Word(n + 16)) |
             (Word(s + 24) ^ Word(n + 24))) != 0) {
          break;
        }
        c += 4;
      }
      if (c > c1) break;
    }
    const std::uint64_t diff = CellDiff(shown, now, c, x0, x1, width);
    if (diff == 0) continue;
    const int first = c * kDiffCell + FirstByte(diff), last = c * kDiffCell + LastByte(diff);
    if (!runs.empty() && runs.back().cell1 == c - 1) {
      runs.back().cell1 = c;
      runs.back().last = last;
    } else {
      runs.push_back({c, c, first, last});
    }
  }
}

}  // namespace

std::vector<DirtyRect> ChangedRects(const std::uint8_t* shown, const std::uint8_t* now, int width,
                                    int height, const DirtyRect& within) {
  std::vector<DirtyRect> rects;
  if (within.Empty() || width <= 0 || height <= 0) return rects;
  const int x0 = std::max(within.x0, 0), x1 = std::min(within.x1, width - 1);
  const int y0 = std::max(within.y0, 0), y1 = std::min(within.y1, height - 1);
  if (x0 > x1 || y0 > y1) return rects;
  std::vector<Run> runs, cells;  // this row's runs; the cells of each rectangle in `rects`
  std::vector<std::size_t> open, stillOpen;  // rectangles that reach the row above
  for (int y = y0; y <= y1; ++y) {
    const std::size_t line = static_cast<std::size_t>(y) * static_cast<std::size_t>(width);
    RowRuns(shown + line, now + line, x0, x1, width, runs);
    stillOpen.clear();
    // Both lists are in order of x: one pass over them pairs each run with a
    // rectangle above that covers the same cells.
    std::size_t k = 0;
    for (const Run& run : runs) {
      while (k < open.size() && cells[open[k]].cell1 < run.cell0) ++k;
      if (k < open.size() && cells[open[k]].cell0 == run.cell0 &&
          cells[open[k]].cell1 == run.cell1) {
        const std::size_t i = open[k++];
        rects[i].y1 = y;
        cells[i].first = std::min(cells[i].first, run.first);
        cells[i].last = std::max(cells[i].last, run.last);
        stillOpen.push_back(i);
      } else {
        rects.push_back({run.first, y, run.last, y});
        cells.push_back(run);
        stillOpen.push_back(rects.size() - 1);
      }
    }
    open.swap(stillOpen);
  }
  for (std::size_t i = 0; i < rects.size(); ++i) {
    rects[i].x0 = cells[i].first;
    rects[i].x1 = cells[i].last;
  }
  return rects;
}

}  // namespace vurn
