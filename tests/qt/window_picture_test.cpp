// The drawing on Qt's offscreen platform: kept as a PNG file and on the
// clipboard, the scales around it, the comb over it, and the mouse into its
// handlers.
#include <QClipboard>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLabel>
#include <QMouseEvent>
#include <QToolBar>
#include <QWheelEvent>
#include <filesystem>
#include <future>
#include <sstream>

#include "app/qt/image_view.h"
#include "app/window/picture_scales.h"
#include "qt_window_fixture.h"
#include "support/wav_builder.h"

namespace sonavel {
namespace {

namespace fs = std::filesystem;

// The colour a picture pixel (0x00BBGGRR) shows as.
QRgb Shown(uint32_t pixel) { return qRgb(pixel & 0xFF, pixel >> 8 & 0xFF, pixel >> 16 & 0xFF); }

// Where the image differs from the picture, pixel by pixel; empty: nowhere.
std::string Differences(const QImage& image, const Image& picture) {
  if (image.width() != picture.PictureWidth() || image.height() != picture.PictureHeight())
    return "size";
  std::ostringstream out;
  int n = 0;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) {
      const uint32_t p = picture.Picture()[static_cast<size_t>(y) * picture.PictureWidth() + x];
      if ((image.pixel(x, y) & 0xFFFFFF) != (Shown(p) & 0xFFFFFF) && n++ < 5)
        out << "(" << x << "," << y << ") ";
    }
  return out.str();
}

// Counts the paints of a widget while it lives.
class PaintCounter : public QObject {
 public:
  explicit PaintCounter(QWidget* widget) : widget_(widget) { widget->installEventFilter(this); }
  ~PaintCounter() override { widget_->removeEventFilter(this); }
  int paints = 0;

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    paints += event->type() == QEvent::Paint ? 1 : 0;
    return false;
  }

 private:
  QWidget* widget_;
};

class WindowPictureQtTest : public test::QtWindowTest {
 protected:
  void StartWithRecording() {
    fs::create_directories(dir_.Path() / "recordings");
    Start(kEnglishEdition, {dir_.Write("recordings/pass.wav", test::ToneWav(2, 44100, 16, 20000))});
    ASSERT_TRUE(state_->FileValid);
  }
  const Image& Picture() { return window_->Controls().Image1; }
};

TEST_F(WindowPictureQtTest, CtrlSSavesAPngWhosePixelsAreThePictures) {
  // Opened in the open dialog, which keeps its folder.
  fs::create_directories(dir_.Path() / "recordings");
  const std::string recording =
      dir_.Write("recordings/pass.wav", test::ToneWav(2, 44100, 16, 20000));
  test::WhenModal<QFileDialog>([&](QFileDialog* dialog) {
    dialog->selectFile(QString::fromStdString(recording));
    static_cast<QDialog*>(dialog)->accept();
  });
  Start(kEnglishEdition, {});
  ASSERT_TRUE(state_->FileValid);
  Activate();
  const std::string saved = dir_.PathOf("saved.png");
  QString title, suggested, folder;
  QStringList filters;
  test::WhenModal<QFileDialog>([&](QFileDialog* dialog) {
    title = dialog->windowTitle();
    filters = dialog->nameFilters();
    suggested = QFileInfo(dialog->selectedFiles().value(0)).fileName();
    folder = dialog->directory().absolutePath();
    dialog->selectFile(QString::fromStdString(saved));
    static_cast<QDialog*>(dialog)->accept();
  });
  QTest::keyClick(view_.get(), Qt::Key_S, Qt::ControlModifier);
  EXPECT_EQ(title, "Save the Picture");
  EXPECT_EQ(filters, QStringList{"*.png"});
  EXPECT_EQ(suggested, "pass.png");
  EXPECT_EQ(folder.toStdString(), (dir_.Path() / "recordings").string());  // the open dialog's
  QImage file;
  ASSERT_TRUE(file.load(QString::fromStdString(saved), "PNG"));
  EXPECT_EQ(Differences(file, Picture()), "");
  EXPECT_EQ(file.size(), QSize(615, 271));

  // The next save starts in the folder of the last.
  Activate();
  test::WhenModal<QFileDialog>([&](QFileDialog* dialog) {
    folder = dialog->directory().absolutePath();
    static_cast<QDialog*>(dialog)->reject();
  });
  QTest::keyClick(view_.get(), Qt::Key_S, Qt::ControlModifier);
  EXPECT_EQ(folder.toStdString(), dir_.Path().string());
}

