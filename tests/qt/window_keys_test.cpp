// The window's keys on Qt's offscreen platform: the tool bar's shortcuts, the
// typed temperature, and the German program's Qt dialogs and texts.
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLibraryInfo>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPushButton>
#include <QSpinBox>
#include <filesystem>

#include "app/window/window_layout.h"
#include "qt_window_fixture.h"
#include "support/alsa_file_device.h"
#include "support/wav_builder.h"

namespace sonavel {
namespace {

namespace fs = std::filesystem;

// Closes every file and print dialog as soon as it shows, counting them.
class DialogWatch : public QObject {
 public:
  // Installed on the application object, the filter sees the events of every widget, so it catches
  // dialogs that the window's handlers create and never hand out.
  DialogWatch() { qApp->installEventFilter(this); }
  ~DialogWatch() override { qApp->removeEventFilter(this); }
  int opens = 0, saves = 0, prints = 0;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() != QEvent::Show) return false;
    // Both kinds counted below are QDialogs, so this pointer is not null once one of those
    // branches has been taken.
    auto* dialog = qobject_cast<QDialog*>(watched);
    if (auto* files = qobject_cast<QFileDialog*>(watched))
      ++(files->acceptMode() == QFileDialog::AcceptSave ? saves : opens);
    else if (qobject_cast<QPrintDialog*>(watched) != nullptr)
      ++prints;
    else
      return false;
    // Show arrives while the dialog is still being brought up, so the reject waits for the next
    // turn of the event loop. With the dialog as context object, the call is dropped if the dialog
    // is destroyed first.
    QTimer::singleShot(0, dialog, [dialog] { dialog->reject(); });
    // False lets the event go on to the dialog, which shows as usual before it is closed.
    return false;
  }
};

// A window has to be started before Temperature() or Refreshes() is called: both go through
// pointers that are null until then and again after TearDown().
class WindowKeysTest : public test::QtWindowTest {
 protected:
  // The window of the edition with a recording, and playback into a file.
  void StartWithRecording(const Edition& edition) {
    platform_.SetSoundDevice(test::RawFileDevice(dir_.Path() / "played.raw"));
    const std::string path = Write("pass.wav", test::ToneWav(2, 44100, 16, 20000));
    // An edition that takes no path from its arguments asks for the file while it starts, and
    // Start does not return until that dialog is closed, so the answer is armed first. Armed for
    // the other edition, it would keep polling and answer a later file dialog, such as the one
    // Ctrl+O opens.
    if (!edition.ReadsCommandLine)
      test::WhenModal<QFileDialog>([path](QFileDialog* dialog) {
        dialog->selectFile(QString::fromStdString(path));
        // QFileDialog declares accept() protected; through the base class the same virtual
        // function can be called.
        static_cast<QDialog*>(dialog)->accept();
      });
    Start(edition, {path});
    ASSERT_TRUE(state_->FileValid);
    Activate();
  }

  // The key as the user presses it: to the focused widget, else the window.
  void Press(QKeyCombination key) {
    // focusWidget() is null when no widget has the focus.
    QWidget* focused = QApplication::focusWidget();
    QTest::keyClick(focused ? focused : view_.get(), key.key(), key.keyboardModifiers());
    QApplication::processEvents();
  }

  QSpinBox* Temperature() { return Widget<QSpinBox>("SpinEdit1"); }
  // A running total since the window was made, so a test compares the counts before and after a
  // key.
  int Refreshes() { return window_->Controls().Image1.ShowCount(); }
};

// What a key started, counted by kind.
struct Effects {
  int opens = 0, saves = 0, prints = 0, plays = 0, refreshes = 0, copies = 0, quits = 0;
};

// The member pointer picks the one counter of Effects that the row is about, so a single loop can
// check every kind of key.
struct KeyCase {
  const char* name;
  const Edition& edition;
  QKeyCombination key;
  int Effects::*effect;
  const char* button;  // the tool bar button it belongs to; nullptr: none
};

// Rows with a button run twice, enabled and disabled, and the two without one run once: 6 x 2 + 2
// = 14 windows.
const KeyCase kKeys[] = {
    {"Ctrl+O opens", kEnglishEdition, Qt::CTRL | Qt::Key_O, &Effects::opens, "ToolButton1"},
    {"Space plays", kEnglishEdition, QKeyCombination(Qt::Key_Space), &Effects::plays,
     "ToolButton2"},
    {"F5 refreshes", kEnglishEdition, QKeyCombination(Qt::Key_F5), &Effects::refreshes,
     "ToolButton3"},
    {"Ctrl+P prints", kGermanEdition, Qt::CTRL | Qt::Key_P, &Effects::prints, "ToolButton4"},
    {"Ctrl+Q exits", kEnglishEdition, Qt::CTRL | Qt::Key_Q, &Effects::quits, "ToolButton5"},
    {"Ctrl+S saves", kEnglishEdition, Qt::CTRL | Qt::Key_S, &Effects::saves, nullptr},
    {"Ctrl+C copies", kEnglishEdition, Qt::CTRL | Qt::Key_C, &Effects::copies, nullptr},
    {"German Space plays", kGermanEdition, QKeyCombination(Qt::Key_Space), &Effects::plays,
     "ToolButton2"},
};

