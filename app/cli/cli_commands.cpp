/*
 * Carries out the info, render, spectra and speed commands: each parses its arguments, does its
 * work and returns the exit status. Render and Spectra share one path: ParseAnalysis fills a
 * CliSettings, the output is opened, Analyse loads the recording and draws it with what
 * EngineSettings derives, and the result is written and committed. Spectra also passes a
 * SpectraRows observer, which gathers text rows while the analysis runs. Wrong options leave as a
 * UsageError, while file trouble is printed and returned as 1. Errors and notes go to standard
 * error, because standard output may be carrying the image or table.
 */
#include "app/cli/cli_commands.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <optional>

#include "app/cli/cli_options.h"
#include "app/cli/measure_options.h"
#include "app/cli/output_file.h"
#include "app/cli/recording_analysis.h"
#include "app/label_font.h"
#include "app/png_writer.h"
#include "app/printable_text.h"
#include "app/window/speed_meter.h"
#include "controls/errors.h"
#include "wav/recording_part.h"
#include "wav/wav_reader.h"

namespace sonavel::cli {
namespace {

// The defaults here are what a command uses when an option is absent, and the help texts repeat
// them, so both must change together.
struct CliSettings {
  int view = 2;  // GraphicMode: 1 3D, 2 2D, 3 1D
  // 0 left, 1 right, 2 both: the index of the word in the --channel list, passed on to the engine
  // unchanged.
  int channel = 0;
  // The FFT size as a power of two: 10 stands for 1024 points.
  int fft_exponent = 10;
  int accuracy = 0;
  bool phase = false;
  std::optional<int> threshold;  // the fixed detector's limit in tenths
  int points = 20;               // the adaptive detector's points per line
  int width = 615, height = 271;
  double start = 0;  // seconds into the recording where the analysed part starts
  std::string file, output;
};

// The settings of render and spectra; false when help was asked for.
bool ParseAnalysis(const std::vector<std::string>& args, const std::string& what, CliSettings& a) {
  Options options;
  // Choice stores the index of the matched word, so the defaults are turned into indexes first:
  // view 2 becomes 1, "2d", and exponent 10 becomes 3, "1024". The -1 of threshold and points lies
  // outside their accepted ranges and means not given, which keeps a threshold of 0 distinct from
  // none.
  int view = a.view - 1, fft = a.fft_exponent - 7, threshold = -1, points = -1;
  std::vector<std::string> files;
  options.Choice("--view", view, {"3d", "2d", "1d"});
  options.Choice("--channel", a.channel, {"left", "right", "both"});
  options.Choice("--fft", fft, {"128", "256", "512", "1024"});
  options.Choice("--accuracy", a.accuracy, {"normal", "fine"});
  options.Flag("--phase", a.phase);
  options.WholeNumber("--threshold", threshold, 0, 30);
  options.WholeNumber("--points", points, 5, 50);
  options.Value("--size", [&a](const std::string& option, const std::string& text) {
    // Splits at the first x, so 800x600 gives 800 and 600. In 800x600x2 the second part is
    // "600x2", which WholeNumberIn refuses, as it does an empty part.
    const size_t x = text.find('x');
    if (x == std::string::npos) throw UsageError(option + ": '" + text + "' is not WIDTHxHEIGHT");
    a.width = static_cast<int>(WholeNumberIn(option, text.substr(0, x), 32, 8000));
    a.height = static_cast<int>(WholeNumberIn(option, text.substr(x + 1), 32, 8000));
  });
  options.Number("--start", a.start, {0, 1e7});
  options.Text("-o,--output", a.output);
  options.Rest(files);
  // Leaves before the checks below, so that --help needs neither a recording nor an output.
  if (!options.Parse(args)) return false;

  // Rest accepts any number of arguments, so none and several are both refused here; front() below
  // relies on it.
  if (files.size() != 1)
    throw UsageError("expected one recording, got " + std::to_string(files.size()));
  a.file = files.front();
  if (a.output.empty())
    throw UsageError("no output file: give -o " + what + ", or -o - for standard output");
  // Checked before anything is written: the atomic rename would still replace
  // the recording.
  if (OutputFile::Replaces(a.output, a.file))
    throw UsageError("the output " + (a.output == "-" ? "(standard output)" : a.output) +
                     " is the recording " + a.file + " itself; write to another file");
  // Turns the indexes back into the engine's values: "3d", index 0, becomes view 1, and "512",
  // index 2, becomes exponent 9.
  a.view = 1 + view;
  a.fft_exponent = 7 + fft;
  // Tested after parsing, so the order of the two options does not matter, and --points 20 counts
  // as given although it equals the default.
  if (threshold >= 0 && points >= 0)
    throw UsageError("--threshold and --points choose different detectors; give one of them");
  if (threshold >= 0) a.threshold = threshold;
  if (points >= 0) a.points = points;
  return true;
}

void PrintError(const std::string& file, const std::string& message) {
  std::fprintf(stderr, "sonavel-cli: %s: %s\n", PrintableText(file).c_str(),
               PrintableText(message).c_str());
}

// Exit status 1: a file could not be read or written.
int Fail(const std::string& file, const std::string& message) {
  // Commands return this result directly; Analyse calls PrintError itself because it reports
  // failure as false.
  PrintError(file, message);
  return 1;
}

// The engine's settings for the options.
AnalysisSettings EngineSettings(const CliSettings& a) {
  AnalysisSettings settings;
  settings.fft_exponent = a.fft_exponent;
  settings.accuracy = a.accuracy;
  // The presence of a threshold alone selects the detector. Without one, limit keeps the default
  // of AnalysisSettings; points is passed on in both cases.
  settings.adaptive_detector = !a.threshold.has_value();
  if (a.threshold) settings.limit = *a.threshold;
  settings.points = a.points;
  settings.channel_choice = a.channel;
  settings.graphic_mode = a.view;
  settings.phase_colours = a.phase;
  return settings;
}

// The shortest text that reads back as the same double, with a decimal point in every locale.
// Round values may come out in scientific form: 100000 gives 1e+05. The 32 characters are enough
// for any double, and to_chars adds no terminator, hence the string is built from the two ends.
std::string Shortest(double value) {
  char text[32];
  const auto end = std::to_chars(text, text + sizeof text, value).ptr;
  return std::string(text, end);
}

// Loads the file and draws it with the options' settings; false when the file
// could not be read (the message is printed).
bool Analyse(RecordingAnalysis& analysis, const CliSettings& a, FrameObserver* observer = nullptr) {
  analysis.KeepWholeRecording(a.start > 0);  // the first part is what the load stores
  // An unreadable file returns false and ends in status 1. The checks after it throw UsageError
  // instead, because there the options do not fit a file that was read.
  if (auto problem = analysis.Load(a.file)) {
    PrintError(a.file, *problem);
    return false;
  }
  // Can only be checked after loading, when the channel count is known. Channel 0, left, also
  // serves a recording with one channel.
  if (a.channel != 0 && analysis.Loaded().channels < 2)
    throw UsageError(a.file + " has one channel only; --channel " +
                     (a.channel == 1 ? "right" : "both") + " needs two");
  const AnalysisState& s = analysis.State();
  const double seconds = s.Recording.Seconds();
  // A start equal to the length is refused too, as no frame begins there. The default 0 skips the
  // check, whatever the length.
  if (a.start > 0 && a.start >= seconds)
    throw UsageError("--start " + Shortest(a.start) + " lies beyond the end of " + a.file + " (" +
                     DurationText(s.FrameTotal, s.SampleRate) + ")");
  // The part may begin earlier than asked so that it lies whole in the recording. With parts of
  // 700000 frames, 60 s at 44100 Hz are 2646000 frames; --start 50 asks for frame 2205000 but gets
  // 1946000, about 44.13 s, and the note below tells the user.
  const int64_t first = analysis.SelectPart(a.start);
  if (a.start > 0 && first != FrameAtSeconds(s, a.start))
    std::fprintf(
        stderr,
        "sonavel-cli: %s: the part starts at %s s, the last that lies whole in the recording\n",
        PrintableText(a.file).c_str(), Shortest(double(first) / s.Recording.SampleRate()).c_str());
  // Comes after SelectPart, so that the drawing and the observer's rows belong to the chosen part.
  analysis.Render(EngineSettings(a), observer);
  return true;
}

// One CSV row per analysed frame: the channel, the frame's start time and
// its cleaned spectrum.
struct SpectraRows : FrameObserver {
  // Keeps a reference, not a copy: Spectra builds this before loading, and the part's start and
  // the sample rate are read as each frame arrives. The state must outlive the rows.
  explicit SpectraRows(const AnalysisState& s) : s(s) {}
  void FrameAnalysed(const FrameReport& frame) override {
    std::string row = frame.channel == 0 ? "left," : "right,";
    // first_sample counts from 1, hence the - 1. With PartStart 44100, first_sample 22051 and
    // 44100 Hz, the time is 66150 / 44100 = 1.5 s from the start of the recording.
    row += Shortest(static_cast<double>(s.PartStart + frame.first_sample - 1) / s.SampleRate);
    // The columns must keep the order of the header that Spectra writes: channel, time, then the
    // bins from 0 up.
    for (const ComplexEntry& bin : frame.spectrum) row += "," + Shortest(bin.re);
    rows.push_back(row);
  }
  const AnalysisState& s;
  std::vector<std::string> rows;
};

}  // namespace

const char* const kInfoHelp =
    "Usage: sonavel-cli info FILE\n"
    "Show the header values that Sonavel reads from a recording and the status texts of its "
    "window.\n"
    "FILE is a WAV, RF64, FLAC, MP3, Ogg Vorbis or Opus, M4A/AAC file, or a video (MP4, MOV,\n"
    "MKV, WebM) whose first audio stream is read.\n"
    "\n"
    "  -h, --help            show this help\n"
    "\n"
    "Exit status: 0 done, 1 the file could not be read, 2 wrong options.\n";

// The ranges and defaults named here are enforced in ParseAnalysis and CliSettings; a change there
// must be repeated in this text.
const char* const kRenderHelp =
    "Usage: sonavel-cli render [OPTION]... FILE -o OUT.png\n"
    "Analyse a recording as the Sonavel window does and write its drawing as a PNG image.\n"
    "\n"
    "  --view 3d|2d|1d       the picture: waterfall, spectrogram or spectrum (default 2d;\n"
    "                        the 1d picture shows the last frame)\n"
    "  --channel left|right|both\n"
    "                        the channels to analyse (default left)\n"
    "  --fft 128|256|512|1024\n"
    "                        points of the FFT (default 1024)\n"
    "  --accuracy normal|fine\n"
    "                        the magnitude estimate (default normal)\n"
    "  --phase               colour the spectrogram by phase (IQ-Phase)\n"
    "  --threshold N         a fixed line detector at N tenths of the local mean (0-30)\n"
    "  --points N            the adaptive line detector with N points per line (5-50,\n"
    "                        default 20)\n"
    "  --size WxH            size of the image (default 615x271, as in the window)\n"
    "  --start SECONDS       analyse the part of a long recording from SECONDS on; the\n"
    "                        part holds 700000 frames (15.9 s at 44.1 kHz), and starts\n"
    "                        early enough to lie whole in the recording (default 0)\n"
    "  -o, --output OUT.png  the image to write; - writes it to standard output. It\n"
    "                        replaces OUT.png only once it is complete, and is never\n"
    "                        the recording itself, a write-protected file, a pipe or\n"
    "                        a device (-o - and the shell's > reach those)\n"
    "  -h, --help            show this help\n"
    "  --                    ends the options: a FILE after it may start with -\n"
    "\n"
    "The picture is the one the window shows once it has opened the file with these\n"
    "settings: the window refreshes when it opens a file and once more 250 ms later, and\n"
    "its adaptive line detector carries its limit from one refresh to the next. So the\n"
    "drawn refresh here follows one that settles the detector, starting from the limit a\n"
    "new window starts with.\n"
    "\n"
    "Exit status: 0 done, 1 the file could not be read or the image written, 2 wrong options.\n";

const char* const kSpectraHelp =
    "Usage: sonavel-cli spectra [OPTION]... FILE -o OUT.csv\n"
    "Analyse a recording as the Sonavel window does and write the cleaned spectrum of every\n"
    "frame as CSV: a header row with each bin's frequency in Hz, then one row per frame and\n"
    "channel with the channel, the frame's start time in seconds and its spectrum.\n"
    "\n"
    "Takes the analysis options of 'sonavel-cli render' (--view changes the frame advance).\n"
    "The spectra are those of the drawn refresh that 'sonavel-cli render --help' describes.\n"
    "\n"
    "  -o, --output OUT.csv  the table to write; - writes it to standard output. It\n"
    "                        replaces OUT.csv only once it is complete, and is never\n"
    "                        the recording itself, a write-protected file, a pipe or\n"
    "                        a device (-o - and the shell's > reach those)\n"
    "  -h, --help            show this help\n"
    "  --                    ends the options: a FILE after it may start with -\n"
    "\n"
    "Exit status: 0 done, 1 the file could not be read or the table written, 2 wrong options.\n";

// The ranges and defaults for the frequencies, the rate and the temperature repeat those set in
// Speed.
const char* const kSpeedHelp =
    "Usage: sonavel-cli speed --upper HZ --lower HZ [--temp TEMP] [--rate HZ]\n"
    "Compute the speed of a passing sound source from the frequency of its tone while it\n"
    "approaches (upper) and after it has passed (lower), as the Sonavel window does.\n"
    "\n"
    "  --upper HZ     the frequency heard while the source approaches\n"
    "  --lower HZ     the same tone's frequency after it has passed\n"
    "                 (both above 0, up to 1000000 Hz)\n"
    "  --temp TEMP    air temperature with its unit, such as 68F or 20C, from -50C to 60C\n"
    "                 (default 72F)\n"
    "  --rate HZ      sample rate of the recording, from 1 to 10000000; sets the\n"
    "                 resolution (default 44100)\n"
    "  -h, --help     show this help\n"
    "\n"
    "Exit status: 0 done, 1 no speed follows from the frequencies, 2 wrong options.\n";

namespace {

// Returns 0 because help that was asked for is a success, so a command can return this call
// directly.
int Help(const char* text) {
  std::fputs(text, stdout);
  return 0;
}

}  // namespace

int Info(const std::vector<std::string>& args) {
  Options options;
  std::vector<std::string> files;
  options.Rest(files);
  if (!options.Parse(args)) return Help(kInfoHelp);
  if (files.size() != 1)
    throw UsageError("expected one recording, got " + std::to_string(files.size()));
  const std::string& file = files.front();
  LabelFont font;
  // Nothing is drawn here, but the analysis takes a font and a picture size; these are the default
  // dimensions of render.
  RecordingAnalysis analysis(font, 615, 271);
  if (auto problem = analysis.Load(file)) return Fail(file, *problem);
  const AnalysisState* state = &analysis.State();
  std::printf("File:             %s\n", PrintableText(file).c_str());
  std::printf("fmt length:       %d\n", state->FmtSize);
  std::printf("Channels:         %d\n", state->Channels);
  std::printf("Sample rate:      %d\n", state->SampleRate);
  std::printf("Block align:      %d\n", state->BlockAlign);
  std::printf("Bits per sample:  %d\n", state->BitsPerSample);
  std::printf("Data length:      %d\n", state->DataSize);
  std::printf("Frames in file:   %d\n", state->FrameTotal);
  std::printf("Frames analysed:  %d\n", state->SampleCount);
  std::printf("Coding:           %s\n", PrintableText(analysis.Loaded().format).c_str());
  // The panel texts printed are entries 1 to 3 of status; entry 0 is left out.
  for (int panel = 1; panel <= 3; ++panel)
    std::printf("%s\n", PrintableText(analysis.Loaded().status[panel]).c_str());
  return 0;
}

int Render(const std::vector<std::string>& args) {
  CliSettings a;
  if (!ParseAnalysis(args, "OUT.png", a)) return Help(kRenderHelp);
  OutputFile out(a.output);
  // Opened before the recording is loaded, so an output that cannot be written is reported before
  // the analysis is spent on it.
  if (!out.Open()) return Fail(a.output, "cannot be written: " + out.Error());
  // Declared before the analysis that receives it, and so destroyed after it.
  LabelFont font;
  RecordingAnalysis analysis(font, a.width, a.height);
  // Analyse has already printed the reason, so calling Fail here would report it twice.
  if (!Analyse(analysis, a)) return 1;
  std::vector<uint8_t> png;
  // The image is packed in memory first, so a failure here comes before anything is written to the
  // output.
  if (!WritePng(analysis.Bitmap(), png)) return Fail(a.output, "the image could not be packed");
  // Commit runs only if the whole image was written. A failed Write skips it, and either failure
  // is reported through Error().
  if (!out.Write(png) || !out.Commit()) return Fail(a.output, "cannot be written: " + out.Error());
  return 0;
}

int Spectra(const std::vector<std::string>& args) {
  CliSettings a;
  if (!ParseAnalysis(args, "OUT.csv", a)) return Help(kSpectraHelp);
  OutputFile out(a.output);
  if (!out.Open()) return Fail(a.output, "cannot be written: " + out.Error());
  LabelFont font;
  RecordingAnalysis analysis(font, a.width, a.height);
  // Taken before loading, but its values are used only once Analyse has succeeded.
  AnalysisState& s = analysis.State();
  SpectraRows rows(s);
  if (!Analyse(analysis, a, &rows)) return 1;
  // FftLast is the FFT size less one, so 1023 gives 512 bins. It is read after Analyse, which
  // passes the chosen FFT size to the engine.
  const int bins = (s.FftLast + 1) / 2;
  std::string csv = "channel,time_s";
  // Bin k stands for k * rate / N Hz. At 44100 Hz with 1024 points, bin 1 is 43.06640625 and the
  // last, 511, is 22006.93359375; half the rate itself gets no column. The cast comes first to
  // avoid integer division.
  for (int k = 0; k < bins; ++k)
    csv += "," + Shortest(static_cast<double>(k) * s.SampleRate / (s.FftLast + 1));
  csv += "\n";
  for (const std::string& r : rows.rows) csv += r + "\n";
  if (!out.Write(csv) || !out.Commit()) return Fail(a.output, "cannot be written: " + out.Error());
  return 0;
}

int Speed(const std::vector<std::string>& args) {
  Options options;
  // Bounds that keep every step finite: a frequency up to 1 MHz over a rate of
  // at least 1 Hz stays far from overflow. 0 is refused, so it means not given.
  const Interval frequencies{0, 1e6, false}, rates{1, 1e7};
  double f_up = 0, f_down = 0, rate = 44100;
  std::string temp = "72F";
  options.Number("--upper", f_up, frequencies);
  options.Number("--lower", f_down, frequencies);
  options.Text("--temp", temp);
  options.Number("--rate", rate, rates);
  if (!options.Parse(args)) return Help(kSpeedHelp);
  // Tested after parsing, so that one message covers either frequency missing, in whatever order
  // the options came.
  if (f_up == 0 || f_down == 0) throw UsageError("give both --upper HZ and --lower HZ");
  const double celsius = AirCelsius(temp);
  // The frequencies as positions on the drawing's scale, where 512 is half the rate.
  const double pu = f_up * 1024 / rate, pl = f_down * 1024 / rate;
  // The options have been checked by now; a SonavelError from here means that no speed follows
  // from the values, which is status 1 rather than 2.
  try {
    // fabs makes the distance positive even when upper is below lower, while the two positions
    // keep their order. At 44100 Hz, 440 Hz is position 10.22, and the fourth argument is 21.53,
    // half of the 43.07 Hz that one position spans.
    const SpeedReading reading =
        SpeedFromPositions(std::fabs(pu - pl), pu, pl, rate / 2 / 1024, celsius, kEnglishEdition);
    std::printf("%s\n", SpeedLabelText(reading, kEnglishEdition).c_str());
  } catch (const SonavelError& e) {
    std::fprintf(stderr, "sonavel-cli: %s\n", ErrorBoxText(e.what()).c_str());
    return 1;
  }
  return 0;
}

}  // namespace sonavel::cli
