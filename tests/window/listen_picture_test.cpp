// The picture while listening: the newest sound at the top, the older
// rolling down and out, the level meter by the input's peak.
#include "app/window/listen_picture.h"

#include <gtest/gtest.h>

#include <cmath>

namespace sonavel {
namespace {

// 10 s heard, a frame each 10 ms, 200 bins of 10 Hz from 100 Hz; a tone at
// 600 Hz 25 dB over the noise, heard only in the last second.
MeasuringSpectrogram LateTone() {
  MeasuringSpectrogram g;
  g.frames = 1000;
  g.bins = 200;
  g.first_time_s = 0.005;
  g.frame_step_s = 0.01;
  g.first_hz = 100;
  g.bin_step_hz = 10;
  g.level_db.assign(static_cast<size_t>(g.frames) * g.bins, 0.0f);
  for (int f = 900; f < 1000; ++f) g.level_db[static_cast<size_t>(f) * g.bins + 50] = 25.0f;
  return g;
}

int CountIn(const OffscreenBitmap& b, int x0, int y0, int x1, int y1, uint32_t colour) {
  int n = 0;
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x) n += b.Pixel(x, y) == colour ? 1 : 0;
  return n;
}

TEST(ListenPictureTest, TheNewestSoundIsAtTheTopAndTheSpanEndsAtWhatWasHeard) {
  BoxFont font;
  ListenPicture picture(font);
  OffscreenBitmap bitmap(font, 615, 271);
  const MeasuringSpectrogram g = LateTone();
  ListenScene scene;
  scene.sound = &g;
  scene.heard_s = 10.0;
  scene.span_s = 25.0;
  scene.status = "Listening 00:00:10";
  picture.Draw(bitmap, scene, kEnglishEdition.Listen, "dB");
  const IntensityGeometry& geo = picture.Geometry();
  EXPECT_GE(geo.top, ListenStatusHeight(bitmap));
  EXPECT_DOUBLE_EQ(geo.view.last_s, 10.0);
  EXPECT_DOUBLE_EQ(geo.view.first_s, -15.0);
  // The tone's column: dark in the rows of the last second only.
  const int x = static_cast<int>(std::lround(geo.ColumnOfHz(600)));
  const uint32_t dark = GreyColour(25.0);
  const int last_second_row = static_cast<int>(std::lround(geo.RowOfTime(9.0)));
  EXPECT_GT(CountIn(bitmap, x - 1, geo.top, x + 2, last_second_row, dark), 0);
  EXPECT_EQ(CountIn(bitmap, x - 1, last_second_row + 2, x + 2, geo.top + geo.plot_height, dark), 0);
  // Before the stream began: the plot's outside colour, not sound.
  const int before_row = static_cast<int>(std::lround(geo.RowOfTime(-5.0)));
  EXPECT_EQ(bitmap.Pixel(x, before_row), bitmap.Pixel(geo.left + 1, before_row));
  EXPECT_NE(bitmap.Pixel(geo.left + 1, before_row), GreyColour(0.0));
}

TEST(ListenPictureTest, TheMeterFillsByThePeakAndTurnsRedNearFullScale) {
  BoxFont font;
  ListenPicture picture(font);
  OffscreenBitmap bitmap(font, 615, 271);
  const MeasuringSpectrogram g = LateTone();
  const int status = ListenStatusHeight(bitmap);
  const struct {
    double dbfs;
    int green, red;  // filled columns of the 80-pixel bar
  } cases[] = {{-200, 0, 0}, {-60, 0, 0}, {-30, 40, 0}, {-6, 72, 0}, {-0.5, 0, 79}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.dbfs);
    ListenScene scene;
    scene.sound = &g;
    scene.heard_s = 10.0;
    scene.level_dbfs = c.dbfs;
    picture.Draw(bitmap, scene, kEnglishEdition.Listen, "dB");
    // One row through the middle of the bar: its filled pixels.
    const int y = status / 2;
    EXPECT_EQ(CountIn(bitmap, 0, y, bitmap.Width(), y + 1, kLevelColour), c.green);
    EXPECT_EQ(CountIn(bitmap, 0, y, bitmap.Width(), y + 1, kClipColour), c.red);
  }
}

}  // namespace
}  // namespace sonavel
