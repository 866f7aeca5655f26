// Recordings whose streams are not one even run of sound, made in the test with
// the ffmpeg program: each loads with every sound at its own time and rate,
// and the load tells what it left out or put in.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <vector>

#include "controls/errors.h"
#include "controls/number_format.h"
#include "decode/ffmpeg_decoder.h"
#include "decode/kept_recording_limit.h"
#include "support/ffmpeg_file.h"
#include "support/temp_dir.h"
#include "wav/open_recording.h"

namespace sonavel {
namespace {

struct Loaded {
  std::unique_ptr<AnalysisState> state = NewAnalysisState();
  LoadResult result;
  std::string error;
};

Loaded Open(const std::string& path, const Edition& edition = kEnglishEdition) {
  Loaded loaded;
  loaded.state->FileName = path;
  FfmpegDecoder decoder;
  LoadObserver quiet;
  try {
    loaded.result = OpenRecording(*loaded.state, edition, quiet, &decoder);
  } catch (const SonavelError& e) {
    loaded.error = e.what();
  }
  return loaded;
}

// The left channel between two times: its mean square and the frequency of
// its tone, from the rate at which it crosses zero.
struct Stretch {
  double power = 0;
  double hz = 0;
};

Stretch Measure(const RecordingSamples& recording, double from, double to) {
  const int64_t first = static_cast<int64_t>(from * recording.SampleRate());
  const int64_t count = static_cast<int64_t>((to - from) * recording.SampleRate());
  std::vector<float> x(static_cast<size_t>(count));
  recording.Read(0, first, count, x.data());
  Stretch s;
  int crossings = 0;
  for (size_t i = 0; i < x.size(); ++i) {
    s.power += double(x[i]) * x[i] / x.size();
    if (i > 0 && (x[i - 1] < 0) != (x[i] < 0)) ++crossings;
  }
  s.hz = crossings / 2.0 / (to - from);
  return s;
}

class DecoderFaultTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { dir_ = new test::TempDir("sonavel-decoder-faults"); }
  static void TearDownTestSuite() { delete dir_; }

  // Runs the ffmpeg program with `arguments` and the output `name`; its path.
  static std::string Ffmpeg(const std::string& arguments, const std::string& name) {
    return test::FfmpegFile(arguments, dir_->PathOf(name));
  }

  static std::vector<uint8_t> Bytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), {});
  }

  static inline test::TempDir* dir_ = nullptr;
};

// A tone of 1 kHz at `rate` for `seconds`, as the ffmpeg program's input.
std::string Tone(int rate, double seconds) {
  return "-f lavfi -i sine=frequency=1000:sample_rate=" + std::to_string(rate) +
         ":duration=" + std::to_string(seconds);
}

struct Part {
  double from, to;  // seconds of the loaded recording
  bool tone;        // the 1 kHz tone, or silence
};

struct FaultCase {
  const char* name;
  int rate;                 // of the loaded recording
  double seconds;           // its length
  double slack;             // seconds a codec may add at the start and end
  std::vector<Part> parts;  // what lies where
  std::vector<std::string> notes;
};

