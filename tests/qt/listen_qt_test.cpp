// Listening in the real window on Qt's offscreen platform, through real
// ALSA: the test configuration's capture device reads a raw file made here.
// Ctrl+L starts and stops it, the table shows the pass as it is heard and
// copies it, and the recording kept opens among the user's music.
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QMessageBox>
#include <QStandardPaths>
#include <QTableWidget>
#include <cmath>
#include <cstdlib>
#include <fstream>

#include "qt_window_fixture.h"
#include "tools/flyby_simulator.h"

namespace sonavel {
namespace {

class ListenQtTest : public test::QtWindowTest {
 protected:
  void SetUp() override {
    setenv("ALSA_CONFIG_PATH", SONAVEL_LISTEN_ALSA_CONF, 1);
    // The recordings' folder among the music of a home of the test's own.
    home_ = getenv("HOME") != nullptr ? getenv("HOME") : "";
    setenv("HOME", dir_.Path().c_str(), 1);
    unsetenv("XDG_CONFIG_HOME");
  }
  void TearDown() override {
    QtWindowTest::TearDown();
    unsetenv("ALSA_CONFIG_PATH");
    setenv("HOME", home_.c_str(), 1);
  }

  // One pass at 140 km/h heard for 16 s, then 10 s of quiet, as 16 kHz
  // mono samples in a raw file the test device reads.
  std::string MakeStream() {
    flyby::FlybyOptions o;
    o.speed_kmh = 140;
    o.seconds = 16;
    o.rate = 16000;
    o.seed = 7;
    const std::vector<double> pass = flyby::Simulate(o)[0];
    std::vector<int16_t> stream;
    const double fade = 2.0 * o.rate;
    for (size_t k = 0; k < pass.size(); ++k) {
      const double gain = std::min({1.0, k / fade, (pass.size() - 1 - k) / fade});
      stream.push_back(static_cast<int16_t>(std::lround(32767 * 0.8 * gain * pass[k])));
    }
    uint32_t noise = 99;
    for (int k = 0; k < 10 * o.rate; ++k) {
      noise = noise * 1664525u + 1013904223u;
      stream.push_back(static_cast<int16_t>(static_cast<int32_t>(noise >> 16) % 300 - 150));
    }
    const std::string path = dir_.PathOf("stream.raw");
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(stream.data()),
               static_cast<std::streamsize>(stream.size() * 2));
    return path;
  }

  std::string home_;
};

TEST_F(ListenQtTest, CtrlLListensTheTableShowsAndCopiesThePassAndTheRecordingOpens) {
  const std::string stream = MakeStream();
  Start(kEnglishEdition, {SONAVEL_DEMO});
  window_->SetListenDevice("sonavel_test_source:INFILE='" + stream + "'");
  window_->SetListenRequest({.rate = 16000, .channels = 1});
  QAction* button = Action("ListenButton");
  ASSERT_NE(button, nullptr);
  EXPECT_TRUE(button->isCheckable());
  EXPECT_EQ(button->text(), "Listen");
  EXPECT_EQ(button->toolTip().right(8), "(Ctrl+L)");
  auto* table = Widget<QTableWidget>("ListenTable");
  QWidget* picture = view_->WidgetOf("ListenImage");
  ASSERT_NE(table, nullptr);
  ASSERT_NE(picture, nullptr);
  EXPECT_FALSE(table->isVisible());

  test::DialogCounter<QMessageBox> error_boxes;
  Activate();
  QTest::keyClick(view_.get(), Qt::Key_L, Qt::ControlModifier);
  ASSERT_TRUE(window_->Listening());
  EXPECT_TRUE(button->isChecked());
  EXPECT_TRUE(table->isVisible());
  EXPECT_TRUE(picture->isVisible());
  EXPECT_FALSE(view_->WidgetOf("Image1")->isVisible());
  EXPECT_FALSE(view_->WidgetOf("Results")->isVisible());
  EXPECT_EQ(picture->geometry(), view_->WidgetOf("Image1")->geometry());
  ASSERT_EQ(table->columnCount(), 4);
  EXPECT_EQ(table->horizontalHeaderItem(1)->text(), "Speed");

  // The event loop's timer shows the pass once its recede has been heard.
  while (table->rowCount() < 1) QTest::qWait(20);
  EXPECT_EQ(table->rowCount(), 1);
  ASSERT_EQ(window_->ListenPasses().size(), 1u);
  const double kmh = window_->ListenPasses()[0].speed_ms.value * 3.6;
  EXPECT_NEAR(kmh, 140, 3);
  EXPECT_TRUE(table->item(0, 1)->text().startsWith(QString::number(kmh, 'f', 1) + " km/h"))
      << table->item(0, 1)->text().toStdString();
  table->setFocus();
  table->selectAll();
  QTest::keyClick(table, Qt::Key_C, Qt::ControlModifier);
  const QStringList copied = QApplication::clipboard()->text().split('\n', Qt::SkipEmptyParts);
  ASSERT_EQ(copied.size(), 2) << QApplication::clipboard()->text().toStdString();
  EXPECT_TRUE(copied[0].startsWith("time_of_day,")) << copied[0].toStdString();
  EXPECT_TRUE(copied[1].contains(QString::number(kmh, 'f', 1))) << copied[1].toStdString();
  EXPECT_EQ(platform_.copies, 0);  // not the picture

  Activate();
  QTest::keyClick(view_.get(), Qt::Key_L, Qt::ControlModifier);
  EXPECT_FALSE(window_->Listening());
  EXPECT_FALSE(button->isChecked());
  EXPECT_FALSE(table->isVisible());
  EXPECT_TRUE(view_->WidgetOf("Results")->isVisible());
  const QString folder = QDir(dir_.Path().c_str()).filePath("Music/Sonavel");
  EXPECT_TRUE(QString::fromStdString(state_->FileName).startsWith(folder)) << state_->FileName;
  EXPECT_TRUE(state_->FileValid);
  EXPECT_EQ(error_boxes.count, 0);
  ASSERT_TRUE(window_->Measured().has_value());
  ASSERT_EQ(window_->Measured()->passes.size(), 1u);
  EXPECT_TRUE(QFile::exists(QString::fromStdString(state_->FileName).replace(".wav", ".csv")));
}

}  // namespace
}  // namespace sonavel
