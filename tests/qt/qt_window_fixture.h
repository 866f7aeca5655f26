#pragma once

// The window on Qt's offscreen platform, started as a program starts it, for
// the tests of the real widgets.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QLabel>
#include <QMimeData>
#include <QTest>
#include <QTimer>
#include <QTranslator>
#include <QUrl>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/label_font.h"
#include "app/qt/qt_glyphs.h"
#include "app/qt/qt_language.h"
#include "app/qt/qt_platform.h"
#include "app/qt/sonavel_view.h"
#include "app/window/sonavel_window.h"
#include "support/temp_dir.h"

namespace sonavel::test {

// Answers the next modal dialog as soon as it is up: `answer` gets it.
template <typename Dialog>
void WhenModal(std::function<void(Dialog*)> answer) {
  QTimer::singleShot(0, [answer] {
    auto* dialog = qobject_cast<Dialog*>(QApplication::activeModalWidget());
    if (dialog == nullptr) {
      WhenModal<Dialog>(answer);  // not up yet
      return;
    }
    answer(dialog);
  });
}

// Counts the dialogs of a kind that come up while it lives, and closes each
// as soon as it shows.
template <typename Dialog>
class DialogCounter : public QObject {
 public:
  DialogCounter() { qApp->installEventFilter(this); }
  ~DialogCounter() override { qApp->removeEventFilter(this); }
  int count = 0;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Show)
      if (auto* dialog = qobject_cast<Dialog*>(watched)) {
        ++count;
        QTimer::singleShot(0, dialog, [dialog] { dialog->reject(); });
      }
    return false;
  }
};

// The real services, counting what keys and menus start; exit only counts,
// since the tests' application goes on.
class CountingPlatform : public QtPlatform {
 public:
  using QtPlatform::QtPlatform;
  void PlaySound(const RecordingSamples& recording) override {
    ++plays;
    QtPlatform::PlaySound(recording);
  }
  void CopyPicture(std::span<const uint32_t> pixels, int width, int height) override {
    ++copies;
    QtPlatform::CopyPicture(pixels, width, height);
  }
  void Quit() override { ++quits; }
  int plays = 0, copies = 0, quits = 0;
};

class QtWindowTest : public ::testing::Test {
 protected:
  void TearDown() override {
    view_.reset();
    window_.reset();
    qt_language_.reset();
  }

  std::string Write(const std::string& name, const std::vector<uint8_t>& bytes) {
    return dir_.Write(name, bytes);
  }

  // Starts the window as the program of that edition does.
  void Start(const Edition& edition, std::vector<std::string> arguments) {
    platform_.SetEdition(edition);
    qt_language_ = InstallQtTranslations(edition);
    window_ = std::make_unique<TSonavel>(*state_, platform_, edition, glyphs_);
    view_ = std::make_unique<SonavelView>(*window_, font_);
    platform_.SetWindow(view_.get());
    window_->Guarded([&] { window_->FormCreate(arguments); });
    view_->show();
    QApplication::processEvents();
  }

  template <typename T>
  T* Widget(const std::string& name) {
    return qobject_cast<T*>(view_->WidgetOf(name));
  }
  QAction* Action(const std::string& name) {
    return view_->findChild<QAction*>(QString::fromStdString(name));
  }
  // Makes the window the active one, so that keys reach it: the event loop
  // runs until it is, however long a busy machine takes; a hang is ctest's
  // timeout to catch.
  void Activate() {
    view_->activateWindow();
    while (!view_->isActiveWindow()) QTest::qWait(10);
  }
  // Lets the event loop run until the measurement's worker has ended.
  void WaitWhileMeasuring() {
    while (window_->Measuring()) QTest::qWait(10);
  }
  QLabel* Panel(int i) { return view_->findChild<QLabel*>(QString("StatusPanel%1").arg(i)); }

  // Drops the URLs onto the window as a file manager does; whether the drop
  // was taken. What it opens opens once the event loop runs.
  bool Drop(const QList<QUrl>& urls) {
    QMimeData data;
    data.setUrls(urls);
    QDragEnterEvent enter(QPoint(400, 200), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(view_.get(), &enter);
    QDropEvent drop(QPointF(400, 200), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(view_.get(), &drop);
    EXPECT_EQ(enter.isAccepted(), drop.isAccepted());
    QApplication::processEvents();
    return drop.isAccepted();
  }

  test::TempDir dir_{"sonavel-qt-test"};
  std::unique_ptr<AnalysisState> state_ = NewAnalysisState();
  QFont font_ = WindowFont();
  LabelFont glyphs_;
  CountingPlatform platform_{kEnglishEdition};
  std::unique_ptr<QTranslator> qt_language_;
  std::unique_ptr<TSonavel> window_;
  std::unique_ptr<SonavelView> view_;
};

}  // namespace sonavel::test