TEST_F(WindowPictureQtTest, CtrlCPutsExactlyThePictureOnTheClipboard) {
  StartWithRecording();
  Activate();
  QGuiApplication::clipboard()->clear();
  QTest::keyClick(view_.get(), Qt::Key_C, Qt::ControlModifier);
  EXPECT_EQ(platform_.copies, 1);
  const QImage copied = QGuiApplication::clipboard()->image();
  ASSERT_FALSE(copied.isNull());
  EXPECT_EQ(Differences(copied, Picture()), "");
}

TEST_F(WindowPictureQtTest, TheScalesStandAgainstThePictureAndTheWindowWidensByTheTimeScale) {
  StartWithRecording();
  QWidget* image = Widget<QWidget>("Image1");
  QWidget* frequencies = Widget<QWidget>("FrequencyAxis");
  QWidget* times = Widget<QWidget>("TimeAxis");
  ASSERT_NE(frequencies, nullptr);
  ASSERT_NE(times, nullptr);
  // The picture where it always was; the window wider by the time scale and
  // the result panel only.
  EXPECT_EQ(image->geometry(), QRect(210, 65, 615, 271));
  EXPECT_EQ(frequencies->geometry(), QRect(210, 336, 615, kFrequencyAxisHeight));
  EXPECT_EQ(times->geometry(), QRect(825, 65, kTimeAxisWidth, 271));
  EXPECT_EQ(view_->width(), 838 + kTimeAxisWidth + kResultPanelWidth);
  EXPECT_EQ(window_->Controls().Window.Width(), 846);
  EXPECT_EQ(Picture().PictureWidth(), 615);
  // The frequency scale fills the gap above the hint; nothing overlaps it.
  EXPECT_LE(frequencies->geometry().bottom(), Widget<QWidget>("lblInfo")->geometry().top());
  for (const char* other : {"lblInfo", "lblMeasured", "Label2", "SpinEdit1", "Gauge1"})
    EXPECT_FALSE(frequencies->geometry().intersects(Widget<QWidget>(other)->geometry())) << other;
  EXPECT_LE(times->geometry().right(), view_->width() - 1);

  // A larger window: the picture grows in the model's resize, the scales go with it.
  view_->resize(1000 + kResultPanelWidth, 520);
  QApplication::processEvents();
  const QRect grown = image->geometry();
  ASSERT_EQ(grown, QRect(210, 65, 1000 + 8 - kTimeAxisWidth - 231, 520 + 34 - 167));
  EXPECT_EQ(frequencies->geometry(),
            QRect(grown.left(), grown.bottom() + 1, grown.width(), kFrequencyAxisHeight));
  EXPECT_EQ(times->geometry(),
            QRect(grown.right() + 1, grown.top(), kTimeAxisWidth, grown.height()));

  // Without the time scale the window is as wide as the model says, the picture unchanged.
  window_->Controls().TimeAxis.SetVisible(false);
  EXPECT_EQ(view_->width(), 1000 + kResultPanelWidth - kTimeAxisWidth);
  EXPECT_EQ(image->geometry(), grown);
  EXPECT_FALSE(times->isVisible());
  window_->Controls().TimeAxis.SetVisible(true);
  EXPECT_EQ(view_->width(), 1000 + kResultPanelWidth);
  EXPECT_EQ(image->geometry(), grown);
  EXPECT_TRUE(times->isVisible());
}

// Whether the pixel is clearly darker than the strip's background.
bool Inked(const QImage& image, int x, int y) { return qGray(image.pixel(x, y)) < 160; }

