/*
 * Shrinks a buffer to its whole pages and asks Linux to populate them.
 */
#include "state/prefault.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>

namespace sonavel {

void PrefaultForWriting(void* memory, size_t bytes) {
#ifdef MADV_POPULATE_WRITE
  static const uintptr_t page = static_cast<uintptr_t>(::sysconf(_SC_PAGESIZE));
  const uintptr_t begin = reinterpret_cast<uintptr_t>(memory);
  // With 4096-byte pages, bytes 5000 to 13000 become 8192 to 12288.
  const uintptr_t first = (begin + page - 1) & ~(page - 1);
  const uintptr_t end = (begin + bytes) & ~(page - 1);
  if (end > first) ::madvise(reinterpret_cast<void*>(first), end - first, MADV_POPULATE_WRITE);
#else
  (void)memory;
  (void)bytes;
#endif
}

}  // namespace sonavel
