// The rows of a listening run as listen prints them, and the table of them
// kept beside the recording: whole and readable after every row.
#include "app/live_pass_table.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>

#include "support/program_run.h"
#include "support/table_text.h"
#include "support/temp_dir.h"

namespace sonavel {
namespace {

namespace fs = std::filesystem;

// 14:35:00 local time on a day of the trials.
std::time_t Started() {
  std::tm local{};
  local.tm_year = 2026 - 1900;
  local.tm_mon = 5;
  local.tm_mday = 14;
  local.tm_hour = 14;
  local.tm_min = 35;
  local.tm_isdst = -1;
  return std::mktime(&local);
}

// A pass at 148.9 km/h closest 8.7 s into the stream.
LivePass APass() {
  LivePass live;
  live.time_s = 8.7;
  live.pass.speed_ms = {41.36, 40.89, 41.83};
  live.pass.distance_m = {19.84, 18.0, 21.0};
  live.pass.time_s = {8.7, 8.68, 8.72};
  live.pass.f0_hz = {300.06, 299.0, 301.0};
  live.pass.sound_speed_ms = 340.3;
  return live;
}

// A candidate at 61.24 s whose tones scattered, named with a comma in its reason.
LiveRefusal ARefusal() {
  return {RejectedCandidate{61.24, 612.4, 498.0, Refusal::WideScatter}, 64.0};
}

MeasureSettings Given() {
  MeasureSettings settings;
  settings.temperature_c = 18;
  settings.temperature_assumed = false;
  return settings;
}

TEST(LivePassTableTest, ARowIsMeasuresLineWithTheTimeOfDayOfItsClosestApproachFirst) {
  const std::time_t started = Started();
  struct Case {
    const char* name;
    LiveRow row;
    const char* time_of_day;  // the second it falls in, not the nearest
    double stream_s;
  };
  const Case cases[] = {
      {"a pass", PassRow(APass(), "trial.wav", Given(), started), "14:35:08", 8.7},
      {"a refused candidate", RefusalRow(ARefusal(), "trial.wav", Given(), started), "14:36:01",
       61.24},
  };
  const auto header = test::CsvRows(LiveRowHeader(ReportFormat::Csv));
  ASSERT_TRUE(header && header->size() == 1u);
  EXPECT_EQ(header->front().front(), "time_of_day");
  EXPECT_EQ(LiveRowHeader(ReportFormat::Json), "");
  EXPECT_EQ(LiveRowHeader(ReportFormat::Text), "");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.row.time_of_day, c.time_of_day);
    EXPECT_EQ(c.row.stream_s, c.stream_s);
    EXPECT_EQ(c.row.result.file, "trial.wav");
    EXPECT_EQ(c.row.result.temperature_c, 18);

    EXPECT_EQ(LiveRowLines(c.row, ReportFormat::Text),
              std::string(c.time_of_day) + " " + ReportLines(c.row.result, ReportFormat::Text));

    const auto csv = test::CsvRows(LiveRowLines(c.row, ReportFormat::Csv));
    const auto measured = test::CsvRows(ReportLines(c.row.result, ReportFormat::Csv));
    ASSERT_TRUE(csv && measured && csv->size() == 1u && measured->size() == 1u);
    std::vector<std::string> expected = {c.time_of_day};
    expected.insert(expected.end(), measured->front().begin(), measured->front().end());
    EXPECT_EQ(csv->front(), expected);
    EXPECT_EQ(csv->front().size(), header->front().size());

    const std::string json = LiveRowLines(c.row, ReportFormat::Json);
    ASSERT_EQ(json.back(), '\n');
    const auto members = test::JsonObject(json);
    const auto measured_members = test::JsonObject(ReportLines(c.row.result, ReportFormat::Json));
    ASSERT_TRUE(members && measured_members) << json;
    test::JsonMembers want = {{"time_of_day", c.time_of_day}};
    want.insert(want.end(), measured_members->begin(), measured_members->end());
    EXPECT_EQ(*members, want);
  }
}

class LivePassTableFilesTest : public ::testing::Test {
 protected:
  // What both files hold now, read as a program would read them at this
  // moment: the CSV rows by name and the JSON lines' members.
  struct Table {
    std::vector<std::map<std::string, std::string>> csv;
    std::vector<test::JsonMembers> json;
  };
  static Table Read(const LivePassTable& table) {
    Table read;
    const auto csv = test::CsvRows(test::ReadBytes(table.CsvPath()));
    EXPECT_TRUE(csv && !csv->empty()) << "no CSV table with its header";
    if (!csv || csv->empty()) return read;
    EXPECT_EQ(csv->front(), test::CsvRows(LiveRowHeader(ReportFormat::Csv))->front());
    for (size_t i = 1; i < csv->size(); ++i) {
      EXPECT_EQ((*csv)[i].size(), csv->front().size()) << "row " << i;
      read.csv.push_back(test::CsvRecord(csv->front(), (*csv)[i]));
    }
    const auto lines = test::WholeLines(test::ReadBytes(table.JsonPath()));
    EXPECT_TRUE(lines) << "the JSON lines end mid-line";
    for (const std::string& line : lines.value_or(std::vector<std::string>{})) {
      const auto members = test::JsonObject(line);
      EXPECT_TRUE(members) << "not a JSON object: " << line;
      if (members) read.json.push_back(*members);
    }
    return read;
  }

