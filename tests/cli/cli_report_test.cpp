// sonavel-cli measure's options, its report of refusals and of an assumed
// temperature, its stages and its plot, from measurements made in the test.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>

#include "app/cli/cli_options.h"
#include "app/cli/measure_options.h"
#include "app/cli/measure_plot.h"
#include "app/measure_report.h"
#include "controls/glyphs.h"

namespace sonavel::cli {
namespace {

// A pass at 41.36 m/s (148.9 km/h), 95 % from 40.89 to 41.83 m/s, closest
// 19.84 m at 4.016 s, f0 300.06 Hz.
FlyByPass APass() {
  FlyByPass pass;
  // The order is value, low end, high end, in metres per second. The reports multiply by 3.6:
  // 41.36 gives 148.896, printed as 148.9 in text and 148.90 in CSV and JSON; 41.83 gives 150.588,
  // printed as 150.6 and 150.59.
  pass.speed_ms = {41.36, 40.89, 41.83};
  pass.distance_m = {19.84, 18.0, 21.0};
  pass.time_s = {4.016, 4.0, 4.03};
  pass.f0_hz = {300.06, 299.0, 301.0};
  pass.sound_speed_ms = 340.3;
  // temperature_c keeps its default, which the reports below print as 15.00.
  return pass;
}

// A measurement without a pass. `why` is the refusal of the whole and may differ from the one
// inside the candidate; the report then has to choose between them.
Measurement Refused(Refusal why, std::optional<RejectedCandidate> candidate) {
  Measurement m;
  m.refusal = why;
  m.candidate = candidate;
  return m;
}

MeasureSettings Assumed(bool assumed) {
  MeasureSettings settings;
  // Nothing else is set, so the temperature stays at its default whether it counts as assumed or
  // as given.
  settings.temperature_assumed = assumed;
  return settings;
}

TEST(MeasureReportTest, EachFormatTellsWhyAndWhereTheCandidateWasOrThatTheTemperatureWasAssumed) {
  // Its fundamental fell from 612.4 to 498 Hz at 3.24 s.
  const RejectedCandidate candidate{3.24, 612.4, 498.0, Refusal::WideScatter};
  // The same pass is reported twice below, with the temperature assumed and given, so the two rows
  // differ in nothing but the warning.
  Measurement one_pass;
  one_pass.passes = {APass()};
  // Filled by hand, not through FromMeasurement: a recording that could not be read has no
  // measurement to convert.
  FileMeasurement unreadable;
  unreadable.file = "u.wav";
  unreadable.error = "!! file load ERROR !!";
  unreadable.reason = "unreadable";
  // Shared by the three formats. The sentence rounds the candidate to 3.2 s and 612 Hz, while the
  // CSV and JSON fields keep 3.240 and 612.40. Its comma is the reason the CSV cell must be
  // quoted.
  const std::string scatter =
      "No fly-by found: the tones scatter far more about the curve than a pass allows (best "
      "candidate at 3.2 s, 612 → 498 Hz)";
  struct Case {
    const char* name;
    FileMeasurement result;
    std::string text, csv, json;
  };
  // The expected texts are written out whole, so any change of wording, order or number of
  // decimals shows here. In the second row the measurement says NoFlyBy but its candidate says
  // OneHarmonic, and the key must be the more telling one_harmonic. Without a candidate the CSV
  // leaves its three cells empty and JSON writes null.
  const Case cases[] = {
      {"refused, with its candidate",
       FromMeasurement("r.wav", Refused(Refusal::WideScatter, candidate), Assumed(true)),
       "r.wav: no measurement: " + scatter + "\n",
       "r.wav,,,,,,,,\"" + scatter + "\",wide_scatter,3.240,612.40,498.00,15.00\n",
       "{\"file\":\"r.wav\",\"error\":\"" + scatter +
           "\",\"reason\":\"wide_scatter\",\"candidate\":{\"time_s\":3.240,\"approach_hz\":612.40,"
           "\"recede_hz\":498.00},\"temperature_c\":15.00}\n"},
      {"no fly-by, the candidate's reason the key",
       FromMeasurement(
           "c.wav",
           Refused(Refusal::NoFlyBy, RejectedCandidate{10.0, 200.0, 150.0, Refusal::OneHarmonic}),
           Assumed(false)),
       "c.wav: no measurement: No fly-by found: only one harmonic was heard, two sounds may have "
       "been joined (best candidate at 10.0 s, 200 → 150 Hz)\n",
       "c.wav,,,,,,,,\"No fly-by found: only one harmonic was heard, two sounds may have been "
       "joined (best candidate at 10.0 s, 200 → 150 "
       "Hz)\",one_harmonic,10.000,200.00,150.00,15.00\n",
       "{\"file\":\"c.wav\",\"error\":\"No fly-by found: only one harmonic was heard, two sounds "
       "may have been joined (best candidate at 10.0 s, 200 → 150 Hz)\",\"reason\":"
       "\"one_harmonic\",\"candidate\":{\"time_s\":10.000,\"approach_hz\":200.00,\"recede_hz\":"
       "150.00},\"temperature_c\":15.00}\n"},
      {"no fly-by, no candidate",
       FromMeasurement("n.wav", Refused(Refusal::NoFlyBy, std::nullopt), Assumed(true)),
       "n.wav: no measurement: No fly-by found\n",
       "n.wav,,,,,,,,No fly-by found,no_fly_by,,,,15.00\n",
       "{\"file\":\"n.wav\",\"error\":\"No fly-by found\",\"reason\":\"no_fly_by\",\"candidate\":"
       "null,\"temperature_c\":15.00}\n"},
      {"too short", FromMeasurement("s.wav", Refused(Refusal::TooShort, std::nullopt), {}),
       "s.wav: no measurement: Too little sound to measure\n",
       "s.wav,,,,,,,,Too little sound to measure,too_short,,,,15.00\n",
       "{\"file\":\"s.wav\",\"error\":\"Too little sound to measure\",\"reason\":\"too_short\","
       "\"candidate\":null,\"temperature_c\":15.00}\n"},
      {"unreadable", unreadable, "u.wav: no measurement: !! file load ERROR !!\n",
       "u.wav,,,,,,,,!! file load ERROR !!,unreadable,,,,15.00\n",
       "{\"file\":\"u.wav\",\"error\":\"!! file load ERROR !!\",\"reason\":\"unreadable\","
       "\"candidate\":null,\"temperature_c\":15.00}\n"},
      {"a pass, the temperature assumed", FromMeasurement("p.wav", one_pass, Assumed(true)),
       "p.wav: 148.9 km/h (147.2–150.6) = 92.5 mph, closest 19.8 m at 4.02 s, f0 300.1 Hz "
       "[temperature assumed]\n",
       "p.wav,148.90,147.20,150.59,19.84,4.016,300.06,temperature assumed,,,,,,15.00\n",
       "{\"file\":\"p.wav\",\"speed_kmh\":148.90,\"speed_kmh_low\":147.20,\"speed_kmh_high\":150."
       "59,"
       "\"distance_m\":19.84,\"time_s\":4.016,\"f0_hz\":300.06,\"warnings\":[\"temperature "
       "assumed\"],\"temperature_c\":15.00}\n"},
      {"a pass, the temperature given", FromMeasurement("p.wav", one_pass, Assumed(false)),
       "p.wav: 148.9 km/h (147.2–150.6) = 92.5 mph, closest 19.8 m at 4.02 s, f0 300.1 Hz\n",
       "p.wav,148.90,147.20,150.59,19.84,4.016,300.06,,,,,,,15.00\n",
       "{\"file\":\"p.wav\",\"speed_kmh\":148.90,\"speed_kmh_low\":147.20,\"speed_kmh_high\":150."
       "59,"
       "\"distance_m\":19.84,\"time_s\":4.016,\"f0_hz\":300.06,\"warnings\":[],\"temperature_c\":"
       "15.00}\n"},
  };
  const std::string header = ReportHeader(ReportFormat::Csv);
  // Commas are counted rather than cells; a row with as many commas has as many cells.
  const size_t csv_columns = std::count(header.begin(), header.end(), ',');
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ReportLines(c.result, ReportFormat::Text), c.text);
    EXPECT_EQ(ReportLines(c.result, ReportFormat::Csv), c.csv);
    EXPECT_EQ(ReportLines(c.result, ReportFormat::Json), c.json);
    // Every row has as many cells as the header (a quoted comma is no cell's end).
    std::string row = c.csv;
    // Cuts out the quoted cells one pair of quotes at a time. The first row has 14 commas, one of
    // them inside its sentence; with that cell gone, 13 are left, which makes 14 cells. A doubled
    // quote inside a cell is not expected by this loop, and no row has one.
    for (size_t quote = row.find('"'); quote != std::string::npos; quote = row.find('"')) {
      const size_t end = row.find('"', quote + 1);
      // The + 1 takes the closing quote along, so that the next search does not start a new pair
      // with it.
      row.erase(quote, end - quote + 1);
    }
    EXPECT_EQ(static_cast<size_t>(std::count(row.begin(), row.end(), ',')), csv_columns);
  }
}

