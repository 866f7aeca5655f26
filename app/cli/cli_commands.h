#pragma once

#include <string>
#include <vector>

namespace sonavel::cli {

// The commands of sonavel-cli. Each takes the arguments after its name and
// returns the exit status: 0 done, 1 the file could not be read or written,
// 2 a wrong option (UsageError).
int Info(const std::vector<std::string>& args);
int Render(const std::vector<std::string>& args);
int Spectra(const std::vector<std::string>& args);
int Speed(const std::vector<std::string>& args);
// Exit status 1 also when a file gave no measurement.
int Measure(const std::vector<std::string>& args);
// Exit status 1 also when the device went away while listening.
int Listen(const std::vector<std::string>& args);

extern const char* const kInfoHelp;
extern const char* const kRenderHelp;
extern const char* const kSpectraHelp;
extern const char* const kSpeedHelp;
extern const char* const kMeasureHelp;
extern const char* const kListenHelp;

}  // namespace sonavel::cli
