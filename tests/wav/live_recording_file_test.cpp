/*
 * Follows a recording on disk while it is still being written. The tests append frames through
 * LiveRecordingFile and, between the calls, read the file again by its path, so they see what
 * another program would find at that moment. Counted checks the header's two sizes against each
 * other and returns the samples they cover; Ramp and Start supply fixed samples and a fixed clock
 * time.
 */
#include "wav/live_recording_file.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "support/temp_dir.h"

namespace sonavel {
namespace {

namespace fs = std::filesystem;

// Opens the file anew on each call, so samples the writer still holds in its own buffer do not
// show up here.
std::string Bytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Goes from the highest byte down: 2C 01 00 00 gives 0x012C = 300. The uint8_t cast keeps a char
// above 0x7F from being sign-extended into the upper bits.
uint32_t Le32(const std::string& b, size_t at) {
  uint32_t v = 0;
  for (int i = 3; i >= 0; --i) v = v << 8 | uint8_t(b[at + static_cast<size_t>(i)]);
  return v;
}

// The header's data size and the samples it counts, as the file stands.
std::pair<uint32_t, std::vector<int16_t>> Counted(const std::string& path) {
  const std::string b = Bytes(path);
  EXPECT_GE(b.size(), 44u);
  // The RIFF size counts what follows its own field: the other 36 header bytes and the data.
  EXPECT_EQ(Le32(b, 4), Le32(b, 40) + 36);
  std::vector<int16_t> samples(Le32(b, 40) / 2);
  // At most, not equal: samples may already lie in the file behind those the header counts.
  EXPECT_LE(44 + samples.size() * 2, b.size());
  if (!samples.empty()) std::memcpy(samples.data(), b.data() + 44, samples.size() * 2);
  return {Le32(b, 40), samples};
}

// Falls by 7 per value, so a lost or repeated sample shows. The longest ramp here, 5000 values
// from 30000, ends at -4993 and stays within 16 bits.
std::vector<int16_t> Ramp(int count, int from) {
  std::vector<int16_t> v(static_cast<size_t>(count));
  for (int i = 0; i < count; ++i) v[static_cast<size_t>(i)] = static_cast<int16_t>(from - i * 7);
  return v;
}

// A fixed time: 2026-12-18 14:35:02 where the test runs.
std::time_t Start() {
  std::tm t{};
  t.tm_year = 126;
  t.tm_mon = 11;
  t.tm_mday = 18;
  t.tm_hour = 14;
  t.tm_min = 35;
  t.tm_sec = 2;
  // A negative value lets mktime find out whether summer time applies, so the local hour stays 14.
  t.tm_isdst = -1;
  return std::mktime(&t);
}

TEST(LiveRecordingFileTest, NamesCarryTheLocalTimeAndANumberWhenTaken) {
  EXPECT_EQ(LiveRecordingFile::FileName(Start(), 1), "sonavel-2026-12-18-143502.wav");
  EXPECT_EQ(LiveRecordingFile::FileName(Start(), 3), "sonavel-2026-12-18-143502-3.wav");
  test::TempDir dir("live-recording");
  std::ofstream(dir.PathOf("sonavel-2026-12-18-143502.wav")) << "someone else's";
  std::string error;
  // The first name is taken by the text file above, so numbering goes on at 2, and the third call
  // finds 2 taken as well.
  auto second = LiveRecordingFile::Create(dir.Path().string(), 8000, 1, Start(), error);
  auto third = LiveRecordingFile::Create(dir.Path().string(), 8000, 1, Start(), error);
  ASSERT_TRUE(second && third) << error;
  EXPECT_EQ(fs::path(second->Path()).filename(), "sonavel-2026-12-18-143502-2.wav");
  EXPECT_EQ(fs::path(third->Path()).filename(), "sonavel-2026-12-18-143502-3.wav");
  EXPECT_EQ(Bytes(dir.PathOf("sonavel-2026-12-18-143502.wav")), "someone else's");
}

TEST(LiveRecordingFileTest, AFolderThatCannotBeWrittenIsTold) {
  std::string error;
  EXPECT_EQ(LiveRecordingFile::Create("/nonexistent-folder", 8000, 1, Start(), error), nullptr);
  EXPECT_NE(error.find("No such file or directory"), std::string::npos) << error;
}

// The header counts the samples of every whole second at once, the rest at
// the next flush or the close, so the file is a recording at every moment.
TEST(LiveRecordingFileTest, TheHeaderCountsEverySecondAsItIsFlushedAndAllAtTheClose) {
  test::TempDir dir("live-recording");
  const int rate = 1000, channels = 2;
  std::string error;
  auto file = LiveRecordingFile::Create(dir.Path().string(), rate, channels, Start(), error);
  ASSERT_TRUE(file) << error;
  const std::string path = file->Path();
  EXPECT_EQ(Counted(path).first, 0u);  // a complete, empty recording from the start

  const std::vector<int16_t> all = Ramp(2500 * channels, 30000);
  ASSERT_TRUE(file->Append(all.data(), 600));
  EXPECT_EQ(Counted(path).first, 0u);  // under a second: not flushed yet
  // Append counts frames but the pointer moves by samples, hence the factor. 600 + 600 frames pass
  // the second of 1000, and the header then counts all 1200, not just 1000.
  ASSERT_TRUE(file->Append(all.data() + 600 * channels, 600));
  const auto [first_size, first_samples] = Counted(path);
  EXPECT_EQ(first_size, 1200u * channels * 2);
  EXPECT_EQ(first_samples, std::vector<int16_t>(all.begin(), all.begin() + 1200 * channels));
  ASSERT_TRUE(file->Append(all.data() + 1200 * channels, 1300));
  EXPECT_EQ(Counted(path).first, 2500u * channels * 2);  // another second came
  EXPECT_EQ(file->Frames(), 2500);

  const std::vector<int16_t> tail = Ramp(10 * channels, -5);
  // Ten frames are far less than a second, so it takes the close to bring them into the header.
  ASSERT_TRUE(file->Append(tail.data(), 10));
  ASSERT_TRUE(file->Close());
  std::vector<int16_t> expected = all;
  expected.insert(expected.end(), tail.begin(), tail.end());
  const auto [size, samples] = Counted(path);
  EXPECT_EQ(samples, expected);
  EXPECT_EQ(fs::file_size(path), 44 + size);
  const std::string b = Bytes(path);
  EXPECT_EQ(b.substr(0, 4), "RIFF");
  EXPECT_EQ(b.substr(8, 8), "WAVEfmt ");
  EXPECT_EQ(Le32(b, 24), uint32_t(rate));
  EXPECT_EQ(Le32(b, 28), uint32_t(rate * channels * 2));
  EXPECT_EQ(uint8_t(b[22]), channels);
  EXPECT_EQ(uint8_t(b[32]), channels * 2);
  EXPECT_EQ(uint8_t(b[34]), 16);
}

}  // namespace
}  // namespace sonavel