// Three sources compete for the reported temperature: the settings, the 15 °C that stands in for a
// value no one gave, and the pass's own. The pass's own wins when there is one.
TEST(MeasureReportTest, TheTemperatureIsTheOneReckonedWithEachPassItsOwn) {
  MeasureSettings given;  // 30 °C read at the field
  given.temperature_c = 30;
  MeasureSettings assumed = given;  // a start-up value no one set: the measurement assumes 15 °C
  assumed.temperature_assumed = true;
  const Measurement none = Refused(Refusal::NoFlyBy, std::nullopt);
  EXPECT_EQ(FromMeasurement("n.wav", none, given).temperature_c, 30);
  // The settings still hold 30 here. Printing it would name a temperature the measurement did not
  // use.
  EXPECT_EQ(FromMeasurement("n.wav", none, assumed).temperature_c, 15);
  Measurement hot;
  hot.passes = {APass()};
  // Differs from both 30 and 15, so the reports cannot show it by taking another source.
  hot.passes[0].temperature_c = 35.5;
  const std::string csv = ReportLines(FromMeasurement("h.wav", hot, given), ReportFormat::Csv);
  // The temperature is the last column, so the text from the last comma on is that cell with the
  // end of the line.
  EXPECT_EQ(csv.substr(csv.rfind(',')), ",35.50\n");
  const std::string json = ReportLines(FromMeasurement("h.wav", hot, given), ReportFormat::Json);
  // The closing brace in the search text makes sure that this is the last field and that no digits
  // follow.
  EXPECT_NE(json.find("\"temperature_c\":35.50}"), std::string::npos) << json;
}