TEST_F(WindowPictureQtTest, TheScalesDrawTheirTicksAndTexts) {
  StartWithRecording();
  WindowControls& w = window_->Controls();
  QApplication::processEvents();
  PaintCounter under_painted(Widget<QWidget>("FrequencyAxis"));
  PaintCounter beside_painted(Widget<QWidget>("TimeAxis"));
  w.FrequencyAxis.SetTicks({{100, "1000"}, {300, ""}});
  w.TimeAxis.SetTicks({{50, "2.5"}, {200, ""}});
  QApplication::processEvents();
  EXPECT_GT(under_painted.paints, 0);  // new ticks show without a resize
  EXPECT_GT(beside_painted.paints, 0);
  const QImage under = Widget<QWidget>("FrequencyAxis")->grab().toImage();
  const QImage beside = Widget<QWidget>("TimeAxis")->grab().toImage();
  // A 3-pixel tick at the top, its text centred under it.
  for (int y = 0; y < 3; ++y) {
    EXPECT_TRUE(Inked(under, 100, y)) << y;
    EXPECT_TRUE(Inked(under, 300, y)) << y;
    EXPECT_FALSE(Inked(under, 200, y)) << y;
  }
  auto inked_columns = [&](int from, int to, const QImage& image, int top, int bottom) {
    int n = 0;
    for (int x = from; x < to; ++x)
      for (int y = top; y < bottom; ++y) n += Inked(image, x, y) ? 1 : 0;
    return n;
  };
  EXPECT_GT(inked_columns(85, 100, under, 3, kFrequencyAxisHeight), 3);   // "10" left of it
  EXPECT_GT(inked_columns(101, 116, under, 3, kFrequencyAxisHeight), 3);  // "00" right of it
  EXPECT_EQ(inked_columns(285, 316, under, 3, kFrequencyAxisHeight), 0);  // a minor tick: no text
  // A 3-pixel tick at the left, its text right of it.
  for (int x = 0; x < 3; ++x) {
    EXPECT_TRUE(Inked(beside, x, 50)) << x;
    EXPECT_TRUE(Inked(beside, x, 200)) << x;
    EXPECT_FALSE(Inked(beside, x, 120)) << x;
  }
  EXPECT_GT(inked_columns(4, kTimeAxisWidth, beside, 44, 57), 5);
  EXPECT_EQ(inked_columns(4, kTimeAxisWidth, beside, 190, 210), 0);

  w.FrequencyAxis.SetTicks({});
  QApplication::processEvents();
  const QImage empty = Widget<QWidget>("FrequencyAxis")->grab().toImage();
  EXPECT_EQ(inked_columns(0, empty.width(), empty, 0, empty.height()), 0);
}

TEST_F(WindowPictureQtTest, TheCombShowsOverThePictureAndNeverInIt) {
  StartWithRecording();
  QWidget* image = Widget<QWidget>("Image1");
  Image& model = window_->Controls().Image1;
  const std::vector<uint32_t> picture = model.Picture();
  ASSERT_EQ(Differences(image->grab().toImage(), model), "");

  // A new comb repaints the drawing; the same comb again does not.
  QApplication::processEvents();
  PaintCounter painted(image);
  model.SetComb({{200.0, 1, true}, {400.0, 2, true}, {100.0, 2, false}});
  QApplication::processEvents();
  EXPECT_GT(painted.paints, 0);
  painted.paints = 0;
  model.SetHint("another hint");  // a change of the model that is not the comb
  QApplication::processEvents();
  EXPECT_EQ(painted.paints, 0);
  const QImage combed = image->grab().toImage();
  EXPECT_TRUE(model.Picture() == picture);  // the model's picture has no comb
  auto darkened = [&](int x, int top, int bottom) {
    int n = 0;
    for (int y = top; y < bottom; ++y) {
      const uint32_t p = picture[static_cast<size_t>(y) * model.PictureWidth() + x];
      n += qGray(combed.pixel(x, y)) < qGray(Shown(p)) ? 1 : 0;
    }
    return n;
  };
  const int rows = model.PictureHeight() - 20;  // below the labels
  for (int x : {200, 400, 100}) {
    // Dashed: much of the column, not all of it.
    EXPECT_GT(darkened(x, 20, model.PictureHeight()), rows / 4) << x;
    EXPECT_LT(darkened(x, 20, model.PictureHeight()), rows) << x;
    EXPECT_EQ(darkened(x - 3, 20, model.PictureHeight()), 0) << x;
  }
  // Faint: a line over white stays light.
  for (int y = 20; y < model.PictureHeight(); ++y) {
    if (picture[static_cast<size_t>(y) * model.PictureWidth() + 400] == kWhite) {
      EXPECT_GT(qGray(combed.pixel(400, y)), 90) << y;
    }
  }
  // The labels near the top, right of their lines.
  int labelled = 0;
  for (int x = 402; x < 420; ++x)
    for (int y = 0; y < 14; ++y) {
      const uint32_t p = picture[static_cast<size_t>(y) * model.PictureWidth() + x];
      labelled += qGray(combed.pixel(x, y)) < qGray(Shown(p)) ? 1 : 0;
    }
  EXPECT_GT(labelled, 4);

  model.SetComb({});
  QApplication::processEvents();
  EXPECT_EQ(Differences(image->grab().toImage(), model), "");
}

