/*
 * Takes the record's memory from calloc, so arrays its constructor leaves unwritten read as zero,
 * and releases it with free.
 */
#include "state/analysis_state.h"

#include <cstdlib>
#include <new>

namespace sonavel {

void* AnalysisState::operator new(std::size_t size) {
  if (void* memory = std::calloc(1, size)) return memory;
  throw std::bad_alloc();
}

void AnalysisState::operator delete(void* memory) { std::free(memory); }

std::unique_ptr<AnalysisState> NewAnalysisState() {
  return std::unique_ptr<AnalysisState>(new AnalysisState);
}

}  // namespace sonavel
