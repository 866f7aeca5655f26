// sonavel-cli measure: the automatic measurement of many recordings at once.
#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <filesystem>
#include <mutex>
#include <set>
#include <thread>

#include "app/cli/cli_commands.h"
#include "app/cli/cli_options.h"
#include "app/cli/measure_plot.h"
#include "app/cli/measure_report.h"
#include "app/cli/output_file.h"
#include "app/png_writer.h"
#include "app/cli/recording_analysis.h"
#include "app/label_font.h"
#include "app/measure_text.h"
#include "controls/edition.h"

namespace sonavel::cli {

const char* const kMeasureHelp =
    "Usage: sonavel-cli measure [OPTION]... FILE...\n"
    "Measure the speed of every fly-by in each recording automatically: the tones of the\n"
    "aircraft are followed through the pass, and the Doppler curve of a straight pass at\n"
    "constant speed is fitted to them.\n"
    "\n"
    "  --temp TEMP       air temperature with its unit, such as 59F or 15C, from -50C to\n"
    "                    60C; it sets the speed of sound (default 15C, that is 59F)\n"
    "  --format text|csv|json\n"
    "                    text: a line in words per pass (default); csv: a header row,\n"
    "                    then a row per pass; json: an object per pass, one per line\n"
    "  --fmin HZ         the lowest tone to look at, above 0 (default 30)\n"
    "  --fmax HZ         the highest tone to look at, above --fmin (default 0.45 of the\n"
    "                    sample rate, at most 16000)\n"
    "  --plot DIR        write DIR/NAME.png for each FILE (NAME: its name without the\n"
    "                    extension; -2, -3... for a NAME given before): the measuring\n"
    "                    spectrogram in grey, the tracked tones in red (orange: left out\n"
    "                    of the fit), the fitted curves in blue; none for a FILE that\n"
    "                    could not be read or is too short. DIR is made if need be\n"
    "  -h, --help        show this help\n"
    "  --                ends the options: a FILE after it may start with -\n"
    "\n"
    "Every format carries the same fields for each pass: file; speed_kmh with\n"
    "speed_kmh_low and speed_kmh_high, its 95 % interval; distance_m, the closest distance\n"
    "to the microphone; time_s, the time of closest approach in seconds from the start of\n"
    "the file; f0_hz, the fundamental tone as the aircraft emits it; warnings, such as\n"
    "'approach not recorded', 'recede not recorded', 'tones scatter widely', 'engine\n"
    "speed drifts strongly'. A file without a measurement gives one line with its error\n"
    "instead: 'No fly-by found', 'Too little sound to measure', or why it could not be\n"
    "read.\n"
    "\n"
    "The files are measured in parallel, on every core; the results come in the order\n"
    "the files are given.\n"
    "\n"
    "Exit status: 0 every file gave a measurement, 1 some file gave none, could not be\n"
    "read, or its plot could not be written, 2 wrong options.\n";

namespace {

struct MeasureOptions {
  MeasureSettings settings;
  ReportFormat format = ReportFormat::Text;
  std::string plot_dir;
  std::vector<std::string> files;
};

// The options; false when help was asked for.
bool ParseMeasure(const std::vector<std::string>& args, MeasureOptions& o) {
  Options options;
  std::string temp = "15C";
  int format = 0;
  double fmin = 0, fmax = 0;
  const Interval tones{0, 1e6, false};
  options.Text("--temp", temp);
  options.Choice("--format", format, {"text", "csv", "json"});
  options.Number("--fmin", fmin, tones);
  options.Number("--fmax", fmax, tones);
  options.Text("--plot", o.plot_dir);
  options.Rest(o.files);
  if (!options.Parse(args)) return false;
  if (o.files.empty()) throw UsageError("no recording given");
  const double celsius = Celsius("--temp", temp);
  if (celsius < -50 || celsius > 60)
    throw UsageError("--temp: '" + temp + "' is not from -50C to 60C (-58F to 140F)");
  if (fmin > 0 && fmax > 0 && fmax <= fmin)
    throw UsageError("--fmax " + NumberText(fmax) + " is not above --fmin " + NumberText(fmin));
  o.settings.temperature_c = celsius;
  o.settings.fmin_hz = fmin;
  o.settings.fmax_hz = fmax;
  o.settings.keep_spectrogram = !o.plot_dir.empty();
  o.format = static_cast<ReportFormat>(format);
  return true;
}

// DIR/NAME.png for each file, a later file of the same NAME numbered.
std::vector<std::string> PlotPaths(const MeasureOptions& o) {
  std::vector<std::string> paths;
  std::set<std::string> taken;
  for (const std::string& file : o.files) {
    const std::string stem = std::filesystem::path(file).stem().string();
    std::string name = stem + ".png";
    for (int n = 2; taken.count(name) != 0; ++n) name = stem + "-" + std::to_string(n) + ".png";
    taken.insert(name);
    paths.push_back((std::filesystem::path(o.plot_dir) / name).string());
  }
  return paths;
}

// One file's measurement and the problem of its plot, if any.
struct Job {
  FileMeasurement result;
  std::string plot_problem;
  bool done = false;
};

void MeasureFile(const std::string& file, const std::string& plot, const MeasureOptions& o,
                 const GlyphSet& font, Job& job) {
  job.result.file = file;
  Measurement measured;
  {
    RecordingAnalysis analysis(font, 615, 271);
    if (auto problem = analysis.Load(file)) {
      job.result.error = *problem;
      return;
    }
    measured = MeasureFlyBys(analysis.State().Recording, o.settings);
  }
  job.result.passes = measured.passes;
  if (measured.passes.empty())
    job.result.error = RefusalText(measured.refusal, kEnglishEdition.Measure);
  if (plot.empty()) return;
  // A recording too short to measure has no spectrogram to show.
  if (measured.passes.empty() && measured.spectrogram.frames == 0) return;
  const OffscreenBitmap picture = MeasurementPlot(measured, font);
  std::vector<uint8_t> png;
  if (picture.Width() < 2 || !WritePng(picture, png)) {
    job.plot_problem = "no picture of the measurement to write";
    return;
  }
  OutputFile out(plot);
  if (!out.Open() || !out.Write(png) || !out.Commit())
    job.plot_problem = "cannot be written: " + out.Error();
}

}  // namespace

int Measure(const std::vector<std::string>& args) {
  MeasureOptions o;
  if (!ParseMeasure(args, o)) {
    std::fputs(kMeasureHelp, stdout);
    return 0;
  }
  std::vector<std::string> plots(o.files.size());
  if (!o.plot_dir.empty()) {
    plots = PlotPaths(o);
    for (const std::string& plot : plots)
      for (const std::string& file : o.files)
        if (OutputFile::Replaces(plot, file))
          throw UsageError("the plot " + plot + " would replace the recording " + file);
    std::error_code error;
    std::filesystem::create_directories(o.plot_dir, error);
    if (error) {
      std::fprintf(stderr, "sonavel-cli: %s: cannot be made: %s\n", o.plot_dir.c_str(),
                   error.message().c_str());
      return 1;
    }
  }

  const LabelFont font;
  std::vector<Job> jobs(o.files.size());
  std::mutex lock;
  std::condition_variable finished;
  std::atomic<size_t> next{0};
  auto work = [&] {
    for (size_t i = next++; i < jobs.size(); i = next++) {
      Job job;
      try {
        MeasureFile(o.files[i], plots[i], o, font, job);
      } catch (const std::exception& e) {
        job.result.passes.clear();
        job.result.error = e.what();
      }
      const std::lock_guard<std::mutex> hold(lock);
      jobs[i] = std::move(job);
      jobs[i].done = true;
      finished.notify_all();
    }
  };
  const size_t cores = std::max(1u, std::thread::hardware_concurrency());
  std::vector<std::thread> workers;
  for (size_t i = 0; i < std::min(cores, jobs.size()); ++i) workers.emplace_back(work);

  // Each file's lines as soon as it and all before it are done.
  int status = 0;
  std::fputs(ReportHeader(o.format).c_str(), stdout);
  for (size_t i = 0; i < jobs.size(); ++i) {
    std::unique_lock<std::mutex> hold(lock);
    finished.wait(hold, [&] { return jobs[i].done; });
    const Job& job = jobs[i];
    hold.unlock();
    std::fputs(ReportLines(job.result, o.format).c_str(), stdout);
    std::fflush(stdout);
    if (job.result.passes.empty()) status = 1;
    if (!job.plot_problem.empty()) {
      std::fprintf(stderr, "sonavel-cli: %s: %s\n", plots[i].c_str(), job.plot_problem.c_str());
      status = 1;
    }
  }
  for (std::thread& worker : workers) worker.join();
  return status;
}

}  // namespace sonavel::cli
