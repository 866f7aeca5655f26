// The window's saved results: the passes of the session as CSV or JSON, field
// for field what `sonavel-cli measure` writes for the same recording and
// temperature, in both editions.
#include <gtest/gtest.h>

#include "app/window/results_file.h"
#include "app/window/sonavel_window.h"
#include "support/program_run.h"
#include "support/started_window.h"
#include "tools/flyby_simulator.h"

namespace sonavel {
namespace {

class WindowResultsTest : public test::StartedWindowTest {
 protected:
  WindowResultsTest() : StartedWindowTest("sonavel-window-results") {}
  // Measures the recording shown, until the worker has ended.
  void Measure() {
    Press(w().MeasureButton);
    WaitForMeasurement();
  }
  // Saves the results under `name`, as if chosen in the save dialog.
  std::string Save(const std::string& name) {
    const std::string path = dir_.PathOf(name);
    platform_.save_answers.push_back(path);
    Press(w().SaveResultsButton);
    return test::ReadBytes(path);
  }
  test::ProgramRun Cli(const std::string& args) {
    return test::RunProgram(std::string(SONAVEL_CLI) + " " + args, dir_.Path());
  }
};

TEST_F(WindowResultsTest, TheSavedPassesAreTheCommandLinesFieldsInBothFormats) {
  // A fly-by at 150 km/h, closest 20 m at 4 s, 300 Hz blade tone; 20 °C given.
  const std::string path = dir_.Write("pass.wav", flyby::FlybyWav({}));
  struct Case {
    const Edition* edition;
    int temperature;  // the spin edit's value for 20 °C; 0: left as at start, assumed
    std::string cli_temperature, celsius;
  };
  const Case cases[] = {
      {&kEnglishEdition, 68, " --temp 68F", "20.00"},
      {&kGermanEdition, 20, " --temp 20C", "20.00"},
      // Both reckon with the temperature assumed for any flying day, and say so.
      {&kEnglishEdition, 0, "", "15.00"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.edition->Name + c.cli_temperature);
    Start(*c.edition, path);
    EXPECT_FALSE(w().SaveResultsButton.Enabled());  // nothing measured yet
    if (c.temperature != 0) window_->Guarded([&] { w().SpinEdit1.SetValue(c.temperature); });
    Measure();
    ASSERT_EQ(window_->SessionResults().size(), 1u) << w().lblMeasured.Caption();
    ASSERT_TRUE(w().SaveResultsButton.Enabled());
    for (const char* format : {"csv", "json"}) {
      SCOPED_TRACE(format);
      const std::string saved = Save(std::string("results.") + format);
      const test::ProgramRun cli =
          Cli(std::string("measure --format ") + format + c.cli_temperature + " " + path);
      ASSERT_EQ(cli.status, 0) << cli.err;
      EXPECT_EQ(saved, cli.out);
      const std::string temperature = std::string(format) == "csv"
                                          ? "," + c.celsius + "\n"
                                          : "\"temperature_c\":" + c.celsius + "}";
      EXPECT_NE(saved.find(temperature), std::string::npos) << saved;
      EXPECT_EQ(saved.find("temperature assumed") != std::string::npos, c.temperature == 0);
    }
    EXPECT_TRUE(platform_.errors.empty());
    EXPECT_EQ(platform_.save_dialogs.back(),
              c.edition->Results.SaveResultsTitle + "|*.csv *.json|sonavel-results.csv");
  }
}

TEST_F(WindowResultsTest, EveryMeasurementOfTheSessionIsKeptInTheOrderMade) {
  flyby::FlybyOptions slow;  // 90 km/h, 35 m, 10 s, closest at 3 s
  slow.speed_kmh = 90;
  slow.distance_m = 35;
  slow.rpm = 7000;
  slow.seconds = 10;
  slow.pass_time_s = 3;
  slow.seed = 4;
  const std::string first = dir_.Write("first.wav", flyby::FlybyWav({}));
  const std::string second = dir_.Write("second.wav", flyby::FlybyWav(slow));
  Start(kEnglishEdition, first);
  Measure();
  platform_.dialog_answers.push_back(second);
  window_->Guarded([&] { w().ToolButton1.Click(); });
  Measure();
  ASSERT_EQ(window_->SessionResults().size(), 2u);
  const std::string csv = Save("both.CSV");
  const std::vector<std::string> want = {first, second};
  size_t at = csv.find('\n');  // after the header
  for (const std::string& file : want) {
    ASSERT_NE(at, std::string::npos);
    EXPECT_EQ(csv.compare(at + 1, file.size() + 1, file + ","), 0) << csv;
    at = csv.find('\n', at + 1);
  }
  EXPECT_EQ(ResultsFormatOf("x.JSON"), ReportFormat::Json);
  EXPECT_EQ(ResultsFormatOf("x.csv"), ReportFormat::Csv);
  EXPECT_EQ(ResultsFormatOf("no-extension"), ReportFormat::Csv);
}

TEST_F(WindowResultsTest, AFileThatCannotBeWrittenIsNamedInTheErrorBox) {
  const std::string path = dir_.Write("pass.wav", flyby::FlybyWav({}));
  Start(kGermanEdition, path);
  Measure();
  const std::string folder = dir_.PathOf("no-such-folder/results.csv");
  platform_.save_answers.push_back(folder);
  window_->Guarded([&] { w().SaveResultsButton.Click(); });
  EXPECT_EQ(platform_.errors,
            (std::vector<std::string>{"Sonavel|Die Ergebnisse lassen sich nicht nach \"" + folder +
                                      "\" schreiben."}));
}

}  // namespace
}  // namespace sonavel
