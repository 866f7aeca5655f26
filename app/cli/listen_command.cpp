// sonavel-cli listen: the sound of a microphone kept as a recording that
// survives a crash, and handed block by block to the live measurement.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <memory>
#include <vector>

#include "app/cli/cli_commands.h"
#include "app/cli/listen_options.h"
#include "app/cli/live_pass_printer.h"
#include "app/cli/temporary_files.h"
#include "app/live_pass_table.h"
#include "app/printable_text.h"
#include "capture/listening_run.h"
#include "capture/sound_input.h"
#include "controls/errors.h"
#include "wav/live_recording_file.h"

namespace sonavel::cli {
namespace {

// Shows a message on standard error, which leaves standard output to the help and the pass rows.
// The text goes through PrintableText because messages carry device names and paths. The listening
// run is also given this function, for its own messages.
void Say(const std::string& message) {
  std::fprintf(stderr, "sonavel-cli listen: %s\n", PrintableText(message).c_str());
}

// Gives a frame count as seconds with three decimals. The cast comes before the division, since
// dividing two integers would drop the fraction: 72000 frames at 48000 Hz give "1.500", not
// "1.000".
std::string Seconds(int64_t frames, int rate) {
  char text[32];
  std::snprintf(text, sizeof text, "%.3f", static_cast<double>(frames) / rate);
  return text;
}

}  // namespace

const char* const kListenHelp =
    "Usage: sonavel-cli listen [--device NAME] [--save DIR] [OPTION]...\n"
    "Listen to a sound input (a microphone at the flying field) until Ctrl+C, and keep\n"
    "the sound as a recording when --save is given.\n"
    "\n"
    "  --device NAME   the ALSA capture device, such as default, hw:1 or plughw:1,0\n"
    "                  (default: default)\n"
    "  --save DIR      keep the sound as DIR/sonavel-YYYY-MM-DD-HHMMSS.wav, named after\n"
    "                  the local time of the start and never replacing a file. It is\n"
    "                  a complete recording at every second of sound, so a crash or a\n"
    "                  power cut loses at most the last second. The passes and refused\n"
    "                  candidates written to standard output are kept beside it, as\n"
    "                  .csv and as .json (one object a line) in place of .wav, each\n"
    "                  written whole at every row. Without --save nothing is written\n"
    "  --seconds N     stop after N seconds of sound (not of the clock)\n"
    "  --rate HZ       the sample rate to ask for, from 8000 to 384000; the device's\n"
    "                  nearest is taken (default 48000)\n"
    "  --channels 1|2  the channels to ask for; a mono input gives one, an input with\n"
    "                  more gives its first two (default 2)\n"
    "  --temp TEMP     air temperature with its unit, such as 68F or 20C, from -50C to\n"
    "                  60C, for the passes measured as they come (default 15C, assumed)\n"
    "  --format text|json\n"
    "                  how the passes measured as they come are written to standard\n"
    "                  output (default text)\n"
    "  -h, --help      show this help\n"
    "\n"
    "SIGINT (Ctrl+C) or SIGTERM ends the listening; the recording is closed complete.\n"
    "Each pass is written to standard output as soon as its recede has been heard,\n"
    "with the fields of `sonavel-cli measure` and the time of day of its closest\n"
    "approach in front; a candidate that is refused is written as measure writes it.\n"
    "The start and the end are told on standard error: the device, its rate and\n"
    "channels, the file, and the length kept.\n"
    "\n"
    "Exit status: 0 done, 1 the device or a file failed (what was captured is kept),\n"
    "2 wrong options.\n";

int Listen(const std::vector<std::string>& args) {
  ListenOptions o;
  // Only a request for help gives false here. Wrong options leave as a UsageError, which is not
  // caught in this function.
  if (!ParseListen(args, o)) {
    std::fputs(kListenHelp, stdout);
    return 0;
  }
  const CaptureTexts& texts = kEnglishEdition.Capture;
  std::unique_ptr<SoundInput> input;
  // The device is opened before the recording is created, so a device that fails ends the command
  // without leaving a new file behind.
  try {
    input = std::make_unique<SoundInput>(OpenAlsaCapture(o.device, o.request, texts), texts);
  } catch (const SonavelError& e) {
    Say(e.what());
    return 1;
  }
  const CaptureReader& reader = input->Reader();
  // These are the values the reader reports, which may differ from those in o.request. The file,
  // the frame limit and the measurement are all built on them.
  const int rate = reader.Rate(), channels = reader.Channels();

  // Taken once and used for both the recording and the passes, so that the file's name and the
  // times of day in the rows count from the same moment.
  const std::time_t started = std::time(nullptr);
  std::unique_ptr<LiveRecordingFile> file;
  if (!o.save_dir.empty()) {
    std::string error;
    file = LiveRecordingFile::Create(o.save_dir, rate, channels, started, error);
    if (!file) {
      Say("cannot write the recording: " + error);
      return 1;
    }
  }
  Say("listening on \"" + o.device + "\": " + std::to_string(rate) + " Hz, " +
      std::to_string(channels) + (channels == 1 ? " channel" : " channels") + ", " +
      (file ? "recording to " + file->Path() : "nothing kept (no --save)"));

  // The limit is counted in frames, not clock time: 2.5 seconds at 48000 Hz stop after 120000
  // frames. Without --seconds the limit is INT64_MAX, in practice no limit.
  ListeningRun run(*input, o.seconds ? std::llround(*o.seconds * rate) : INT64_MAX, Say);
  // Declared outside the block below because it must live through Run, and because Failed() is
  // asked of it afterwards.
  std::unique_ptr<RecordingListener> recording;
  if (file) {
    recording = std::make_unique<RecordingListener>(*file, run);
    run.Add(*recording);
  }
  MeasureSettings settings;
  settings.temperature_c = o.temperature_c;
  settings.temperature_assumed = o.temperature_assumed;
  // A table that cannot be written is told, and the listening goes on:
  // the passes are printed and the recording is kept all the same.
  bool table_failed = false;
  // Called for an error at the table's creation and for each row that cannot be added. It only
  // sets a flag, which becomes exit status 1 once the run is over.
  const auto table_error = [&table_failed](const std::string& error) {
    Say("cannot write the table of passes: " + error);
    table_failed = true;
  };
  LivePassTable table(file ? file->Path() : "");
  // The printer reports only the rows that fail, so an error from the table's own construction has
  // to be told here.
  if (!table.Error().empty()) table_error(table.Error());
  LivePassPrinter passes(rate, channels, settings, o.format, file ? file->Path() : o.device,
                         started, table, table_error);
  run.Add(passes);
  // Set just before Run and cleared right after it, because the handler refers to `run`, a local
  // of this function.
  StopOnFirstSignal([&run] { run.Stop(); });
  const int64_t frames = run.Run();
  StopOnFirstSignal(nullptr);
  // Comes after Run, when no more samples arrive, and before the status is worked out: the last
  // rows are printed here, and adding them to the table can still fail.
  passes.Finish();

  int status = table_failed ? 1 : 0;
  // A failed device does not end the function early. The recording below is still closed and its
  // length told, so what was captured up to then is kept.
  if (input->Failure()) {
    Say(*input->Failure());
    status = 1;
  }
  if (file) {
    // Close is not tried when the recorder has already failed. In either case the line with the
    // kept length follows, counted from the file's own frames.
    const bool written = !recording->Failed() && file->Close();
    if (!written) {
      Say("cannot write the recording " + file->Path() + ": " + file->Error());
      status = 1;
    }
    Say("kept " + file->Path() + ": " + Seconds(file->Frames(), rate) + " s (" +
        std::to_string(file->Frames()) + " frames)");
  } else {
    Say("listened for " + Seconds(frames, rate) + " s; nothing kept");
  }
  return status;
}

}  // namespace sonavel::cli