TEST_F(WindowKeysTest, EachKeyReachesItsHandlerAndADisabledButtonsKeyDoesNothing) {
  for (const KeyCase& c : kKeys) {
    for (const bool enabled : {true, false}) {
      if (!enabled && c.button == nullptr) continue;
      SCOPED_TRACE(std::string(c.name) + (enabled ? "" : ", button disabled"));
      StartWithRecording(c.edition);
      // Find returns the control by name; the cast holds because each button named in the table is
      // a ToolButton.
      if (!enabled) static_cast<ToolButton*>(window_->Controls().Find(c.button))->SetEnabled(false);
      // A check box has the focus: Space plays all the same.
      Widget<QCheckBox>("CFARCheckBox")->setFocus();
      const bool ticked = window_->Controls().CFARCheckBox.Checked();
      // Created only after the start, since it would otherwise count and reject the file dialog
      // through which the German program gets its recording.
      DialogWatch dialogs;
      // Starting may already have shown the picture, so only the difference counts.
      const int refreshes_before = Refreshes();
      Press(c.key);
      // The values are matched by position and must keep the order of the fields in Effects.
      Effects seen{dialogs.opens,
                   dialogs.saves,
                   dialogs.prints,
                   platform_.plays,
                   Refreshes() - refreshes_before,
                   platform_.copies,
                   platform_.quits};
      EXPECT_EQ(seen.*c.effect > 0, enabled);
      // The key was the shortcut's, not the box's; without the shortcut it is the box's.
      if (c.key.key() == Qt::Key_Space) {
        // Enabled, the tick is unchanged: true == true. Disabled, Space reaches the box and flips
        // it: false == false.
        EXPECT_EQ(window_->Controls().CFARCheckBox.Checked() == ticked, enabled);
      }
      // Ends this window before the next pass starts one. The framework calls TearDown again after
      // the test, which then only resets pointers that are already null.
      TearDown();
      // The platform object outlives the windows of the loop, so its counts would carry over into
      // the next pass.
      platform_.plays = platform_.copies = platform_.quits = 0;
    }
  }
}

TEST_F(WindowKeysTest, PrintHasNoKeyInTheEnglishProgramWhichHasNoPrintButton) {
  StartWithRecording(kEnglishEdition);
  DialogWatch dialogs;
  Press(Qt::CTRL | Qt::Key_P);
  EXPECT_EQ(dialogs.prints, 0);
  // The button is absent altogether, not merely disabled: the window has no action of that name.
  EXPECT_EQ(Action("ToolButton4"), nullptr);
}

TEST_F(WindowKeysTest, WithoutARecordingTheKeysThatKeepThePictureDoNothing) {
  platform_.SetSoundDevice(test::RawFileDevice(dir_.Path() / "played.raw"));
  // PathOf only names the file; nothing writes it, so the load leaves FileValid false.
  Start(kEnglishEdition, {dir_.PathOf("missing.wav")});
  ASSERT_FALSE(state_->FileValid);
  Activate();
  DialogWatch dialogs;
  for (QKeyCombination key : {Qt::CTRL | Qt::Key_S, Qt::CTRL | Qt::Key_C,
                              QKeyCombination(Qt::Key_Space), QKeyCombination(Qt::Key_F5)})
    Press(key);
  EXPECT_EQ(dialogs.saves, 0);
  EXPECT_EQ(platform_.copies, 0);
  EXPECT_EQ(platform_.plays, 0);
}

TEST_F(WindowKeysTest, TheToolTipsNameTheKeysAndTheHintsStayAsTheyAre) {
  StartWithRecording(kEnglishEdition);
  const std::pair<const char*, const char*> tips[] = {
      {"ToolButton1", "Open New WAV File (Ctrl+O)"},
      {"ToolButton2", "Listen to WAV File (Space)"},
      {"ToolButton3", "Refresh the Diagram (F5)"},
      {"MeasureButton", "Measure the speed of the whole recording automatically (Ctrl+M)"},
      {"ToolButton8", "Help"},
      {"ToolButton5", "Exit (Ctrl+Q)"},
  };
  for (const auto& [name, tip] : tips) {
    EXPECT_EQ(Action(name)->toolTip().toStdString(), tip) << name;
    // The key is added to the action's tool tip only; the control's hint stays equal to the
    // layout's text.
    EXPECT_EQ(window_->Controls().Find(name)->Hint(), LayoutOf(kEnglishEdition, name)->hint);
  }
  // The cancel hint names its own key.
  window_->Controls().MeasureButton.SetHint("Cancel the measurement (Esc)");
  // The hint comes through exactly as set, with no "(Ctrl+M)" after it.
  EXPECT_EQ(Action("MeasureButton")->toolTip(), "Cancel the measurement (Esc)");
}

