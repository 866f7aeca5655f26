#pragma once

#include <string>
#include <vector>

#include "tools/flyby_simulator.h"

namespace sonavel::flyby {

// What the command line of sonavel-flyby asks for.
struct FlybyRequest {
  FlybyOptions options;
  std::string output;
  // Recordings to read into options.source and options.background_sound
  // before the simulation; empty: none.
  std::string source_path;
  std::string background_path;
  bool help = false;     // then nothing else is set
  bool version = false;  // then nothing else is set
};

// The arguments after the program's name, every value checked alone and
// against the others; a cli::UsageError names what is wrong.
FlybyRequest ParseFlybyArgs(const std::vector<std::string>& args);

// The help text.
extern const char* const kFlybyUsage;

}  // namespace sonavel::flyby
