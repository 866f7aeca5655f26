/*
 * Drives the whole window through its Qt widgets and compares what they show with the model behind
 * them, from the layout and texts of both editions to opening, marking, printing, playing and
 * measuring. The window tests write a recording into a temporary directory, start the window, act
 * on widgets and actions found by object name, and then read the widgets, state_ and window_. A
 * test that expects a dialog hands its answer to WhenModal before the call that opens the dialog,
 * because that call does not return until the dialog is closed. The last test needs no window and
 * compares two sets of glyphs.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <QAction>
#include <QApplication>
#include <QDropEvent>
#include <QFileDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QMimeData>
#include <QPrintDialog>
#include <QRadioButton>
#include <QSettings>
#include <QSpinBox>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QUrl>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>

#include "app/label_font.h"
#include "app/qt/qt_glyphs.h"
#include "app/qt/qt_platform.h"
#include "app/qt/sonavel_view.h"
#include "app/window/measure_curves.h"
#include "app/window/sonavel_window.h"
#include "app/window/window_layout.h"
#include "qt_window_fixture.h"
#include "support/alsa_file_device.h"
#include "support/long_recording.h"
#include "support/temp_dir.h"
#include "support/wav_builder.h"
#include "tools/flyby_simulator.h"

namespace sonavel {
namespace {

namespace fs = std::filesystem;

using test::QtWindowTest;
using test::WhenModal;

TEST_F(QtWindowTest, TheEnglishWindowShowsItsControlsWhereAndAsTheLayoutSays) {
  Start(kEnglishEdition, {Write("pass.wav", test::ToneWav(2, 44100, 16, 20000))});
  auto* channel = Widget<QGroupBox>("KanalRadioGroup");
  ASSERT_NE(channel, nullptr);
  EXPECT_EQ(channel->geometry(), QRect(16, 31, 89, 89));
  EXPECT_EQ(channel->title(), "Sound Channel");
  EXPECT_EQ(channel->findChildren<QRadioButton*>().size(), 3);
  EXPECT_EQ(view_->findChild<QRadioButton*>("GrafikRadio.1")->isChecked(), true);
  EXPECT_EQ(Widget<QWidget>("Image1")->geometry(), QRect(210, 65, 615, 271));
  EXPECT_EQ(Widget<QSpinBox>("SpinEdit1")->value(), 72);
  EXPECT_EQ(Widget<QSpinBox>("SpinEdit1")->maximum(), 120);
  // The label converts the spin box's Fahrenheit value: (72 - 32) * 5 / 9 = 22.2.
  EXPECT_EQ(Widget<QLabel>("DegreesC")->text(), "= 22.2°C");
  // isVisible() is true only when the window itself is shown as well, so these checks need a Start
  // that has already shown it. GroupBox1 exists but is hidden, which differs from a control the
  // edition lacks: for that the lookup gives null.
  EXPECT_TRUE(Widget<QLabel>("lblInfo")->isVisible());
  EXPECT_FALSE(Widget<QGroupBox>("GroupBox1")->isVisible());
  EXPECT_TRUE(Widget<QGroupBox>("GroupBox2")->isVisible());
  EXPECT_EQ(Widget<QLabel>("CFARLabel")->text(), "CFAR : 10 .. 40");
  EXPECT_EQ(view_->findChild<QLabel*>("StatusPanel1")->text(), "44100 Hz Samplerate");
  EXPECT_EQ(view_->size(), QSize(838 + kTimeAxisWidth + kResultPanelWidth, 404));
  // The minimum equals the starting size, so this edition's window can grow but not shrink below
  // its layout. The width is the model's 838 plus the time scale and the result panel, which the
  // view adds on the right.
  EXPECT_EQ(view_->minimumSize(), QSize(838 + kTimeAxisWidth + kResultPanelWidth, 404));
  EXPECT_FALSE(Widget<QWidget>("Overview")->isVisible());  // a short recording has no strip
  EXPECT_FALSE(Panel(5)->isVisible());
  EXPECT_EQ(view_->windowTitle().toStdString(), "Sonavel  " + dir_.PathOf("pass.wav"));
  EXPECT_EQ(Action("ToolButton4"), nullptr);
  ASSERT_NE(Action("ToolButton1"), nullptr);
  EXPECT_EQ(Action("ToolButton1")->toolTip(), "Open New WAV File (Ctrl+O)");
  EXPECT_TRUE(Action("ToolButton3")->isEnabled());
}

// The differences between the editions are checked side by side with the test above: the group box
// sits 9 pixels lower, the temperature is a Celsius value that may go down to -20, and the print
// button exists.
TEST_F(QtWindowTest, TheGermanWindowAsksForTheFileAndHasItsOwnTexts) {
  const std::string path = Write("pass.wav", test::ToneWav(2, 44100, 16, 20000));
  WhenModal<QFileDialog>([path](QFileDialog* dialog) {
    EXPECT_EQ(dialog->windowTitle(), "Sounddatei");
    dialog->selectFile(QString::fromStdString(path));
    // QFileDialog declares accept() protected while QDialog has it public. The cast makes the call
    // compile, and as accept() is virtual, QFileDialog's own version still runs and takes over the
    // selected file.
    static_cast<QDialog*>(dialog)->accept();
  });
  // The path given here must lose against the one chosen in the dialog; the FileName check below
  // would fail if this edition opened its argument.
  Start(kGermanEdition, {"/ignored.wav"});
  EXPECT_EQ(state_->FileName, path);
  auto* channel = Widget<QGroupBox>("KanalRadioGroup");
  EXPECT_EQ(channel->geometry(), QRect(16, 40, 89, 89));
  EXPECT_EQ(channel->title(), "Tonkanal");
  EXPECT_EQ(view_->findChild<QRadioButton*>("KanalRadioGroup.2")->text(), "beide");
  EXPECT_EQ(view_->findChild<QRadioButton*>("GenauRadioGroup.1")->text(), "fein");
  EXPECT_EQ(Widget<QSpinBox>("SpinEdit1")->value(), 15);
  EXPECT_EQ(Widget<QSpinBox>("SpinEdit1")->minimum(), -20);
  // Null means that the control was not created for this edition, so code that serves both
  // editions has to expect these lookups to fail.
  EXPECT_EQ(Widget<QLabel>("lblInfo"), nullptr);
  EXPECT_EQ(Widget<QLabel>("DegreesC"), nullptr);
  EXPECT_EQ(view_->minimumSize(), QSize(0, 0));
  ASSERT_NE(Action("ToolButton4"), nullptr);
  // The key as Qt writes it in German, where its translation is there.
  EXPECT_EQ(Action("ToolButton4")->toolTip(),
            qt_language_ ? "Drucken des Fensters (Strg+P)" : "Drucken des Fensters (Ctrl+P)");
  EXPECT_TRUE(Action("ToolButton4")->isEnabled());
}

TEST_F(QtWindowTest, ClicksIntoTheImageSetTheMarkersAndTheSpeed) {
  Start(kEnglishEdition, {Write("pass.wav", test::ToneWav(2, 44100, 16, 20000))});
  // The expected speed holds for 68 °F, which is 20 °C, so the temperature is set before the
  // markers.
  Widget<QSpinBox>("SpinEdit1")->setValue(68);
  QWidget* image = Widget<QWidget>("Image1");
  QTest::mouseClick(image, Qt::LeftButton, {}, QPoint(110, 100));
  QTest::mouseClick(image, Qt::RightButton, {}, QPoint(90, 100));
  // The tolerance is 5 % of the speed in either unit: 85.24 * 0.05 = 4.26 and 137.18 * 0.05 =
  // 6.86. The two speeds are the same value, as 85.24 * 1.609344 = 137.18.
  EXPECT_EQ(Widget<QLabel>("Label1")->text(),
            "Speed: 85.24 MPH (± 4.26 MPH)  / 137.18 KPH (± 6.86 KPH)");
  EXPECT_EQ(window_->Bitmap().Pixel(110, 100), kGreen);
  EXPECT_EQ(window_->Bitmap().Pixel(90, 100), kRed);
  // The widget shows the picture: green at the upper marker.
  const QImage shown = image->grab().toImage();
  EXPECT_EQ(shown.pixelColor(110, 100), QColor(0, 128, 0));
}

TEST_F(QtWindowTest, AFileCutShortShowsTheErrorBox) {
  auto bytes = test::ToneWav(2, 44100, 16, 20000);
  // Only the end of the sample data goes; the header in front keeps the sizes of the full
  // recording. The reader therefore asks for more bytes than the file holds, which is the failure
  // the box reports.
  bytes.resize(bytes.size() - 100);
  std::string title, text;
  QMessageBox::Icon icon = QMessageBox::NoIcon;
  // The box is gone once Start returns, so the handler copies its title, text and icon into
  // locals. They begin empty and as NoIcon, so the checks below also fail if no box appears.
  WhenModal<QMessageBox>([&](QMessageBox* box) {
    title = box->windowTitle().toStdString();
    text = box->text().toStdString();
    icon = box->icon();
    box->accept();
  });
  Start(kEnglishEdition, {Write("cut.wav", bytes)});
  EXPECT_EQ(title, "Sonavel");
  EXPECT_EQ(text, "Read beyond end of file.");
  EXPECT_EQ(icon, QMessageBox::Critical);
}

TEST_F(QtWindowTest, PrintsTheGermanWindowToPdfOnlyWhenTheDialogIsConfirmed) {
  const std::string path = Write("pass.wav", test::ToneWav(2, 44100, 16, 20000));
  WhenModal<QFileDialog>([path](QFileDialog* dialog) {
    dialog->selectFile(QString::fromStdString(path));
    static_cast<QDialog*>(dialog)->accept();
  });
  Start(kGermanEdition, {});
  const fs::path pdf = dir_.Path() / "window.pdf";
  // With PDF output to a named file the test needs no real printer, and the file's existence tells
  // whether anything was printed. This has to be set before the print button is triggered.
  platform_.Printer().setOutputFormat(QPrinter::PdfFormat);
  platform_.Printer().setOutputFileName(QString::fromStdString(pdf.string()));

  // Rejecting comes first, while the PDF cannot exist yet. In the other order the file of the
  // confirmed print would hide whether a rejected dialog prints.
  WhenModal<QPrintDialog>([](QPrintDialog* dialog) { dialog->reject(); });
  Action("ToolButton4")->trigger();
  EXPECT_FALSE(fs::exists(pdf));

  WhenModal<QPrintDialog>([](QPrintDialog* dialog) { dialog->accept(); });
  Action("ToolButton4")->trigger();
  ASSERT_TRUE(fs::exists(pdf));
  std::ifstream in(pdf, std::ios::binary);
  // The buffer starts as five zero bytes, so a file shorter than the signature fails the
  // comparison instead of matching by chance.
  std::string head(5, '\0');
  in.read(head.data(), 5);
  EXPECT_EQ(head, "%PDF-");
  // The signature alone would also fit a document with hardly any content, so the size is checked
  // too.
  EXPECT_GT(fs::file_size(pdf), 2000u);
}

TEST_F(QtWindowTest, PlaysTheRecordingByteForByteThroughTheSoundDevice) {
  const auto bytes = test::ToneWav(2, 44100, 16, 20000);
  const fs::path raw = dir_.Path() / "played.raw";
  platform_.SetSoundDevice(test::RawFileDevice(raw));
  Start(kEnglishEdition, {Write("pass.wav", bytes)});
  Action("ToolButton2")->trigger();
  // The file is read straight after trigger() without running the event loop, so the test relies
  // on playback having ended and its output being written by then.
  std::ifstream in(raw, std::ios::binary);
  const std::vector<uint8_t> played{std::istreambuf_iterator<char>(in),
                                    std::istreambuf_iterator<char>()};
  // The first 44 bytes are the WAV header: 12 for RIFF and WAVE, 24 for the format chunk and 8 for
  // the head of the data chunk. Everything after them must reach the device unchanged, with
  // nothing added or dropped at the end.
  EXPECT_EQ(played, std::vector<uint8_t>(bytes.begin() + 44, bytes.end()));
}

TEST_F(QtWindowTest, ALongRecordingGrowsTheWindowByTheStripAndAClickThereMovesThePart) {
  Start(kEnglishEdition, {Write("long.wav", test::ThreeMinuteWav())});
  QWidget* strip = Widget<QWidget>("Overview");
  QWidget* image = Widget<QWidget>("Image1");
  ASSERT_TRUE(strip->isVisible());
  // The drawing keeps its place and size; the strip lies above the status bar.
  EXPECT_EQ(view_->size(), QSize(838 + kTimeAxisWidth + kResultPanelWidth, 404 + kOverviewHeight));
  EXPECT_EQ(view_->minimumSize(),
            QSize(838 + kTimeAxisWidth + kResultPanelWidth, 404 + kOverviewHeight));
  // The model's height stays 34 above the 404 of the drawing area without the strip. The view
  // alone adds kOverviewHeight, so code that sizes the view from the model has to add the strip
  // itself.
  EXPECT_EQ(window_->Controls().Window.Bounds().height, 438);
  EXPECT_EQ(image->geometry(), QRect(210, 65, 615, 271));
  EXPECT_EQ(strip->geometry(), QRect(0, 383, 838, kOverviewHeight));  // the model's width
  EXPECT_EQ(Widget<QWidget>("StatusBar1")->geometry(),
            QRect(0, 383 + kOverviewHeight, 838 + kTimeAxisWidth + kResultPanelWidth, 21));
  EXPECT_TRUE(Panel(5)->isVisible());
  EXPECT_EQ(Panel(5)->text(), "Part from 0.0 s");

  // The part's span covers columns 0 to 407 of 838 (700000 of 1440000 frames);
  // above the bars, in the strip's background elsewhere.
  const QColor background(0xF4, 0xF4, 0xF4);
  QImage shown = strip->grab().toImage();
  EXPECT_NE(shown.pixelColor(100, 2), background);
  EXPECT_EQ(shown.pixelColor(600, 2), background);
  const QImage before = image->grab().toImage();

  QTest::mouseClick(strip, Qt::LeftButton, {}, QPoint(419, 20));
  EXPECT_EQ(state_->PartStart, 720859 - 350000);  // centred on 1440000 * 419.5 / 838
  // The recording has 1440000 frames in three minutes, which is 8000 a second, so the new start at
  // frame 370859 lies at 46.36 s and shows as 46.4.
  EXPECT_EQ(Panel(5)->text(), "Part from 46.4 s");
  EXPECT_NE(image->grab().toImage(), before);
  // The same two columns are probed as before the click, and their roles swap: 370859 * 838 /
  // 1440000 = 215.8 and 1070859 * 838 / 1440000 = 623.2, so column 100 is now outside the span and
  // column 600 inside.
  shown = strip->grab().toImage();  // now over columns 215 to 623
  EXPECT_EQ(shown.pixelColor(100, 2), background);
  EXPECT_NE(shown.pixelColor(600, 2), background);
  EXPECT_EQ(image->geometry(), QRect(210, 65, 615, 271));

  // A short recording dropped next: no strip, and the window as it was.
  ASSERT_TRUE(Drop({QUrl::fromLocalFile(
      QString::fromStdString(Write("pass.wav", test::ToneWav(2, 44100, 16, 20000))))}));
  EXPECT_EQ(state_->FileName, dir_.PathOf("pass.wav"));
  EXPECT_FALSE(strip->isVisible());
  EXPECT_FALSE(Panel(5)->isVisible());
  EXPECT_EQ(view_->size(), QSize(838 + kTimeAxisWidth + kResultPanelWidth, 404));
  EXPECT_EQ(view_->minimumSize(), QSize(838 + kTimeAxisWidth + kResultPanelWidth, 404));
  EXPECT_EQ(image->geometry(), QRect(210, 65, 615, 271));
  EXPECT_EQ(Widget<QWidget>("StatusBar1")->geometry(),
            QRect(0, 383, 838 + kTimeAxisWidth + kResultPanelWidth, 21));

  // The long one again, into the shown window: it grows by the strip once.
  ASSERT_TRUE(Drop({QUrl::fromLocalFile(QString::fromStdString(dir_.PathOf("long.wav")))}));
  EXPECT_TRUE(strip->isVisible());
  // Showing the strip a second time must not add to a height that already includes it, nor may
  // hiding it before have left some of it behind; either would show here as a height other than
  // 404 + kOverviewHeight.
  EXPECT_EQ(view_->size(), QSize(838 + kTimeAxisWidth + kResultPanelWidth, 404 + kOverviewHeight));
  EXPECT_EQ(window_->Controls().Window.Bounds().height, 438);
  EXPECT_EQ(image->geometry(), QRect(210, 65, 615, 271));
}

TEST_F(QtWindowTest, ALongRecordingOnTheCommandLineSizesTheWindowBeforeItShows) {
  // The window and view are built by hand here so that the sizes can be read between FormCreate
  // and show(). The view takes a reference to the window, so the window comes first, and the view
  // must exist before FormCreate to follow the changes that loading makes.
  window_ = std::make_unique<TSonavel>(*state_, platform_, kEnglishEdition, glyphs_);
  view_ = std::make_unique<SonavelView>(*window_, font_);
  window_->Guarded([&] { window_->FormCreate({Write("long.wav", test::ThreeMinuteWav())}); });
  // The minimum size grows with the strip too; the window grows by it once.
  EXPECT_EQ(view_->size(), QSize(838 + kTimeAxisWidth + kResultPanelWidth, 404 + kOverviewHeight));
  EXPECT_EQ(view_->minimumSize(),
            QSize(838 + kTimeAxisWidth + kResultPanelWidth, 404 + kOverviewHeight));
  view_->show();
  // Resizes and layout changes that showing the window puts in the queue are delivered here, so
  // the second check sees the settled size.
  QApplication::processEvents();
  EXPECT_EQ(view_->size(), QSize(838 + kTimeAxisWidth + kResultPanelWidth, 404 + kOverviewHeight));
  EXPECT_EQ(window_->Controls().Window.Bounds().height, 438);
  EXPECT_EQ(Widget<QWidget>("Image1")->geometry(), QRect(210, 65, 615, 271));
}

TEST_F(QtWindowTest, ADroppedFileOpensAsChosenInTheDialogAndOnlyLocalFilesAreTaken) {
  Start(kEnglishEdition, {Write("pass.wav", test::ToneWav(2, 44100, 16, 20000))});
  // One channel at 22050 Hz sets this file apart from the first, so the sample rate in the status
  // bar proves that the new file was really read.
  const std::string other = Write("other.wav", test::ToneWav(1, 22050, 16, 20000));
  EXPECT_FALSE(Drop({QUrl("https://example.org/other.wav")}));
  EXPECT_FALSE(Drop({}));
  EXPECT_EQ(state_->FileName, dir_.PathOf("pass.wav"));

  // A remote address in front of a local file does not spoil the drop: it is passed over and the
  // local file opens.
  EXPECT_TRUE(Drop(
      {QUrl("https://example.org/x.wav"), QUrl::fromLocalFile(QString::fromStdString(other))}));
  EXPECT_EQ(view_->windowTitle().toStdString(), "Sonavel  " + other);
  EXPECT_EQ(Panel(0)->text().toStdString(), other);
  EXPECT_EQ(Panel(1)->text(), "22050 Hz Samplerate");
  EXPECT_TRUE(Action("ToolButton3")->isEnabled());

  // A failed open leaves a white picture and no speed.
  QWidget* image = Widget<QWidget>("Image1");
  // The markers give the label a speed first; without it, the empty label after the failed open
  // would prove nothing.
  QTest::mouseClick(image, Qt::LeftButton, {}, QPoint(110, 100));
  QTest::mouseClick(image, Qt::RightButton, {}, QPoint(90, 100));
  ASSERT_FALSE(Widget<QLabel>("Label1")->text().isEmpty());
  // The drop is accepted although the file does not exist. Drop's result tells whether a local
  // file was taken, and a failure to open it shows in the status bar instead.
  ASSERT_TRUE(Drop({QUrl::fromLocalFile(QString::fromStdString(dir_.PathOf("missing.wav")))}));
  EXPECT_EQ(Panel(0)->text(), "!! file load ERROR !!");
  EXPECT_EQ(Widget<QLabel>("Label1")->text(), "");
  EXPECT_EQ(Panel(1)->text(), "");
  const QImage cleared = image->grab().toImage();
  // This is the place of the green marker set above, so white here means that the marker went
  // together with the picture.
  EXPECT_EQ(cleared.pixelColor(110, 100), QColor(Qt::white));
  EXPECT_EQ(cleared.pixelColor(300, 150), QColor(Qt::white));
  EXPECT_FALSE(Action("ToolButton3")->isEnabled());
}

TEST_F(QtWindowTest, TheOpenDialogOffersEveryRecordingAndStartsInTheFolderLastUsed) {
  const fs::path folder = dir_.Path() / "recordings";
  fs::create_directory(folder);
  const std::string path = (folder / "pass.wav").string();
  dir_.Write("recordings/pass.wav", test::ToneWav(2, 44100, 16, 20000));
  QStringList filters;
  WhenModal<QFileDialog>([&](QFileDialog* dialog) {
    filters = dialog->nameFilters();
    dialog->selectFile(QString::fromStdString(path));
    static_cast<QDialog*>(dialog)->accept();
  });
  Start(kEnglishEdition, {});
  ASSERT_EQ(state_->FileName, path);
  // An assertion rather than an expectation, because the lines below index both filters.
  ASSERT_EQ(filters.size(), 2);
  EXPECT_EQ(filters[0], "*.wav");
  EXPECT_TRUE(filters[1].startsWith("All sound and video files (*.wav "))
      << filters[1].toStdString();
  for (const char* pattern :
       {"*.flac", "*.mp3", "*.ogg", "*.opus", "*.m4a", "*.mp4", "*.mkv", "*.webm", "*.rf64"})
    EXPECT_TRUE(filters[1].contains(pattern)) << pattern;

  const QString expected = QString::fromStdString(folder.string());
  // QSettings objects with the same organisation and application names share their values within a
  // process, so a new one here sees the folder stored after the first dialog.
  EXPECT_EQ(QSettings("Sonavel", "Sonavel").value("OpenDialog/LastFolder").toString(), expected);
  QString opened_in;
  // Rejecting leaves the open recording alone; the test needs just the folder in which the dialog
  // starts.
  WhenModal<QFileDialog>([&](QFileDialog* dialog) {
    opened_in = dialog->directory().absolutePath();
    static_cast<QDialog*>(dialog)->reject();
  });
  Action("ToolButton1")->trigger();
  EXPECT_EQ(opened_in, expected);
}

TEST_F(QtWindowTest, CtrlMMeasuresAsideAndTheResultCanBeCopiedEscapeCancels) {
  // 150 km/h, closest 20 m at 4 s, recorded at 15 C (59 F).
  Start(kEnglishEdition, {Write("pass.wav", flyby::FlybyWav({}))});
  // 59 °F is (59 - 32) * 5 / 9 = 15 °C, the temperature the pass was simulated at. Another value
  // would shift the measured speed, since the speed of sound depends on it.
  Widget<QSpinBox>("SpinEdit1")->setValue(59);
  QAction* measure = Action("MeasureButton");
  ASSERT_NE(measure, nullptr);
  EXPECT_EQ(measure->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_M));
  EXPECT_EQ(measure->text(), "Measure");
  EXPECT_NE(measure->toolTip().indexOf("(Ctrl+M)"), -1) << measure->toolTip().toStdString();
  // After the other buttons, before about and exit.
  const QList<QAction*> bar = view_->findChild<QToolBar*>()->actions();
  EXPECT_LT(bar.indexOf(Action("ToolButton3")), bar.indexOf(measure));
  EXPECT_LT(bar.indexOf(measure), bar.indexOf(Action("ToolButton8")));

  Activate();
  QTest::keyClick(view_.get(), Qt::Key_M, Qt::ControlModifier);
  // The key press comes back while the measurement is still running, which lets the checks below
  // see the window in its busy state: the action turns into Cancel, and the inputs are locked
  // until the run ends.
  ASSERT_TRUE(window_->Measuring());
  EXPECT_EQ(measure->text(), "Cancel");
  EXPECT_FALSE(Action("ToolButton1")->isEnabled());
  EXPECT_FALSE(Widget<QSpinBox>("SpinEdit1")->isEnabled());
  EXPECT_FALSE(Widget<QGroupBox>("GrafikRadio")->isEnabled());
  WaitWhileMeasuring();
  EXPECT_EQ(measure->text(), "Measure");
  EXPECT_TRUE(Action("ToolButton1")->isEnabled());
  EXPECT_TRUE(Widget<QSpinBox>("SpinEdit1")->isEnabled());

  auto* line = Widget<QLineEdit>("lblMeasured");
  ASSERT_NE(line, nullptr);
  // The match object keeps iterators into this string, so it has to be a named variable that
  // outlives the use of m[1] below.
  const std::string text = line->text().toStdString();
  std::smatch m;
  ASSERT_TRUE(std::regex_search(text, m, std::regex(R"(^Measured: (\d+\.\d) km/h)"))) << text;
  // The margin is 3 % of the simulated speed, so 145.5 to 154.5 km/h passes.
  EXPECT_NEAR(std::stod(m[1]), 150, 4.5);
  EXPECT_TRUE(line->isReadOnly());
  line->selectAll();
  EXPECT_EQ(line->selectedText(), line->text());
  EXPECT_EQ(line->toolTip().toStdString(),
            text +
                "\n\nSelect the result to copy it; a double click shows the next pass that "
                "lies outside the part shown");
  // Below the picture and the hint, above the status bar, clear of the temperature.
  const QRect place = line->geometry();
  for (const char* other : {"Image1", "lblInfo", "SpinEdit1", "Label2", "DegreesC", "StatusBar1"})
    EXPECT_FALSE(place.intersects(Widget<QWidget>(other)->geometry())) << other;
  EXPECT_TRUE(line->isVisible());

  // The fitted curves show in the picture.
  const QImage shown = Widget<QWidget>("Image1")->grab().toImage();
  // Counts the pixels that have exactly the curve colour; a few stray ones are not enough, as more
  // than 300 are required in a picture 615 columns wide.
  int curve = 0;
  for (int y = 0; y < shown.height(); ++y)
    for (int x = 0; x < shown.width(); ++x)
      curve += shown.pixelColor(x, y) == QColor(0x00, 0x80, 0xFF) ? 1 : 0;
  EXPECT_GT(curve, 300);

  // The same action reads Cancel during a run, so this second start has to come after the wait
  // above. Escape then ends the run, and waiting again lets the worker finish before the text is
  // read.
  measure->trigger();
  ASSERT_TRUE(window_->Measuring());
  QTest::keyClick(view_.get(), Qt::Key_Escape);
  WaitWhileMeasuring();
  EXPECT_EQ(line->text(), "Cancelled");
}

TEST(LabelFontTest, TheBakedLabelFontIsTheWindowFontWithoutAntiAliasing) {
  const LabelFont baked;
  const QtGlyphSet live(WindowFont());
  // Stops here if the heights differ, since the ink of glyphs of unequal height could not agree
  // and each character below would report a failure.
  ASSERT_EQ(baked.Height(), live.Height());
  EXPECT_GE(baked.Height(), 9);
  EXPECT_LE(baked.Height(), 21);  // a label fits below the axis
  // Covers the 95 printable ASCII characters. The last, '~', is 126, so the increment after it
  // still fits into a signed char and the loop ends.
  for (char c = ' '; c <= '~'; ++c) {
    EXPECT_EQ(baked.Get(c).advance, live.Get(c).advance) << c;
    EXPECT_EQ(baked.Get(c).ink, live.Get(c).ink) << c;
  }
  // Two blank fonts would pass the comparison above as well, so one digit is checked to have more
  // than 8 inked pixels.
  const Glyph& zero = baked.Get('0');
  EXPECT_GT(std::count(zero.ink.begin(), zero.ink.end(), 1), 8);  // the digit is inked
}

}  // namespace
}  // namespace sonavel