TEST(MeasureReportTest, EveryRefusalHasItsOwnKey) {
  std::map<std::string, Refusal> keys;
  // Walks the enum by number, which relies on its values following one another from None to
  // OneWayGlide. A refusal added after OneWayGlide is not covered until this bound is moved.
  for (int r = static_cast<int>(Refusal::None); r <= static_cast<int>(Refusal::OneWayGlide); ++r) {
    const std::string key = RefusalKey(static_cast<Refusal>(r));
    // Small letters and underscores need no quoting in CSV and no escaping in JSON. all_of is true
    // for an empty text, so an empty key would get past this check.
    EXPECT_TRUE(std::all_of(key.begin(), key.end(), [](char ch) {
      return (ch >= 'a' && ch <= 'z') || ch == '_';
    })) << key;
    // emplace reports false when the key is already there, which is how two refusals sharing a key
    // are caught.
    EXPECT_TRUE(keys.emplace(key, static_cast<Refusal>(r)).second) << key << " twice";
  }
  // The loop would accept any new spelling that is still unique; these two lines hold the spelling
  // itself.
  EXPECT_EQ(RefusalKey(Refusal::WideScatter), "wide_scatter");
  EXPECT_EQ(RefusalKey(Refusal::OneWayGlide), "one_way_glide");
}

