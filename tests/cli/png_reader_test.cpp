// The tests' PNG reader, which reads back the command line's pictures, on
// PNGs of another encoder: the ffmpeg program's, with every row filter and
// colour type, against the pixels the same program gives raw.
#include "support/png_reader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/ffmpeg_file.h"
#include "support/program_run.h"
#include "support/temp_dir.h"

namespace sonavel {
namespace {

class PngReaderTest : public ::testing::Test {
 protected:
  // A 61 x 29 test picture as a PNG of `pixel_format` with the row filter `pred`.
  std::string Png(const std::string& pixel_format, const std::string& pred) {
    // The test source's sizes are even: cut to odd ones once in RGB.
    const std::string picture =
        "-f lavfi -i testsrc2=size=62x30 -vf format=rgba,crop=61:29:0:0 -frames:v 1";
    return test::FfmpegFile(picture + " -pix_fmt " + pixel_format + " -pred " + pred,
                            dir_.PathOf(pixel_format + "-" + pred + ".png"));
  }
  // The pixels of a picture file as the ffmpeg program decodes them, as 0x00BBGGRR.
  std::vector<uint32_t> Raw(const std::string& png) {
    const std::string raw =
        test::FfmpegFile("-i " + png + " -f rawvideo -pix_fmt rgb24", dir_.PathOf("raw.rgb"));
    const std::string bytes = test::ReadBytes(raw);
    std::vector<uint32_t> pixels;
    for (size_t at = 0; at + 3 <= bytes.size(); at += 3)
      pixels.push_back(uint32_t{uint8_t(bytes[at + 2])} << 16 |
                       uint32_t{uint8_t(bytes[at + 1])} << 8 | uint8_t(bytes[at]));
    return pixels;
  }

  test::TempDir dir_{"sonavel-png-reader"};
};

TEST_F(PngReaderTest, ReadsEveryFilterAndColourTypeAsAnotherDecoderDoes) {
  for (const char* format : {"rgb24", "rgba", "gray", "ya8"})
    for (const char* pred : {"none", "sub", "up", "avg", "paeth", "mixed"}) {
      SCOPED_TRACE(std::string(format) + " " + pred);
      const std::string png = Png(format, pred);
      const std::optional<test::PngImage> image = test::ReadPngFile(png);
      ASSERT_TRUE(image);
      EXPECT_EQ(image->width, 61);
      EXPECT_EQ(image->height, 29);
      EXPECT_TRUE(image->pixels == Raw(png));
    }
}

TEST_F(PngReaderTest, ADamagedFileReadsAsNothing) {
  const std::string good = test::ReadBytes(Png("rgb24", "paeth"));
  ASSERT_TRUE(test::ReadPng(good));
  struct Case {
    const char* name;
    std::string bytes;
  };
  std::string flipped = good;
  flipped[good.size() / 2] ^= 0x10;  // inside the packed rows: their checksum fails
  std::string other = good;
  other[1] = 'Q';
  const Case cases[] = {
      {"empty", ""},
      {"another signature", other},
      {"a byte changed", flipped},
      {"cut short", good.substr(0, good.size() - 20)},
      {"without its end chunk", good.substr(0, good.size() - 12)},
      {"something after the end", good + "x"},
  };
  for (const Case& c : cases) EXPECT_FALSE(test::ReadPng(c.bytes)) << c.name;
}

}  // namespace
}  // namespace sonavel
