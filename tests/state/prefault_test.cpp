#include "state/prefault.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <numeric>

namespace sonavel {
namespace {

// Mapping the pages ahead must never change what a buffer holds: not the
// written part, nor the bytes around an unaligned range, nor a range that
// ends inside its first page.
TEST(PrefaultTest, WhatTheBufferHoldsStaysAsItWas) {
  constexpr size_t kBytes = size_t{3} << 20;
  std::unique_ptr<uint8_t[]> buffer(new uint8_t[kBytes]);
  std::iota(buffer.get(), buffer.get() + kBytes / 2, uint8_t{7});
  const struct {
    size_t offset, bytes;
  } ranges[] = {{0, kBytes}, {13, kBytes - 29}, {4095, 2}, {100, 0}};
  for (const auto& range : ranges) {
    PrefaultForWriting(buffer.get() + range.offset, range.bytes);
    for (size_t i = 0; i < kBytes / 2; i += 511)
      ASSERT_EQ(buffer[i], static_cast<uint8_t>(7 + i)) << "byte " << i;
  }
}

}  // namespace
}  // namespace sonavel