TEST(MeasureReportTest, TheStagesComeOneALineWithTheResult) {
  Measurement m = Refused(Refusal::OneSide, RejectedCandidate{2.0, 400.0, 350.0, Refusal::OneSide});
  // The stages are kept on the measurement even though it is refused, since a refusal is where
  // they help most.
  m.stages = {"search: 3 candidates, the best at 2.00 s", "tracks: 5 harmonics",
              "checks: only the approach holds the tones"};
  const FileMeasurement result = FromMeasurement("x.wav", m, {});
  EXPECT_EQ(StageLines(result),
            "search: 3 candidates, the best at 2.00 s\ntracks: 5 harmonics\n"
            "checks: only the approach holds the tones\n");
  EXPECT_EQ(result.reason, "one_side");
  // No stages must give no text at all, not an empty line.
  EXPECT_EQ(StageLines(FromMeasurement("x.wav", Refused(Refusal::NoFlyBy, std::nullopt), {})), "");
}

TEST(MeasureOptionsTest, TheOptionsSetTheMeasurement) {
  struct Case {
    std::vector<std::string> args;
    double celsius;
    bool assumed;
    double near_time_s, near_hz;
    bool explain;
  };
  // A near_time_s of -1 stands for no hint, because 0 is a time that may be given, as in 0:612.5.
  // A near_hz of 0 stands for a time without a frequency. Giving 15C sets the same value as the
  // default but must clear the assumed flag, so the flag cannot be worked out from the value.
  const Case cases[] = {
      {{"a.wav"}, 15, true, -1, 0, false},
      {{"--temp", "68F", "a.wav"}, 20, false, -1, 0, false},
      {{"--temp", "15C", "a.wav"}, 15, false, -1, 0, false},
      {{"--near", "6.5", "a.wav"}, 15, true, 6.5, 0, false},
      {{"--near", "0:612.5", "a.wav"}, 15, true, 0, 612.5, false},
      {{"--near", "12:1e3", "--explain", "a.wav"}, 15, true, 12, 1000, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args.front());
    MeasureOptions o;
    // If parsing stops here, the checks below would compare nothing but defaults, so the test ends
    // instead.
    ASSERT_TRUE(ParseMeasure(c.args, o));
    // A tolerance, because 68F goes through the conversion from Fahrenheit.
    EXPECT_NEAR(o.settings.temperature_c, c.celsius, 1e-9);
    EXPECT_EQ(o.settings.temperature_assumed, c.assumed);
    EXPECT_EQ(o.settings.near_time_s, c.near_time_s);
    EXPECT_EQ(o.settings.near_hz, c.near_hz);
    EXPECT_EQ(o.settings.explain, c.explain);
    // The options and their values must not be left among the files.
    EXPECT_EQ(o.files, std::vector<std::string>{"a.wav"});
  }
}