TEST_F(WindowKeysTest, SpaceInTheTemperatureFieldIsNotPlay) {
  StartWithRecording(kEnglishEdition);
  Temperature()->setFocus();
  ASSERT_TRUE(Temperature()->hasFocus());
  Press(QKeyCombination(Qt::Key_Space));
  EXPECT_EQ(platform_.plays, 0);
  // 72 is the English program's starting value, so the space changed nothing in the field either.
  EXPECT_EQ(window_->Controls().SpinEdit1.Value(), 72);
}

struct TypedCase {
  const char* name;
  const Edition& edition;
  const char* typed;
  bool enter;  // else the focus leaves
  int taken;
  const char* note = "";  // under the field when the typed value is refused
};

// Traced for "200": the value stays 72 while typing, Enter refuses it, field and control show 72
// with the note visible, and the Up key then gives 73 and hides the note.
TEST_F(WindowKeysTest, ATypedTemperatureCountsWhenConfirmedAndOneOutsideTheRangeIsRefusedWhole) {
  const TypedCase cases[] = {
      {"Enter", kEnglishEdition, "95", true, 95},
      {"focus leaves", kEnglishEdition, "50", false, 50},
      {"beyond the top", kEnglishEdition, "200", true, 72, "200 not taken: 0 to 120 °F"},
      {"below zero", kEnglishEdition, "-5", true, 72, "-5 not taken: 0 to 120 °F"},
      {"German Enter", kGermanEdition, "-12", true, -12},
      {"German beyond the top", kGermanEdition, "45", true, 15,
       "45 nicht übernommen: −20 bis 40 °C"},
      {"German below the range", kGermanEdition, "-35", false, 15,
       "-35 nicht übernommen: −20 bis 40 °C"},
  };
  for (const TypedCase& c : cases) {
    SCOPED_TRACE(c.name);
    StartWithRecording(c.edition);
    WindowControls& w = window_->Controls();
    // The value and its echo are read before typing, as the reference for what must not change
    // yet.
    const int start = w.SpinEdit1.Value();
    const std::string echo = w.DegreesC.Caption();
    QSpinBox* box = Temperature();
    box->setFocus();
    // With everything selected, the typed text replaces the old number instead of being added to
    // it.
    box->selectAll();
    QTest::keyClicks(box, c.typed);
    // Not taken while typing.
    EXPECT_EQ(w.SpinEdit1.Value(), start);
    EXPECT_EQ(w.DegreesC.Caption(), echo);
    if (c.enter)
      QTest::keyClick(box, Qt::Key_Return);
    else
      Widget<QWidget>("lblMeasured")->setFocus();
    QApplication::processEvents();
    // The control, the box's value and its text must agree; after a refusal the text has to return
    // to the old number too.
    EXPECT_EQ(w.SpinEdit1.Value(), c.taken);
    EXPECT_EQ(box->value(), c.taken);
    EXPECT_EQ(box->text().toStdString(), std::to_string(c.taken));
    // The echo changes exactly when the value does: for 95 both sides are true, for 200 both are
    // false.
    if (c.edition.ShowsDegreesC) {
      EXPECT_EQ(w.DegreesC.Caption() != echo, c.taken != start);
    }
    // A refusal says so in red over the field, until a value is taken.
    auto* note = Widget<QLabel>("lblTemperatureNote");
    EXPECT_EQ(note->text().toStdString(), c.note);
    EXPECT_EQ(note->isVisible(), std::string(c.note) != "");
    // The arrows step as before, at once.
    box->setFocus();
    // No case leaves the value at the top of its range, so there is room for one step up.
    QTest::keyClick(box, Qt::Key_Up);
    EXPECT_EQ(w.SpinEdit1.Value(), c.taken + 1);
    EXPECT_FALSE(note->isVisible());
    TearDown();
  }
}

