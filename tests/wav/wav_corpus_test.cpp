// The reader against WAV files made by other programs (sox, espeak-ng; see
// tests/corpus/make_corpus.sh) and against broken ones made here. Every file
// either loads with the samples its layout defines, which libsndfile decodes
// independently, or ends with a clear message.
#include <gtest/gtest.h>
#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>

#include "app/window/window_load.h"
#include "controls/errors.h"
#include "wav/wav_reader.h"

namespace sonavel {
namespace {

namespace fs = std::filesystem;

std::vector<uint8_t> ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The store's 8-bit values, written down here rather than taken from wav/.
// A float sample x is stored as floor(x * 128) + 128, clamped to 0..255; NaN is silence.
uint8_t ExpectedFloatByte(double x) {
  if (std::isnan(x)) return 128;
  return static_cast<uint8_t>(std::clamp(std::floor(x * 128) + 128, 0.0, 255.0));
}

// An integer sample keeps its top byte with the sign bit flipped. libsndfile
// left-justifies every integer sample in 32 bits, so that byte is the top one.
uint8_t ExpectedIntegerByte(int left_justified) {
  return static_cast<uint8_t>((static_cast<uint32_t>(left_justified) >> 24) ^ 0x80);
}

// The 8-bit store values of channels 0 and 1 as libsndfile decodes the file.
struct Reference {
  int64_t frames = 0;
  std::vector<uint8_t> left, right;
};

Reference Decode(const fs::path& path, bool is_float) {
  SF_INFO info{};
  SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
  EXPECT_NE(file, nullptr) << path << ": " << sf_strerror(nullptr);
  Reference ref;
  if (file == nullptr) return ref;
  ref.frames = info.frames;
  std::vector<int> ints(static_cast<size_t>(info.channels));
  std::vector<double> reals(static_cast<size_t>(info.channels));
  for (int64_t n = 0; n < info.frames; ++n) {
    uint8_t sample[2];
    for (int c = 0; c < 2; ++c) {
      if (is_float) {
        if (c == 0 && sf_readf_double(file, reals.data(), 1) != 1) break;
        sample[c] = c < info.channels ? ExpectedFloatByte(reals[c]) : 127;
      } else {
        if (c == 0 && sf_readf_int(file, ints.data(), 1) != 1) break;
        sample[c] = c < info.channels ? ExpectedIntegerByte(ints[c]) : 127;
      }
    }
    ref.left.push_back(sample[0]);
    ref.right.push_back(sample[1]);
  }
  sf_close(file);
  return ref;
}

class WavCorpusTest : public ::testing::Test {
 protected:
  std::optional<std::string> Load(const std::vector<uint8_t>& bytes,
                                  const Edition& edition = kEnglishEdition) {
    SpanByteSource source(bytes);
    try {
      WindowLoadObserver observer(w_);
      ReadWavefile(*s_, edition, source, observer);
    } catch (const SonavelError& e) {
      return e.what();
    }
    return std::nullopt;
  }

  void ExpectSamples(const Reference& ref, const std::string& what) {
    ASSERT_EQ(static_cast<int64_t>(ref.left.size()), s_->SampleCount) << what;
    for (int p = 1; p <= s_->SampleCount; ++p) {
      ASSERT_EQ(s_->Samples[0][p], ref.left[p - 1]) << what << " left at " << p;
      ASSERT_EQ(s_->Samples[1][p], ref.right[p - 1]) << what << " right at " << p;
    }
  }