class WindowMouseQtTest : public WindowPictureQtTest {
 protected:
  // Listens to what the drawing hands to the window's handlers.
  void Listen() {
    DrawingInput& input = view_->Drawing()->Input();
    const DrawingInput handlers = input;
    input.mouse_down = [this, handlers](MouseButton b, int x, int y) {
      Log("down", b == MouseButton::Left ? 0 : b == MouseButton::Right ? 1 : 2, x, y);
      handlers.mouse_down(b, x, y);
    };
    input.mouse_move = [this, handlers](int x, int y, bool shift) {
      Log("move", x, y, shift);
      handlers.mouse_move(x, y, shift);
    };
    input.mouse_leave = [this, handlers] {
      Log("leave");
      handlers.mouse_leave();
    };
    input.wheel = [this, handlers](int x, int steps) {
      Log("wheel", x, steps);
      handlers.wheel(x, steps);
    };
    input.pan = [this, handlers](int from, int to) {
      Log("pan", from, to);
      handlers.pan(from, to);
    };
    input.measure_line = [this, handlers](int x, int y) {
      Log("line", x, y);
      handlers.measure_line(x, y);
    };
  }

  template <typename... Numbers>
  void Log(const char* what, Numbers... numbers) {
    std::string line = what;
    ((line += ' ', line += std::to_string(numbers)), ...);
    log_.push_back(line);
  }
  std::vector<std::string> Take() { return std::exchange(log_, {}); }

  void Send(QEvent&& event) { QApplication::sendEvent(Widget<QWidget>("Image1"), &event); }
  static QMouseEvent Mouse(QEvent::Type type, QPoint at, Qt::MouseButton button,
                           Qt::MouseButtons held, Qt::KeyboardModifiers keys = {}) {
    return QMouseEvent(type, QPointF(at), QPointF(at), button, held, keys);
  }
  static QWheelEvent Wheel(QPoint at, int delta) {
    return QWheelEvent(QPointF(at), QPointF(at), QPoint(), QPoint(0, delta), Qt::NoButton,
                       Qt::NoModifier, Qt::NoScrollPhase, false);
  }

  std::vector<std::string> log_;
};

TEST_F(WindowMouseQtTest, PointerAndShiftReachTheMoveAndLeaveHandlers) {
  StartWithRecording();
  Activate();
  Listen();
  Send(Mouse(QEvent::MouseMove, {100, 50}, Qt::NoButton, {}));
  Send(Mouse(QEvent::MouseMove, {120, 60}, Qt::NoButton, {}, Qt::ShiftModifier));
  EXPECT_EQ(Take(), (std::vector<std::string>{"move 100 50 0", "move 120 60 1"}));
  // Shift let go and pressed again over the picture: the last place, the new state.
  QTest::keyRelease(view_.get(), Qt::Key_Shift);
  QTest::keyPress(view_.get(), Qt::Key_Shift);
  QTest::keyPress(view_.get(), Qt::Key_Shift, Qt::ShiftModifier);  // held: no news
  QTest::keyRelease(view_.get(), Qt::Key_Shift, Qt::ShiftModifier);
  EXPECT_EQ(Take(), (std::vector<std::string>{"move 120 60 0", "move 120 60 1", "move 120 60 0"}));
  QEvent leave(QEvent::Leave);
  Send(std::move(leave));
  EXPECT_EQ(Take(), (std::vector<std::string>{"leave"}));
  // Away from the picture, Shift is not its business.
  QTest::keyPress(view_.get(), Qt::Key_Shift);
  QTest::keyRelease(view_.get(), Qt::Key_Shift);
  EXPECT_EQ(Take(), std::vector<std::string>{});
}

TEST_F(WindowMouseQtTest, TheWheelTurnsInWholeNotches) {
  StartWithRecording();
  Listen();
  Send(Wheel({300, 80}, 120));
  Send(Wheel({300, 80}, 60));  // half a notch: waits
  Send(Wheel({310, 80}, 60));
  Send(Wheel({320, 80}, -360));
  Send(Wheel({320, 80}, 40));  // turned back after a part: starts anew
  Send(Wheel({320, 80}, -40));
  Send(Wheel({320, 80}, 240));
  EXPECT_EQ(Take(), (std::vector<std::string>{"wheel 300 1", "wheel 310 1", "wheel 320 -3",
                                              "wheel 320 2"}));
}

