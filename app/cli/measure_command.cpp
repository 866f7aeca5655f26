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
#include "app/cli/measure_memory.h"
#include "app/cli/measure_options.h"
#include "app/cli/measure_plot.h"
#include "app/cli/memory_budget.h"
#include "app/cli/output_file.h"
#include "app/cli/recording_analysis.h"
#include "app/label_font.h"
#include "app/measure_report.h"
#include "app/measure_text.h"
#include "app/png_writer.h"
#include "app/printable_text.h"
#include "controls/edition.h"
#include "measure/wav_file_samples.h"

namespace sonavel::cli {

// Measure prints this when help is asked for. Statuses 0 and 1 are the values it returns; wrong
// options leave it as a UsageError instead.
const char* const kMeasureHelp =
    "Usage: sonavel-cli measure [OPTION]... FILE...\n"
    "Measure the speed of every fly-by in each recording automatically: the tones of the\n"
    "aircraft are followed through the pass, and the Doppler curve of a straight pass at\n"
    "constant speed is fitted to them.\n"
    "\n"
    "  --temp TEMP       air temperature with its unit, such as 59F or 15C, from -50C to\n"
    "                    60C; it sets the speed of sound. Without it the measurement\n"
    "                    takes 15C (59F), widens its interval for the guess and warns\n"
    "                    'temperature assumed'\n"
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
    "                    could not be read or is too short. DIR is made if need be.\n"
    "                    The picture shows the band of the pass's tones; of a refused\n"
    "                    file, the candidate turned down in magenta, dashed\n"
    "  --near TIME[:HZ]  where the pass is, as you saw it: TIME in seconds from the\n"
    "                    start (0 or more), a moment on either side of the pass or in\n"
    "                    its step, and HZ (above 0) a tone of it then\n"
    "  --explain         after the result, each stage of the measurement in words, one\n"
    "                    a line (on standard error with csv and json); one FILE only\n"
    "  -h, --help        show this help\n"
    "  --                ends the options: a FILE after it may start with -\n"
    "\n"
    "Every format carries the same fields for each pass: file; speed_kmh with\n"
    "speed_kmh_low and speed_kmh_high, its 95 % interval; distance_m, the closest distance\n"
    "to the microphone; time_s, the time of closest approach in seconds from the start of\n"
    "the file; f0_hz, the fundamental tone as the aircraft emits it; warnings, such as\n"
    "'approach not recorded', 'recede not recorded', 'tones scatter widely', 'engine\n"
    "speed drifts strongly', 'temperature assumed'. A file without a measurement gives\n"
    "one line with its error instead: 'No fly-by found' (with why the best candidate\n"
    "failed and where it was, when there was one), 'Too little sound to measure', or why\n"
    "it could not be read; csv and json add reason, a short key such as no_fly_by,\n"
    "wide_scatter or unreadable, and the candidate: candidate_time_s,\n"
    "candidate_approach_hz and candidate_recede_hz (json: an object or null). csv and\n"
    "json end with temperature_c, the air temperature in degrees Celsius the speeds were\n"
    "reckoned with. A name that is not UTF-8 keeps its bytes: json adds file_bytes, the\n"
    "name's bytes as numbers, after file; csv writes them as they are. text shows control\n"
    "characters in names and messages as escapes such as \\n and \\x1b, and a backslash\n"
    "as \\\\.\n"
    "\n"
    "The files are measured in parallel, on every core, as far as memory allows; the\n"
    "results come in the order the files are given. A PCM or float WAV file is read\n"
    "where it lies; any other is decoded into memory first, where it may take 4 GB and\n"
    "no more than half of the machine's memory: a longer one is refused, with its\n"
    "length and the length that fits. The files measured at once share half of the\n"
    "machine's memory: a file waits until those running leave it room, and one that\n"
    "needs more than the whole is measured alone.\n"
    "\n"
    "Exit status: 0 every file gave a measurement, 1 some file gave none, could not be\n"
    "read, or its plot could not be written, 2 wrong options.\n";

namespace {

// DIR/NAME.png for each file, a later file of the same NAME numbered.
std::vector<std::string> PlotPaths(const MeasureOptions& o) {
  // Entry i belongs to o.files[i]; Measure relies on this when it hands plots[i] to the job of
  // file i.
  std::vector<std::string> paths;
  std::set<std::string> taken;
  for (const std::string& file : o.files) {
    const std::string stem = std::filesystem::path(file).stem().string();
    std::string name = stem + ".png";
    // Counts up from 2 until a name is free. a/fly.wav, b/fly.wav and c/fly.wav give fly.png,
    // fly-2.png and fly-3.png. If fly-2.wav came first, its fly-2.png is already taken, and the
    // second fly.wav gets fly-3.png.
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
  // Read and written under the lock in Measure. Once it is true, no worker touches this job again.
  bool done = false;
};

// `in_place`: the file's samples where they lie, when it is a PCM or float WAV file.
void MeasureFile(const std::string& file, std::unique_ptr<WavFileSamples> in_place,
                 const std::string& plot, const MeasureOptions& o, const GlyphSet& font, Job& job) {
  // Set before the measuring so that the early return for an unreadable file still carries its
  // name and temperature. On success FromMeasurement replaces the whole result.
  job.result.file = file;
  job.result.temperature_c = ReckonedTemperature(o.settings);
  Measurement measured;
  // A PCM or float WAV file is read where it lies; any other is decoded whole.
  if (in_place) {
    measured = MeasureFlyBys(*in_place, o.settings);
  } else {
    RecordingAnalysis analysis(font, 615, 271);
    // Both channels: the measurement hears each apart, so that a tone they
    // hold in opposite phase is not lost to their mix.
    if (auto problem = analysis.Load(file)) {
      job.result.error = *problem;
      job.result.reason = "unreadable";
      return;
    }
    measured = MeasureFlyBys(analysis.State().Recording, o.settings);
  }
  // The result is stored before any work on the plot, so a plot that fails later adds a problem
  // but does not take the measurement away.
  job.result = FromMeasurement(file, measured, o.settings);
  // An empty path means that no plot was asked for. This return leaves plot_problem empty, so it
  // has no effect on the exit status.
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
  // The steps stop at the first one that fails, and Commit is reached only after the whole picture
  // has been written.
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
  // One empty path per file, so that plots[i] exists without --plot too and tells MeasureFile to
  // draw nothing.
  std::vector<std::string> plots(o.files.size());
  if (!o.plot_dir.empty()) {
    plots = PlotPaths(o);
    // Every plot is compared with every recording, not just its own, because the plot of one file
    // may fall on another file of the list. This is done before the folder is made or a worker
    // started, so a refusal leaves nothing written.
    for (const std::string& plot : plots)
      for (const std::string& file : o.files)
        if (OutputFile::Replaces(plot, file))
          throw UsageError("the plot " + plot + " would replace the recording " + file);
    std::error_code error;
    // This form reports through `error` instead of throwing, and a folder that already exists is
    // no error.
    std::filesystem::create_directories(o.plot_dir, error);
    if (error) {
      std::fprintf(stderr, "sonavel-cli: %s: cannot be made: %s\n",
                   PrintableText(o.plot_dir).c_str(), error.message().c_str());
      return 1;
    }
  }

  const LabelFont font;
  // Sized before the workers start and never resized, so each worker can fill its own slot while
  // the loop below holds a reference to another.
  std::vector<Job> jobs(o.files.size());
  std::mutex lock;
  std::condition_variable finished;
  std::atomic<size_t> next{0};
  MemoryBudget budget(MeasureMemoryBudget());
  // The body of each worker. It refers to the locals above, so all of them must outlive the
  // threads, which the join at the end ensures. `next++` hands out each index once: with three
  // files and two workers, the first to finish takes file 2, and both stop when they draw 3 and 4.
  auto work = [&] {
    for (size_t i = next++; i < jobs.size(); i = next++) {
      // Built locally so that the long measuring runs without the lock; only the move into the
      // shared list needs it.
      Job job;
      try {
        // Opened before memory is claimed, because the need depends on it: a file read in place
        // counts a fixed 128 MiB, any other adds its decoded size, or counts as the whole budget
        // when its length is not known.
        std::unique_ptr<WavFileSamples> in_place =
            WavFileSamples::Open(o.files[i], kEnglishEdition);
        // A named object, so that the claim lasts until the end of the try block, through the
        // whole measuring, and ends on an exception too. On a machine reporting 16 GiB the budget
        // is 8 GiB, which is 64 times the need of a file read in place.
        const HeldMemory held(budget, MeasureMemoryNeed(o.files[i], in_place != nullptr, budget));
        MeasureFile(o.files[i], std::move(in_place), plots[i], o, font, job);
      } catch (const std::exception& e) {
        // An exception leaving a thread would end the whole program, so it becomes this file's
        // error and the worker goes on to the next file. The passes are cleared so that the file
        // counts as one without a measurement.
        job.result.passes.clear();
        job.result.error = e.what();
        job.result.reason = "failed";
      }
      const std::lock_guard<std::mutex> hold(lock);
      jobs[i] = std::move(job);
      // Set after the move, which would otherwise overwrite it with the local job's false.
      jobs[i].done = true;
      finished.notify_all();
    }
  };
  // hardware_concurrency may return 0 when the number is not known; at least one worker is then
  // still started. No more threads are made than there are files: three files on eight cores get
  // three.
  const size_t cores = std::max(1u, std::thread::hardware_concurrency());
  std::vector<std::thread> workers;
  for (size_t i = 0; i < std::min(cores, jobs.size()); ++i) workers.emplace_back(work);

  // Each file's lines as soon as it and all before it are done.
  int status = 0;
  std::fputs(ReportHeader(o.format).c_str(), stdout);
  for (size_t i = 0; i < jobs.size(); ++i) {
    std::unique_lock<std::mutex> hold(lock);
    // The condition is checked before waiting and after every wake, so a job that finished early
    // is not missed, and a wake for another file just waits on. If file 1 is done before file 0,
    // its lines stay back until file 0 has been printed.
    finished.wait(hold, [&] { return jobs[i].done; });
    const Job& job = jobs[i];
    // The job can be read without the lock from here on, since its worker has written it for the
    // last time. Printing unlocked keeps slow output from holding up the workers.
    hold.unlock();
    std::fputs(ReportLines(job.result, o.format).c_str(), stdout);
    // The stages in words after the result; beside a table they go apart, so
    // that the table stays one to read by a program.
    if (o.settings.explain)
      std::fputs(StageLines(job.result).c_str(), o.format == ReportFormat::Text ? stdout : stderr);
    std::fflush(stdout);
    // Covers every way of having no measurement: no fly-by found, an unreadable file or an
    // exception. The loop still goes on to the remaining files.
    if (job.result.passes.empty()) status = 1;
    if (!job.plot_problem.empty()) {
      std::fprintf(stderr, "sonavel-cli: %s: %s\n", PrintableText(plots[i]).c_str(),
                   job.plot_problem.c_str());
      status = 1;
    }
  }
  // All results are printed by now, so the workers have only to find that no index is left.
  // Destroying a std::thread that was not joined would end the program.
  for (std::thread& worker : workers) worker.join();
  return status;
}

}  // namespace sonavel::cli