  // Both files hold exactly the table's rows, each the same in both.
  static void ExpectWhole(const LivePassTable& table) {
    const Table read = Read(table);
    ASSERT_EQ(read.csv.size(), table.Rows().size());
    ASSERT_EQ(read.json.size(), table.Rows().size());
    for (size_t i = 0; i < read.json.size(); ++i) {
      SCOPED_TRACE("row " + std::to_string(i));
      const LiveRow& row = table.Rows()[i];
      ASSERT_FALSE(read.json[i].empty());
      EXPECT_EQ(read.json[i].front(), std::make_pair(std::string("time_of_day"), row.time_of_day));
      EXPECT_EQ(read.csv[i].at("time_of_day"), row.time_of_day);
      EXPECT_EQ(read.csv[i].at("reason"), row.result.reason);
      // Each value in both is the same text: the numbers to the digit.
      EXPECT_EQ(test::DifferingFields(read.json[i], read.csv[i]), std::vector<std::string>{});
    }
  }

  test::TempDir dir_{"sonavel-live-table"};
  std::string folder_ = dir_.PathOf("trial");
  std::string recording_ = folder_ + "/sonavel-2026-06-14-143500.wav";
};

TEST_F(LivePassTableFilesTest, BothFilesHoldEveryRowWholeAfterEachAdd) {
  fs::create_directory(folder_);
  LivePassTable table(recording_);
  EXPECT_EQ(table.CsvPath(), folder_ + "/sonavel-2026-06-14-143500.csv");
  EXPECT_EQ(table.JsonPath(), folder_ + "/sonavel-2026-06-14-143500.json");
  EXPECT_EQ(table.Error(), "");
  // At the start: the header, and no line.
  EXPECT_EQ(test::ReadBytes(table.CsvPath()), LiveRowHeader(ReportFormat::Csv));
  EXPECT_TRUE(fs::exists(table.JsonPath()));
  EXPECT_EQ(fs::file_size(table.JsonPath()), 0u);

  const std::time_t started = Started();
  LivePass second = APass();
  second.time_s = 95.2;
  second.pass.speed_ms.value = 50.0;
  for (const LiveRow& row : {PassRow(APass(), recording_, Given(), started),
                             RefusalRow(ARefusal(), recording_, Given(), started),
                             PassRow(second, recording_, Given(), started)}) {
    SCOPED_TRACE(row.time_of_day);
    EXPECT_TRUE(table.Add(row)) << table.Error();
    ExpectWhole(table);
  }
  EXPECT_EQ(table.Rows()[2].time_of_day, "14:36:35");
  // Only the recording's two tables are left: no temporary file.
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder_))
    names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"sonavel-2026-06-14-143500.csv",
                                             "sonavel-2026-06-14-143500.json"}));
}

// A folder that goes away (a card pulled) fails the writes, not the rows: the
// next write that succeeds holds them all.
TEST_F(LivePassTableFilesTest, AFolderThatCannotBeWrittenFailsTheAddButKeepsTheRow) {
  LivePassTable missing(recording_);
  EXPECT_NE(missing.Error().find(folder_ + "/sonavel-2026-06-14-143500.csv"), std::string::npos)
      << missing.Error();

  fs::create_directory(folder_);
  LivePassTable table(recording_);
  const std::time_t started = Started();
  ASSERT_TRUE(table.Add(PassRow(APass(), recording_, Given(), started))) << table.Error();
  fs::remove_all(folder_);
  EXPECT_FALSE(table.Add(RefusalRow(ARefusal(), recording_, Given(), started)));
  EXPECT_NE(table.Error().find("sonavel-2026-06-14-143500.csv"), std::string::npos)
      << table.Error();
  EXPECT_EQ(table.Rows().size(), 2u);

  fs::create_directory(folder_);
  EXPECT_TRUE(table.Add(PassRow(APass(), recording_, Given(), started))) << table.Error();
  EXPECT_EQ(table.Error(), "");
  EXPECT_EQ(table.Rows().size(), 3u);
  ExpectWhole(table);
}

TEST_F(LivePassTableFilesTest, WithoutARecordingTheRowsAreKeptInMemoryOnly) {
  LivePassTable table("");
  EXPECT_TRUE(table.Add(PassRow(APass(), "default", Given(), Started())));
  EXPECT_EQ(table.Error(), "");
  EXPECT_EQ(table.Rows().size(), 1u);
  EXPECT_EQ(table.CsvPath(), "");
  EXPECT_EQ(table.JsonPath(), "");
}

}  // namespace
}  // namespace sonavel