TEST_F(DecoderFaultTest, EverySoundStaysAtItsTimeAndRateAndTheLoadSaysWhatItChanged) {
  // A VBR MP3 without the header that states its length: the library can only
  // estimate it from the first frames' bit rate (a loud start makes it short).
  Ffmpeg(Tone(44100, 20) +
             " -f lavfi -i anoisesrc=a=0.002:d=20:r=44100 -filter_complex "
             "amix=inputs=2:normalize=0 -c:a libmp3lame -q:a 4 -write_xing 0",
         "vbr.mp3");
  // Two MP3 files of 44.1 and 22.05 kHz, one after the other in one file.
  std::vector<uint8_t> joined = Bytes(Ffmpeg(Tone(44100, 8) + " -c:a libmp3lame", "44k.mp3"));
  const std::vector<uint8_t> second = Bytes(Ffmpeg(Tone(22050, 8) + " -c:a libmp3lame", "22k.mp3"));
  joined.insert(joined.end(), second.begin(), second.end());
  dir_->Write("joined.mp3", joined);
  // FLAC in Matroska whose blocks 20 to 22 (of 96 ms each, from 1.92 s) are damaged.
  Ffmpeg(Tone(48000, 6) + " -c:a flac -bsf:a noise=amount='if(between(n\\,20\\,22)\\,2\\,0)'",
         "damaged.mkv");
  // Opus in WebM whose time stamps jump by 10 minutes after 3 s.
  Ffmpeg(Tone(48000, 6) + " -af \"asetpts='if(gte(T,3),PTS+600/TB,PTS)'\" -c:a libopus",
         "gap.webm");

  const FaultCase cases[] = {
      {"vbr.mp3", 44100, 20, 0.06, {{0.1, 19.9, true}}, {}},
      {"joined.mp3",
       44100,
       16,
       0.15,
       {{0.1, 7.9, true}, {8.2, 15.8, true}},
       {"the sample rate or the channels change at 8.",
        "(to 22050 Hz, 1 ch.); converted to the start's 44100 Hz"}},
      {"damaged.mkv",
       48000,
       6,
       0,
       {{0.1, 1.9, true}, {1.93, 2.2, false}, {2.22, 5.9, true}},
       {"damaged blocks left out: 3 (0.288 s of sound)"}},
      {"gap.webm",
       48000,
       606,
       0.03,
       {{0.1, 2.9, true}, {3.1, 602.9, false}, {603.1, 605.9, true}},
       {"jumps in the time stamps filled with silence: 1 (600.0", "the first at 3.0"}},
  };
  for (const FaultCase& c : cases) {
    SCOPED_TRACE(c.name);
    Loaded got = Open(dir_->PathOf(c.name));
    ASSERT_EQ(got.error, "");
    const RecordingSamples& recording = got.state->Recording;
    EXPECT_EQ(recording.SampleRate(), c.rate);
    EXPECT_GE(recording.Seconds(), c.seconds - 1e-9);
    EXPECT_LE(recording.Seconds(), c.seconds + c.slack);
    for (const Part& part : c.parts) {
      const Stretch s = Measure(recording, part.from, part.to);
      if (part.tone) {
        EXPECT_NEAR(s.hz, 1000, 5) << part.from << " to " << part.to << " s";
      } else {
        EXPECT_LT(s.power, 1e-8) << part.from << " to " << part.to << " s";
      }
    }
    std::string notes;
    for (const std::string& note : got.result.notes) notes += note + "\n";
    if (c.notes.empty()) {
      EXPECT_EQ(notes, "");
    }
    for (const std::string& part : c.notes) EXPECT_NE(notes.find(part), std::string::npos) << notes;
  }
}

TEST_F(DecoderFaultTest, TheSoundAfterADamagedBlockIsTheUndamagedFilesOwn) {
  // Lossless blocks: every sample after the damage is where the clean file has it.
  const std::string clean = Ffmpeg(Tone(48000, 6) + " -c:a flac", "clean.mkv");
  const std::string damaged =
      Ffmpeg(Tone(48000, 6) + " -c:a flac -bsf:a noise=amount='if(between(n\\,20\\,22)\\,2\\,0)'",
             "damaged2.mkv");
  Loaded want = Open(clean);
  Loaded got = Open(damaged);
  ASSERT_EQ(want.error, "");
  ASSERT_EQ(got.error, "");
  ASSERT_EQ(got.state->Recording.Frames(), want.state->Recording.Frames());
  const int64_t after = 23 * 4608;  // the first undamaged block after the damage
  const int64_t count = want.state->Recording.Frames() - after;
  std::vector<float> a(count), b(count);
  want.state->Recording.Read(0, after, count, a.data());
  got.state->Recording.Read(0, after, count, b.data());
  EXPECT_EQ(a, b);
}

TEST_F(DecoderFaultTest, TheNotesAreInTheEditionsLanguage) {
  Ffmpeg(Tone(48000, 6) + " -c:a flac -bsf:a noise=amount='if(between(n\\,20\\,22)\\,2\\,0)'",
         "damaged3.mkv");
  Loaded got = Open(dir_->PathOf("damaged3.mkv"), kGermanEdition);
  ASSERT_EQ(got.error, "");
  EXPECT_EQ(got.result.notes,
            std::vector<std::string>{"beschädigte Blöcke ausgelassen: 3 (0.288 s Ton)"});
}

