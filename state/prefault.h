#pragma once

#include <cstddef>

namespace sonavel {

// Asks the system to map the whole pages of [memory, memory + bytes) for
// writing in one call. A buffer that is about to be filled from start to end
// would otherwise stop at every new page; on virtual machines each of those
// stops costs more than filling the page. Only a hint: where the system does
// not offer it, the pages come as they are written.
void PrefaultForWriting(void* memory, size_t bytes);

}  // namespace sonavel