TEST_F(WindowMouseQtTest, AMiddleDragPansAndTheMiddlePressStillSetsTheMarker) {
  StartWithRecording();
  Listen();
  Send(Mouse(QEvent::MouseButtonPress, {200, 100}, Qt::MiddleButton, Qt::MiddleButton));
  Send(Mouse(QEvent::MouseMove, {230, 100}, Qt::NoButton, Qt::MiddleButton));
  Send(Mouse(QEvent::MouseMove, {230, 140}, Qt::NoButton, Qt::MiddleButton));  // no column moved
  Send(Mouse(QEvent::MouseMove, {180, 120}, Qt::NoButton, Qt::MiddleButton));
  Send(Mouse(QEvent::MouseButtonRelease, {180, 120}, Qt::MiddleButton, {}));
  Send(Mouse(QEvent::MouseMove, {150, 120}, Qt::NoButton, {}));
  EXPECT_EQ(Take(), (std::vector<std::string>{"down 2 200 100", "pan 200 230", "move 230 100 0",
                                              "move 230 140 0", "pan 230 180", "move 180 120 0",
                                              "move 150 120 0"}));
}

TEST_F(WindowMouseQtTest, ADoubleClickOnThePictureIsTwoClicks) {
  StartWithRecording();
  Listen();
  Send(Mouse(QEvent::MouseButtonPress, {110, 100}, Qt::LeftButton, Qt::LeftButton));
  Send(Mouse(QEvent::MouseButtonRelease, {110, 100}, Qt::LeftButton, {}));
  Send(Mouse(QEvent::MouseButtonDblClick, {110, 100}, Qt::LeftButton, Qt::LeftButton));
  Send(Mouse(QEvent::MouseButtonRelease, {110, 100}, Qt::LeftButton, {}));
  Send(Mouse(QEvent::MouseButtonPress, {90, 100}, Qt::RightButton, Qt::RightButton));
  Send(Mouse(QEvent::MouseButtonDblClick, {90, 100}, Qt::RightButton, Qt::RightButton));
  EXPECT_EQ(Take(), (std::vector<std::string>{"down 0 110 100", "down 0 110 100", "down 1 90 100",
                                              "down 1 90 100"}));
  // The presses went on to the markers as before.
  EXPECT_EQ(window_->Bitmap().Pixel(110, 100), kGreen);
  EXPECT_EQ(window_->Bitmap().Pixel(90, 100), kRed);
}

TEST_F(WindowMouseQtTest, ADoubleClickOnTheFrequencyScaleShowsTheWholeSpanAndSetsNoMarker) {
  StartWithRecording();
  Send(Wheel({300, 80}, 3 * 120));
  ASSERT_GT(window_->FrequencyZoom(), 1.0);
  auto* scale = Widget<QWidget>("FrequencyAxis");
  QTest::mouseDClick(scale, Qt::LeftButton, {}, QPoint(200, 5));
  QApplication::processEvents();
  EXPECT_EQ(window_->FrequencyZoom(), 1.0);
  EXPECT_EQ(state_->UpperMarkerX, 0);
  EXPECT_EQ(state_->LowerMarkerX, 0);
}

TEST_F(WindowMouseQtTest, TheResultPanelStandsRightOfTheScalesAndShowsItsLines) {
  StartWithRecording();
  auto* panel = Widget<QWidget>("Results");
  ASSERT_NE(panel, nullptr);
  const QRect times = Widget<QWidget>("TimeAxis")->geometry();
  EXPECT_GT(panel->geometry().left(), times.right());
  EXPECT_LE(panel->geometry().right(), view_->width() - 1);
  EXPECT_EQ(panel->geometry().top(), Widget<QWidget>("Image1")->geometry().top());
  window_->Controls().Results.SetLines(
      {{PanelRole::Heading, "Measured speed"}, {PanelRole::Speed, "150.0 km/h"}});
  const QList<QLabel*> lines = panel->findChildren<QLabel*>();
  ASSERT_EQ(lines.size(), 2);
  EXPECT_EQ(lines[1]->text(), "150.0 km/h");
  // The number to take is the largest text of the window.
  EXPECT_GT(lines[1]->font().pixelSize(), 13);
}