TEST_F(WindowKeysTest, TheTemperatureEchoFollowsATypedValue) {
  StartWithRecording(kEnglishEdition);
  Temperature()->setFocus();
  Temperature()->selectAll();
  QTest::keyClicks(Temperature(), "59");
  // Key_Enter is the keypad's key, where the cases above use Key_Return; both confirm.
  QTest::keyClick(Temperature(), Qt::Key_Enter);
  // (59 - 32) x 5 / 9 = 15.0.
  EXPECT_EQ(Widget<QLabel>("DegreesC")->text(), "= 15.0°C");
}

// The translation of Qt's own texts that the German program loads.
bool GermanQtTranslationThere() {
  return fs::exists(fs::path(QLibraryInfo::path(QLibraryInfo::TranslationsPath).toStdString()) /
                    "qtbase_de.qm");
}

// Button texts mark their shortcut letter with an ampersand, so "&Open" becomes "Open". The text
// is taken by value because remove() changes it in place.
QString Plain(QString text) { return text.remove('&'); }

TEST_F(WindowKeysTest, TheGermanProgramsQtDialogsSpeakGerman) {
  if (!GermanQtTranslationThere()) GTEST_SKIP() << "no qtbase_de.qm (qt6-translations-l10n)";
  const std::string path = Write("Vorbeiflug.wav", test::ToneWav(2, 44100, 16, 20000));
  QString open_accept, open_cancel, second_filter;
  // The references stay valid because the answer runs inside Start, while the dialog is open; the
  // strings are filled when Start returns.
  test::WhenModal<QFileDialog>([&](QFileDialog* dialog) {
    auto* buttons = dialog->findChild<QDialogButtonBox*>();
    open_accept = Plain(buttons->button(QDialogButtonBox::Open)->text());
    open_cancel = Plain(buttons->button(QDialogButtonBox::Cancel)->text());
    // value(1) gives an empty string when there is no second filter, so the check below fails
    // instead of reading past the list.
    second_filter = dialog->nameFilters().value(1);
    dialog->selectFile(QString::fromStdString(path));
    static_cast<QDialog*>(dialog)->accept();
  });
  Start(kGermanEdition, {});
  ASSERT_TRUE(state_->FileValid);
  EXPECT_EQ(open_accept, "Öffnen");
  EXPECT_EQ(open_cancel, "Abbrechen");
  EXPECT_TRUE(second_filter.startsWith("Alle Ton- und Videodateien (*.wav "))
      << second_filter.toStdString();
  EXPECT_EQ(Action("ToolButton1")->toolTip(), "WAV-File laden (Strg+O)");
  EXPECT_EQ(Action("ToolButton2")->toolTip(), "Sound abspielen (Leertaste)");

  Activate();
  QString title, name, save_accept;
  // Armed before the key is pressed, because Press does not return until the save dialog has
  // closed.
  test::WhenModal<QFileDialog>([&](QFileDialog* dialog) {
    title = dialog->windowTitle();
    // The proposed name is the recording's with the extension changed: Vorbeiflug.wav gives
    // Vorbeiflug.png.
    name = QFileInfo(dialog->selectedFiles().value(0)).fileName();
    save_accept =
        Plain(dialog->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Save)->text());
    static_cast<QDialog*>(dialog)->reject();
  });
  Press(Qt::CTRL | Qt::Key_S);
  EXPECT_EQ(title, "Grafik speichern");
  EXPECT_EQ(name, "Vorbeiflug.png");
  EXPECT_EQ(save_accept, "Speichern");
}

TEST_F(WindowKeysTest, TheEnglishProgramsQtDialogsStayEnglish) {
  QString cancel;
  test::WhenModal<QFileDialog>([&](QFileDialog* dialog) {
    cancel =
        Plain(dialog->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Cancel)->text());
    static_cast<QDialog*>(dialog)->reject();
  });
  // Without an argument this program asks for a file as well, which brings up the dialog to read.
  // Had none come, cancel would be empty and the last check would fail.
  Start(kEnglishEdition, {});
  EXPECT_EQ(qt_language_, nullptr);
  EXPECT_EQ(cancel, "Cancel");
}

TEST_F(WindowKeysTest, TheGermanProgramTellsOfAFailedPlaybackInGerman) {
  StartWithRecording(kGermanEdition);
  // Replaces the file device only after the start, so that just the playback fails.
  platform_.SetSoundDevice("sonavel_no_such_device");
  QString text;
  test::WhenModal<QMessageBox>([&](QMessageBox* box) {
    text = box->text();
    box->accept();
  });
  // trigger() returns once the message box is closed, so the text has been read by then.
  Action("ToolButton2")->trigger();
  EXPECT_TRUE(text.startsWith("Das Tongerät \"sonavel_no_such_device\" lässt sich nicht öffnen: "))
      << text.toStdString();
  // The player's message carries no full stop; the box adds it.
  EXPECT_TRUE(text.endsWith('.'));
}

}  // namespace
}  // namespace sonavel