  std::unique_ptr<AnalysisState> s_ = NewAnalysisState();
  WindowControls w_;
  const fs::path dir_ = SONAVEL_CORPUS_DIR;
};

TEST_F(WavCorpusTest, EveryFileLoadsWithItsSamplesOrEndsWithAClearMessage) {
  struct Case {
    const char* file;
    bool is_float;
    const char* error;  // nullptr: it loads
  };
  const Case cases[] = {
      {"pcm_u8_mono.wav", false, nullptr},
      {"pcm_u8_stereo.wav", false, nullptr},
      {"pcm_u8_6ch.wav", false, nullptr},
      {"odd_u8_mono.wav", false, nullptr},
      {"pcm_s16_mono.wav", false, nullptr},
      {"pcm_s16_stereo.wav", false, nullptr},
      {"pcm_s16_3ch.wav", false, nullptr},
      {"pcm_s16_4ch.wav", false, nullptr},
      {"pcm_s16_5ch.wav", false, nullptr},
      {"pcm_s16_6ch.wav", false, nullptr},
      {"pcm_s24_mono.wav", false, nullptr},
      {"pcm_s24_stereo.wav", false, nullptr},
      {"pcm_s32_stereo.wav", false, nullptr},
      {"float32_mono.wav", true, nullptr},
      {"float64_stereo.wav", true, nullptr},
      {"espeak_file.wav", false, nullptr},
      // A header written to a pipe cannot know the length: it claims about
      // 2^31 bytes. What is there loads; then the file ends.
      {"espeak_pipe.wav", false, "Read beyond end of file"},
      {"mulaw_mono.wav", false, "Unsupported WAV format: format tag 0x0007 (µ-law)"},
      {"alaw_mono.wav", false, "Unsupported WAV format: format tag 0x0006 (A-law)"},
      {"ima_adpcm_mono.wav", false, "Unsupported WAV format: format tag 0x0011 (IMA ADPCM)"},
      {"ms_adpcm_stereo.wav", false, "Unsupported WAV format: format tag 0x0002 (MS ADPCM)"},
  };
  for (const Case& c : cases) {
    const fs::path path = dir_ / c.file;
    ASSERT_TRUE(fs::exists(path)) << path;
    const std::optional<std::string> error = Load(ReadFile(path));
    if (c.error == nullptr) {
      EXPECT_EQ(error, std::nullopt) << c.file;
      ExpectSamples(Decode(path, c.is_float), c.file);
    } else {
      EXPECT_EQ(error, c.error) << c.file;
      if (std::string(c.error).rfind("Unsupported", 0) == 0) {
        EXPECT_EQ(s_->SampleCount, 0) << c.file;
      } else {
        ExpectSamples(Decode(path, c.is_float), c.file);  // libsndfile too reads what is there
      }
    }
  }
}

TEST_F(WavCorpusTest, BrokenHeadersEndWithAClearMessage) {
  const std::vector<uint8_t> good = ReadFile(dir_ / "pcm_s16_stereo.wav");
  ASSERT_EQ(good[36], 'd');  // a 44-byte header: data from byte 44 on
  for (size_t length = 0; length < 64; ++length) {
    std::vector<uint8_t> cut(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(length));
    EXPECT_EQ(Load(cut), "Read beyond end of file") << "cut at " << length;
    EXPECT_EQ(s_->SampleCount, length < 44 ? 0 : static_cast<int>(length - 44) / 4)
        << "cut at " << length;
  }

  auto patched = [&](size_t at, uint32_t value) {
    std::vector<uint8_t> bytes = good;
    for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<uint8_t>(value >> (8 * i));
    return bytes;
  };
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
    const Edition* edition;
    std::optional<std::string> error;
    int samples;
  };
  const Case cases[] = {
      {"fmt length of 2^31 - 16", patched(16, 0x7FFFFFF0), &kEnglishEdition,
       "Read beyond end of file", 0},
      // -1 as a signed length: nothing is skipped, the data follows as usual.
      {"fmt length of 2^32 - 1", patched(16, 0xFFFFFFFF), &kEnglishEdition, std::nullopt,
       static_cast<int>(good.size() - 44) / 4},
      {"fmt length of 2^32 - 1, German", patched(16, 0xFFFFFFFF), &kGermanEdition,
       "Integerüberlauf", 0},
      {"data length of -1", patched(40, 0xFFFFFFFF), &kEnglishEdition, std::nullopt, 0},
      {"data length of -2^31", patched(40, 0x80000000), &kEnglishEdition, std::nullopt, 0},
      {"data length of -1, German", patched(40, 0xFFFFFFFF), &kGermanEdition, "Integerüberlauf", 0},
      {"data length of 2^31 - 1", patched(40, 0x7FFFFFFF), &kEnglishEdition,
       "Read beyond end of file", static_cast<int>(good.size() - 44) / 4},
      {"no data chunk",
       [&] {
         auto bytes = good;
         bytes[36] = 'j';
         return bytes;
       }(),
       &kEnglishEdition, "Read beyond end of file", 0},
      {"sample rate 0", patched(24, 0), &kEnglishEdition,
       "Invalid WAV file: the sample rate is 0 Hz", 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Load(c.bytes, *c.edition), c.error) << c.what;
    EXPECT_EQ(s_->SampleCount, c.samples) << c.what;
  }
}

}  // namespace
}  // namespace sonavel
