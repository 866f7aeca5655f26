// sonavel-cli: Sonavel's analysis, drawing and speed measurement from the
// command line, for batch work and machines without a display.
#include <cstdio>
#include <string>
#include <vector>

#include "app/cli/cli_commands.h"
#include "app/cli/cli_options.h"
#include "app/cli/temporary_files.h"
#include "app/printable_text.h"
#include "sonavel_version.h"

namespace {

const char* kHelp =
    "Usage: sonavel-cli COMMAND [OPTION]... [FILE]\n"
    "Measure the speed of a model aircraft from a recording of its fly-by, without a window.\n"
    "\n"
    "Commands:\n"
    "  info FILE                     the header values and status texts of a recording\n"
    "  render FILE -o OUT.png        the drawing of the window as an image\n"
    "  spectra FILE -o OUT.csv       the cleaned spectra of all frames as a table\n"
    "  speed --upper HZ --lower HZ   the speed from the two frequencies of a tone\n"
    "  measure FILE...               the speed of every fly-by in the recordings, measured\n"
    "                                automatically, as text, CSV or JSON\n"
    "  listen [--save DIR]           listen to a microphone and keep the sound as a\n"
    "                                recording\n"
    "\n"
    "'sonavel-cli COMMAND --help' tells more of each command; 'sonavel-cli --version'\n"
    "shows the version and license.\n";

// A command's name as typed, and the function that runs it; the function gets only the arguments
// after the name, and its result becomes the exit status of the program.
struct Command {
  const char* name;
  int (*run)(const std::vector<std::string>&);
};

}  // namespace

int main(int argc, char** argv) {
  using namespace sonavel::cli;
  // Comes before any command runs, so that no temporary file is made while signals are still
  // unhandled.
  RemoveTemporaryFilesOnSignals();
  const Command commands[] = {{"info", Info},   {"render", Render},   {"spectra", Spectra},
                              {"speed", Speed}, {"measure", Measure}, {"listen", Listen}};
  const std::vector<std::string> args(argv + 1, argv + argc);
  // The empty test must stay first, as the others read args[0].
  if (args.empty() || args[0] == "-h" || args[0] == "--help" || args[0] == "help") {
    // Help that was asked for is a result: standard output, status 0. A call without arguments is
    // a usage error: the same text goes to standard error, with status 2.
    std::fputs(kHelp, args.empty() ? stderr : stdout);
    return args.empty() ? 2 : 0;
  }
  if (args[0] == "--version") {
    std::printf("sonavel-cli %s\n%s", sonavel::kVersion, sonavel::kLicenseText);
    return 0;
  }
  for (const Command& command : commands) {
    // Names must match exactly; there are no abbreviations.
    if (args[0] != command.name) continue;
    const std::vector<std::string> rest(args.begin() + 1, args.end());
    // Only a UsageError is caught here, so a command can throw one from deep within its option
    // parsing and still end with a message that names the command.
    try {
      return command.run(rest);
    } catch (const UsageError& e) {
      // The message may quote a file name or an argument, whatever bytes they hold.
      std::fprintf(stderr, "sonavel-cli %s: %s\nTry 'sonavel-cli %s --help'.\n", command.name,
                   sonavel::PrintableText(e.what()).c_str(), command.name);
      return 2;
    }
  }
  // Reached only when no name matched, because a command that ran has already returned.
  std::fprintf(stderr, "sonavel-cli: unknown command '%s'\nTry 'sonavel-cli --help'.\n",
               sonavel::PrintableText(args[0]).c_str());
  return 2;
}
