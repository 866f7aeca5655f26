/*
 * Turns the arguments of `listen` into a ListenOptions. Each option is first registered with its
 * target and its range, then Parse fills them in. Checks that need the finished values come after
 * that and throw a UsageError. When help is asked for, the function returns before those checks.
 */
#include "app/cli/listen_options.h"

#include <filesystem>

#include "app/cli/cli_options.h"
#include "app/cli/measure_options.h"

namespace sonavel::cli {

bool ParseListen(const std::vector<std::string>& args, ListenOptions& o) {
  Options options;
  std::string temp;
  int format = 0;
  double seconds = 0;
  std::vector<std::string> rest;
  options.Text("--device", o.device);
  options.Value("--temp", [&temp](const std::string&, const std::string& text) { temp = text; });
  options.Text("--save", o.save_dir);
  options.Choice("--format", format, {"text", "json"});
  // Up to a year of sound: far past what a WAV file holds, and still exact in frames.
  options.Number("--seconds", seconds, Interval{0, 3.2e7, false});
  options.WholeNumber("--rate", o.request.rate, 8000, 384000);
  options.WholeNumber("--channels", o.request.channels, 1, 2);
  options.Rest(rest);
  if (!options.Parse(args)) return false;
  if (!rest.empty()) throw UsageError("listen takes no file: '" + rest.front() + "'");
  if (o.device.empty()) throw UsageError("--device: the name is empty");
  if (!temp.empty()) {
    o.temperature_c = AirCelsius(temp);
    o.temperature_assumed = false;
  }
  // Zero can only mean that --seconds was not given, since its interval starts above 0. o.seconds
  // then stays empty, and the listening goes on until a signal.
  if (seconds > 0) o.seconds = seconds;
  o.format = format == 0 ? ReportFormat::Text : ReportFormat::Json;
  if (!o.save_dir.empty() && !std::filesystem::is_directory(o.save_dir))
    throw UsageError("--save: '" + o.save_dir + "' is not a folder");
  return true;
}

}  // namespace sonavel::cli
