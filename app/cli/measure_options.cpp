/*
 * Turns the arguments of `measure` into a MeasureOptions, or throws a UsageError that quotes the
 * value it cannot take. ParseMeasure registers the options, lets the parse fill its locals and the
 * caller's struct, and then runs the checks that need several options at once, so their order on
 * the command line does not matter.
 */
#include "app/cli/measure_options.h"

#include "app/cli/cli_options.h"

namespace sonavel::cli {

void ParseNear(const std::string& text, MeasureSettings& settings) {
  // Without a colon, substr(0, npos) is the whole text: "12.5" is all time, while "12.5:440" gives
  // 12.5 s and 440 Hz.
  const size_t colon = text.find(':');
  const std::string time = text.substr(0, colon);
  const bool has_hz = colon != std::string::npos;
  try {
    // The time is stored before the HZ half is checked, so after a UsageError the settings may be
    // half changed.
    settings.near_time_s = NumberIn("--near", time, Interval{0.0});
    settings.near_hz =
        has_hz ? NumberIn("--near", text.substr(colon + 1), Interval::Above(0)) : 0.0;
  } catch (const UsageError&) {
    // One message for the whole value: which half was wrong shows in the quote.
    throw UsageError("--near: '" + text +
                     "' is not TIME or TIME:HZ (TIME in seconds, 0 or more; HZ above 0)");
  }
}

double AirCelsius(const std::string& text) {
  const double celsius = Celsius("--temp", text);
  if (celsius < -50 || celsius > 60)
    throw UsageError("--temp: '" + text + "' is not from -50C to 60C (-58F to 140F)");
  return celsius;
}

bool ParseMeasure(const std::vector<std::string>& args, MeasureOptions& o) {
  Options options;
  std::string temp;
  bool temp_given = false;
  int format = 0;
  double fmin = 0, fmax = 0;
  const Interval tones{0, 1e6, false};
  // The text is only kept here and converted after the parse, so a request for help returns before
  // the temperature is checked.
  options.Value("--temp", [&](const std::string&, const std::string& text) {
    temp = text;
    temp_given = true;
  });
  // The list must keep the order of ReportFormat, because the index is cast to it below: "csv"
  // gives 1, ReportFormat::Csv.
  options.Choice("--format", format, {"text", "csv", "json"});
  options.Number("--fmin", fmin, tones);
  options.Number("--fmax", fmax, tones);
  options.Text("--plot", o.plot_dir);
  options.Value("--near",
                [&](const std::string&, const std::string& text) { ParseNear(text, o.settings); });
  options.Flag("--explain", o.settings.explain);
  options.Rest(o.files);
  if (!options.Parse(args)) return false;
  if (o.files.empty()) throw UsageError("no recording given");
  if (o.settings.explain && o.files.size() > 1)
    throw UsageError("--explain takes one recording, not " + std::to_string(o.files.size()));
  // Nobody said how warm it was: a mild day, and the interval holds the guess.
  o.settings.temperature_assumed = !temp_given;
  const double celsius = temp_given ? AirCelsius(temp) : 15.0;
  // A 0 counts as no bound, so the two are compared only when both are set; equal bounds, such as
  // 500 and 500, are refused too.
  if (fmin > 0 && fmax > 0 && fmax <= fmin)
    throw UsageError("--fmax " + NumberText(fmax) + " is not above --fmin " + NumberText(fmin));
  o.settings.temperature_c = celsius;
  o.settings.fmin_hz = fmin;
  o.settings.fmax_hz = fmax;
  // The plot is drawn from the spectrogram, so it is kept only when a plot folder was given.
  o.settings.keep_spectrogram = !o.plot_dir.empty();
  o.format = static_cast<ReportFormat>(format);
  return true;
}

}  // namespace sonavel::cli