TEST(MeasureOptionsTest, AWrongHintOrExplanationIsAUsageErrorThatSaysWhy) {
  struct Case {
    std::vector<std::string> args;
    std::string message;
  };
  // Starts with the quote that closes the value, so each row supplies the text up to and including
  // the value itself.
  const std::string not_a_hint =
      "' is not TIME or TIME:HZ (TIME in seconds, 0 or more; HZ above 0)";
  // In the last row the hint is a good one and the missing recording is the error. With --explain,
  // two files are refused and their number is named.
  const Case cases[] = {
      {{"--near", "-1", "a.wav"}, "--near: '-1" + not_a_hint},
      {{"--near", "x", "a.wav"}, "--near: 'x" + not_a_hint},
      {{"--near", "3:", "a.wav"}, "--near: '3:" + not_a_hint},
      {{"--near", ":300", "a.wav"}, "--near: ':300" + not_a_hint},
      {{"--near", "3:0", "a.wav"}, "--near: '3:0" + not_a_hint},
      {{"--near", "3:-5", "a.wav"}, "--near: '3:-5" + not_a_hint},
      {{"--near", "3:300:1", "a.wav"}, "--near: '3:300:1" + not_a_hint},
      {{"--near", "inf:300", "a.wav"}, "--near: 'inf:300" + not_a_hint},
      {{"--near", "3 s", "a.wav"}, "--near: '3 s" + not_a_hint},
      {{"--explain", "a.wav", "b.wav"}, "--explain takes one recording, not 2"},
      {{"--near", "3"}, "no recording given"},
  };
  for (const Case& c : cases) {
    MeasureOptions o;
    try {
      ParseMeasure(c.args, o);
      // Reached when the line was accepted. Each row has at least two arguments, so args[1]
      // exists.
      ADD_FAILURE() << c.args[1] << ": taken";
    } catch (const UsageError& e) {
      // Compares the whole message, unlike the substring checks made on the running programs.
      EXPECT_EQ(e.what(), c.message);
    }
  }
}

// A white measuring spectrogram of 0 to 10 kHz in 10 Hz bins, 8 s in 40 ms frames.
Measurement Blank(Measurement m) {
  // `m` is the function's own copy; the passes, the refusal and the candidate it came with go back
  // unchanged beside the new spectrogram.
  MeasuringSpectrogram& g = m.spectrogram;
  // 200 frames of 0.04 s make the 8 s, and the first frame's time, 0.02 s, is its middle. The bins
  // lie at 0, 10, ... 9990 Hz, each reaching 5 Hz to either side, so the band runs from -5 to 9995
  // Hz.
  g.frames = 200;
  g.bins = 1000;
  g.first_time_s = 0.02;
  g.frame_step_s = 0.04;
  g.first_hz = 0;
  g.bin_step_hz = 10;
  g.level_db.assign(static_cast<size_t>(g.frames) * g.bins, 0.0f);
  return m;
}

TEST(MeasurePlotTest, ThePlotShowsTheBandOfThePassOrOfTheCandidate) {
  FlyByPass pass = APass();
  pass.harmonics = {1, 2};
  // Points at 1 s and 7 s set the stretch of time over which the curves count; the loop below
  // covers the same six seconds in steps of 1 ms.
  pass.points = {{1.0, 300.0, 1, true}, {7.0, 280.0, 2, true}};
  Measurement measured;
  measured.passes = {pass};
  // The curves' own extremes, from many more times than the band takes.
  double low = 1e9, high = 0;
  for (int k : pass.harmonics)
    for (int i = 0; i <= 6000; ++i) {
      const double hz = pass.HeardHz(k, 1.0 + i * 0.001);
      low = std::min(low, hz);
      high = std::max(high, hz);
    }
  struct Case {
    const char* name;
    Measurement measurement;
    // `within` is the tolerance. For the pass it is a hundredth of the curves' span, since the
    // expected extremes come from a finer sampling than the plot's own.
    double low_hz, high_hz, within;
  };
  // For the candidate, six harmonics reach from 498 to 6 × 612 = 3672 Hz; a tenth of that span of
  // 3174 is 317.4, so the band is 180.6 to 3989.4 Hz. Near the top the span is 18000 - 2500 =
  // 15500 and the tenth 1550: the low end is 950, while the high end of 19550 is cut to 9995. The
  // margin comes from the span before the cut.
  const Case cases[] = {
      {"a pass: its curves and a tenth more", Blank(measured), low - 0.1 * (high - low),
       high + 0.1 * (high - low), 0.01 * (high - low)},
      {"a candidate: its six harmonics and a tenth more",
       Blank(Refused(Refusal::OneSide, RejectedCandidate{4.0, 612, 498, Refusal::OneSide})),
       498 - 317.4, 6 * 612 + 317.4, 1e-6},
      {"a candidate near the top: up to the spectrogram's end",
       Blank(Refused(Refusal::Glide, RejectedCandidate{4.0, 3000, 2500, Refusal::Glide})),
       2500 - 1550, 9995, 1e-6},
      {"nothing found: the whole band", Blank(Refused(Refusal::NoFlyBy, std::nullopt)), -5, 9995,
       1e-9},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const FrequencyBand band = PlotBand(c.measurement);
    EXPECT_NEAR(band.low_hz, c.low_hz, c.within);
    EXPECT_NEAR(band.high_hz, c.high_hz, c.within);
  }
}