// Sets the `bits` low bits of the big-endian field of `bytes` bytes at `at` to `value`.
void PatchBigEndian(std::vector<uint8_t>& file, size_t at, int bytes, int bits, uint64_t value) {
  uint64_t field = 0;
  for (int i = 0; i < bytes; ++i) field = field << 8 | file.at(at + i);
  const uint64_t mask = bits == 64 ? ~uint64_t{0} : (uint64_t{1} << bits) - 1;
  field = (field & ~mask) | (value & mask);
  for (int i = bytes - 1; i >= 0; --i, field >>= 8) file.at(at + i) = static_cast<uint8_t>(field);
}

void PatchLittleEndian32(std::vector<uint8_t>& file, size_t at, uint32_t value) {
  for (int i = 0; i < 4; ++i) file.at(at + i) = static_cast<uint8_t>(value >> (8 * i));
}

size_t Find(const std::vector<uint8_t>& file, const std::string& id) {
  const auto at = std::search(file.begin(), file.end(), id.begin(), id.end());
  EXPECT_NE(at, file.end()) << id;
  return static_cast<size_t>(at - file.begin());
}

TEST_F(DecoderFaultTest, ALengthTheContainerStatesBeyondTheMemoryLimitIsRefusedBeforeDecoding) {
  // Each file holds one second of stereo sound at 48 kHz, but its header
  // states 7 hours: more than the 4 GB a recording may take, or half of a
  // smaller machine's memory. Decoded, it would load as the second it is.
  constexpr uint64_t kSevenHours = 7ull * 3600 * 48000;
  const std::string second = Tone(48000, 1) + " -ac 2";
  // FLAC: STREAMINFO's 36-bit total of samples, in the 8 bytes from byte 18.
  std::vector<uint8_t> flac = Bytes(Ffmpeg(second + " -c:a flac", "second.flac"));
  PatchBigEndian(flac, 18, 8, 36, kSevenHours);
  dir_->Write("seven_hours.flac", flac);
  // IMA ADPCM WAV (decoded, not read by the WAV reader): the frames its fact
  // chunk counts. (A data size beyond the file's end the library takes for no
  // statement.)
  std::vector<uint8_t> adpcm = Bytes(Ffmpeg(second + " -c:a adpcm_ima_wav", "second_adpcm.wav"));
  PatchLittleEndian32(adpcm, Find(adpcm, "fact") + 8, static_cast<uint32_t>(kSevenHours));
  dir_->Write("seven_hours_adpcm.wav", adpcm);
  // AIFF: the frames its COMM chunk counts.
  std::vector<uint8_t> aiff = Bytes(Ffmpeg(second + " -c:a pcm_s16be", "second.aiff"));
  PatchBigEndian(aiff, Find(aiff, "COMM") + 10, 4, 32, kSevenHours);
  dir_->Write("seven_hours.aiff", aiff);

  // What fits of 48 kHz stereo at 16 bits, 4 bytes a frame.
  const uint64_t limit = KeptRecordingLimit();
  const auto fits = static_cast<long long>(double(limit) / 4 / 48000);
  char fit[32];
  std::snprintf(fit, sizeof fit, "%lld h %02lld min", fits / 3600, fits / 60 % 60);
  const std::string memory = FormatFixed(double(limit) / double(uint64_t{1} << 30), 1) + " GB";
  const std::string english = "recording too long to keep in memory: 7 h 00 min; at most " +
                              std::string(fit) + " of it fit in the " + memory +
                              " a recording may take";
  struct Case {
    const char* name;
    const Edition& edition;
    std::string message;
  };
  const Case cases[] = {
      {"seven_hours.flac", kEnglishEdition, english},
      {"seven_hours.flac", kGermanEdition,
       "Aufnahme zu lang für den Speicher: 7 h 00 min; höchstens " + std::string(fit) +
           " davon passen in die " + memory + ", die eine Aufnahme belegen darf"},
      {"seven_hours_adpcm.wav", kEnglishEdition, english},
      {"seven_hours.aiff", kEnglishEdition, english},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Loaded got = Open(dir_->PathOf(c.name), c.edition);
    EXPECT_EQ(got.error, c.message);
    // Refused before the first block was decoded: nothing kept, nothing taken.
    EXPECT_EQ(got.state->Recording.Frames(), 0);
    EXPECT_EQ(got.state->Recording.MemoryBytes(), 0u);
  }
  // The same second, stating its true length, loads.
  const Loaded whole = Open(dir_->PathOf("second.flac"));
  EXPECT_EQ(whole.error, "");
  EXPECT_EQ(whole.state->Recording.Frames(), 48000);
}

}  // namespace
}  // namespace sonavel
