// sonavel-flyby: writes the WAV recording of a simulated model aircraft passing
// a microphone, for trying and testing Sonavel.
#include <cstdint>
#include <cstdio>
#include <exception>
#include <memory>
#include <string>
#include <vector>

#include "app/cli/cli_options.h"
#include "app/cli/output_file.h"
#include "app/cli/temporary_files.h"
#include "app/printable_text.h"
#include "sonavel_version.h"
#include "tools/flyby_args.h"
#include "tools/flyby_simulator.h"
#include "tools/flyby_sound_file.h"

namespace {

// Returns the exit code: 0 once the recording is committed or the help or version text printed, 1
// when the output fails. Exceptions pass through to main.
int Run(const std::vector<std::string>& args) {
  const sonavel::flyby::FlybyRequest request = sonavel::flyby::ParseFlybyArgs(args);
  // Tested before version, so a request with both set prints the usage alone.
  if (request.help) {
    std::fputs(sonavel::flyby::kFlybyUsage, stdout);
    return 0;
  }
  if (request.version) {
    std::printf("sonavel-flyby %s\n%s", sonavel::kVersion, sonavel::kLicenseText);
    return 0;
  }
  // Opened first, so that a folder that cannot be written is found before
  // the simulation.
  sonavel::flyby::FlybyOptions options = request.options;
  // Simulate tests this pointer: while it is null, the propeller's tones and engine noise are
  // synthesised instead.
  if (!request.source_path.empty())
    options.source = std::make_shared<const sonavel::flyby::Sound>(
        sonavel::flyby::LoadSound(request.source_path));
  if (!request.background_path.empty())
    options.background_sound = std::make_shared<const sonavel::flyby::Sound>(
        sonavel::flyby::LoadSound(request.background_path));
  sonavel::cli::OutputFile file(request.output);
  if (file.Open()) {
    const std::vector<uint8_t> wav = sonavel::flyby::FlybyWav(options);
    // The && keeps Commit from running after a failed Write; either failure falls through to the
    // message below.
    if (file.Write(wav) && file.Commit()) return 0;
  }
  // Reached when Open, Write or Commit fails, which is why file is declared outside the if: its
  // Error() is still needed here.
  std::fprintf(stderr, "sonavel-flyby: %s: cannot be written: %s\n",
               sonavel::PrintableText(request.output).c_str(), file.Error().c_str());
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  // Called ahead of Run, before any output is opened.
  sonavel::cli::RemoveTemporaryFilesOnSignals();
  try {
    return Run(std::vector<std::string>(argv + 1, argv + argc));
  } catch (const sonavel::cli::UsageError& e) {
    std::fprintf(stderr, "sonavel-flyby: %s\nTry 'sonavel-flyby --help'.\n",
                 sonavel::PrintableText(e.what()).c_str());
    // 2 marks a wrong command line, 1 any other failure.
    return 2;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "sonavel-flyby: %s\n", sonavel::PrintableText(e.what()).c_str());
    return 1;
  }
}