TEST(MeasurePlotTest, ARefusedCandidateShowsAsTheDashedStepOfItsHarmonics) {
  const BoxFont font;
  // Falling from 612 to 498 Hz at 4 s: six harmonics, each a mark before and after.
  const OffscreenBitmap refused = MeasurementPlot(
      Blank(Refused(Refusal::OneSide, RejectedCandidate{4.0, 612, 498, Refusal::OneSide})), font);
  // y is the outer loop, so each column's rows are stored from top to bottom: front() is the
  // highest pixel and back() the lowest.
  std::map<int, std::vector<int>> rows_of_column;
  std::map<int, int> per_row;
  for (int y = 0; y < refused.Height(); ++y)
    for (int x = 0; x < refused.Width(); ++x)
      if (refused.Pixel(x, y) == kPlotCandidateColour) {
        rows_of_column[x].push_back(y);
        ++per_row[y];
      }
  // An upright mark colours many rows of its column, while a level join adds few. Five rows are
  // enough to tell them apart.
  std::vector<int> marks;  // the columns of the marks, left to right
  for (const auto& [x, rows] : rows_of_column)
    if (rows.size() >= 5) marks.push_back(x);
  // Six harmonics, each with one mark before and one after. None share a column because their
  // frequencies differ; the closest are 4 × 612 = 2448 and 5 × 498 = 2490 Hz. The test must stop
  // here if it fails, since marks.front() and marks.back() are read below.
  ASSERT_EQ(marks.size(), 12u);
  // The joins at its time lie on one row; time runs upward, so the approach
  // (higher, to the right of the recede) lies below that row, the recede above.
  const int at_time =
      std::max_element(per_row.begin(), per_row.end(), [](const auto& a, const auto& b) {
        // Compares the number of coloured pixels, not the row, so the result is the row with the
        // most of them: the one the level joins share.
        return a.second < b.second;
      })->first;
  int before = 0, after = 0;
  for (int x : marks) {
    const std::vector<int>& rows = rows_of_column[x];
    // all_of gives a bool that counts as 0 or 1. The row of the joins itself belongs to both
    // sides, so a mark may touch it.
    before += std::all_of(rows.begin(), rows.end(), [&](int y) { return y >= at_time; });
    after += std::all_of(rows.begin(), rows.end(), [&](int y) { return y <= at_time; });
  }
  EXPECT_EQ(before, 6);
  EXPECT_EQ(after, 6);
  // The lowest mark is the fundamental after the pass, the highest the sixth harmonic before it.
  EXPECT_LE(rows_of_column[marks.front()].back(), at_time);
  // The rightmost mark is the sixth harmonic at 3672 Hz, heard before the pass, so even its top
  // pixel may not lie above the row of the joins.
  EXPECT_GE(rows_of_column[marks.back()].front(), at_time);
  // Without a candidate, no such mark.
  const OffscreenBitmap none =
      MeasurementPlot(Blank(Refused(Refusal::NoFlyBy, std::nullopt)), font);
  // Counts the candidate's colour over the whole picture, so the axes and the labels may not use
  // it either.
  int magenta = 0;
  for (int y = 0; y < none.Height(); ++y)
    for (int x = 0; x < none.Width(); ++x) magenta += none.Pixel(x, y) == kPlotCandidateColour;
  EXPECT_EQ(magenta, 0);
}

}  // namespace
}  // namespace sonavel::cli