TEST_F(WindowMouseQtTest, TheReadoutSitsInTheToolBarAndTheSnappedSpeedBesideTheSpeed) {
  StartWithRecording();
  WindowControls& w = window_->Controls();
  auto* readout = Widget<QLabel>("lblReadout");
  auto* snapped = Widget<QLabel>("lblSnapped");
  auto* speed = Widget<QLabel>("Label1");
  ASSERT_NE(readout, nullptr);
  ASSERT_NE(snapped, nullptr);
  w.lblReadout.SetCaption("1234.5 Hz   2.50 s");
  EXPECT_TRUE(readout->alignment().testFlag(Qt::AlignRight));
  EXPECT_EQ(readout->geometry(), QRect(430, 5, 340, 16));
  // Above the tool bar: the label's pixels show in the window.
  const QImage window = view_->grab().toImage();
  int inked = 0;
  for (int x = 600; x < 770; ++x)
    for (int y = 5; y < 21; ++y) inked += qGray(window.pixel(x, y)) < 100 ? 1 : 0;
  EXPECT_GT(inked, 20);
  // Clear of the about button.
  QWidget* about = view_->findChild<QToolBar*>()->widgetForAction(Action("ToolButton8"));
  EXPECT_LT(readout->geometry().right(), about->geometry().left());

  // Where the layout says while the speed's text ends before it; else after that text.
  QWidget* image = Widget<QWidget>("Image1");
  QTest::mouseClick(image, Qt::LeftButton, {}, QPoint(110, 100));
  QTest::mouseClick(image, Qt::RightButton, {}, QPoint(90, 100));
  ASSERT_LT(speed->geometry().right() + 1 + kSnappedGap, 590) << "the speed's text is short";
  EXPECT_EQ(snapped->pos(), QPoint(590, 41));
  w.Label1.SetCaption(w.Label1.Caption() + "  (a longer speed text, as a translation may be)");
  ASSERT_GT(speed->geometry().right() + 1 + kSnappedGap, 590);
  EXPECT_EQ(snapped->x(), speed->geometry().right() + 1 + kSnappedGap);
  EXPECT_EQ(snapped->y(), 41);
  w.Label1.SetCaption("");
  EXPECT_EQ(snapped->pos(), QPoint(590, 41));
}

TEST_F(WindowMouseQtTest, ACtrlLeftPressMeasuresTheLineUnderItAndSetsNoMarker) {
  StartWithRecording();
  std::promise<MeasureSettings> given;
  std::future<MeasureSettings> hint = given.get_future();
  window_->SetMeasurer(
      [&given](const RecordingSamples&, const MeasureSettings& settings, const MeasureProgress&) {
        given.set_value(settings);
        return Measurement{};
      });
  const std::vector<PictureFrame> frames = SpectrogramFrames(*state_);
  ASSERT_FALSE(frames.empty());
  const QPoint at(110, frames[frames.size() / 2].row);
  Listen();
  // Ctrl with the right button is a right click as ever.
  Send(Mouse(QEvent::MouseButtonPress, {90, 100}, Qt::RightButton, Qt::RightButton,
             Qt::ControlModifier));
  EXPECT_EQ(Take(), (std::vector<std::string>{"down 1 90 100"}));
  EXPECT_EQ(state_->LowerMarkerX, 90);
  const uint32_t under = window_->Bitmap().Pixel(at.x(), at.y());
  Send(Mouse(QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton, Qt::ControlModifier));
  Send(Mouse(QEvent::MouseButtonRelease, at, Qt::LeftButton, {}, Qt::ControlModifier));
  EXPECT_EQ(Take(), (std::vector<std::string>{"line 110 " + std::to_string(at.y())}));
  ASSERT_TRUE(window_->Measuring());
  const MeasureSettings settings = hint.get();  // the worker has called the measurement
  EXPECT_EQ(settings.near_hz, HzAtColumn(*state_, at.x()));
  EXPECT_EQ(settings.near_time_s, frames[frames.size() / 2].time_s);
  EXPECT_EQ(state_->UpperMarkerX, 0);
  EXPECT_EQ(window_->Bitmap().Pixel(at.x(), at.y()), under);
}

}  // namespace
}  // namespace sonavel
