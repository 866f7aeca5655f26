#pragma once

#include <cstdint>
#include <string>

#include "app/cli/memory_budget.h"

namespace sonavel::cli {

// The memory the files measured at once share: half of the machine's, so
// that the system and other programs keep the rest (4 GB where the system
// does not tell).
uint64_t MeasureMemoryBudget();

// What measuring `file` holds at most: the measurement's own, and the decoded
// recording when the file is not read where it lies (`in_place`). A file that
// decodes but whose length is not even estimated asks for the whole budget,
// so that it is measured alone.
uint64_t MeasureMemoryNeed(const std::string& file, bool in_place, const MemoryBudget& budget);

}  // namespace sonavel::cli
