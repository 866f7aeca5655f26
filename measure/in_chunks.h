#pragma once

#include <type_traits>

namespace sonavel {

// Per-bin loops run in chunks of a fixed length, which the compiler makes
// vector code of at -O2 too; each value is computed as alone. `step(i, n)`
// handles elements i to i + n - 1, n a compile-time constant: kChunk, then
// 1 for the rest.
inline constexpr int kChunk = 8;

template <typename Step>
void InChunks(int first, int end, Step step) {
  int i = first;
  for (; i + kChunk <= end; i += kChunk) step(i, std::integral_constant<int, kChunk>());
  for (; i < end; ++i) step(i, std::integral_constant<int, 1>());
}

}  // namespace sonavel
