#include "app/qt/qt_platform.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QPainter>
#include <QPrintDialog>
#include <QScreen>
#include <QSettings>
#include <QStandardPaths>
#include <QThread>
#include <cmath>

#include "app/qt/qt_picture.h"
#include "app/qt/sound_player.h"
#include "controls/errors.h"
#include "controls/number_format.h"

namespace sonavel {

void QtPlatform::Sleep(int milliseconds) {
  QThread::msleep(static_cast<unsigned long>(milliseconds));
}

int QtPlatform::PixelsPerInch() {
  const QScreen* screen = QGuiApplication::primaryScreen();
  return screen ? static_cast<int>(std::lround(screen->logicalDotsPerInchX())) : 96;
}

ScreenSize QtPlatform::Screen() {
  const QScreen* screen = QGuiApplication::primaryScreen();
  if (screen == nullptr) return {};
  return {screen->geometry().width(), screen->geometry().height()};
}

Rect QtPlatform::AvailableArea() {
  const QScreen* screen =
      window_ && window_->screen() ? window_->screen() : QGuiApplication::primaryScreen();
  if (screen == nullptr) return {};
  const QRect area = screen->availableGeometry();
  return {area.x(), area.y(), area.width(), area.height()};
}

namespace {

// The folders the open and the save dialog were last left in, kept between runs.
constexpr const char* kLastFolderKey = "OpenDialog/LastFolder";
constexpr const char* kLastSaveFolderKey = "SaveDialog/LastFolder";

QSettings ProgramSettings() { return QSettings("Sonavel", "Sonavel"); }

// The folder kept under `key`, when it is still there.
QString KeptFolder(const char* key) {
  const QString folder = ProgramSettings().value(key).toString();
  return !folder.isEmpty() && QFileInfo(folder).isDir() ? folder : QString();
}

}  // namespace

std::optional<std::string> QtPlatform::OpenFileDialog(const std::string& title,
                                                      const std::string& filter,
                                                      const std::string& file_name) {
  QFileDialog dialog(window_, QString::fromStdString(title));
  dialog.setFileMode(QFileDialog::ExistingFile);
  // The window's own filter first; the decoder opens all the others too.
  dialog.setNameFilters({QString::fromStdString(filter),
                         QString::fromStdString(edition_->Desktop.AllRecordingsFilter) + " (" +
                             kAllRecordingsPatterns + ")"});
  if (const QString last = KeptFolder(kLastFolderKey); !last.isEmpty()) dialog.setDirectory(last);
  dialog.selectFile(QString::fromStdString(file_name));
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
  const QString chosen = dialog.selectedFiles().front();
  ProgramSettings().setValue(kLastFolderKey, QFileInfo(chosen).absolutePath());
  return chosen.toStdString();
}

// Starts where the last picture was saved, else where the last recording came from.
std::optional<std::string> QtPlatform::SaveFileDialog(const std::string& title,
                                                      const std::string& filter,
                                                      const std::string& file_name) {
  QFileDialog dialog(window_, QString::fromStdString(title));
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  dialog.setFileMode(QFileDialog::AnyFile);
  const QString patterns = QString::fromStdString(filter);
  dialog.setNameFilter(patterns);
  // A name typed without the extension gets the filter's (its first).
  if (patterns.startsWith("*.")) dialog.setDefaultSuffix(patterns.mid(2).section(' ', 0, 0));
  QString folder = KeptFolder(kLastSaveFolderKey);
  if (folder.isEmpty()) folder = KeptFolder(kLastFolderKey);
  if (!folder.isEmpty()) dialog.setDirectory(folder);
  dialog.selectFile(QString::fromStdString(file_name));
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
  const QString chosen = dialog.selectedFiles().front();
  ProgramSettings().setValue(kLastSaveFolderKey, QFileInfo(chosen).absolutePath());
  return chosen.toStdString();
}

void QtPlatform::CopyPicture(std::span<const uint32_t> pixels, int width, int height) {
  const QImage image = PictureImage(pixels, width, height);
  if (!image.isNull()) QGuiApplication::clipboard()->setImage(image);
}

void QtPlatform::ShowAbout(const std::string& title, const std::string& text) {
  // The text separates its lines with a carriage return alone.
  QString lines = QString::fromStdString(text);
  lines.replace('\r', '\n');
  QMessageBox box(QMessageBox::NoIcon, QString::fromStdString(title), lines, QMessageBox::Ok,
                  window_);
  box.exec();
}

void QtPlatform::ShowError(const std::string& title, const std::string& message) {
  QMessageBox box(QMessageBox::Critical, QString::fromStdString(title),
                  QString::fromStdString(message), QMessageBox::Ok, window_);
  box.exec();
}

bool QtPlatform::PrintDialog() {
  QPrintDialog dialog(&printer_, window_);
  return dialog.exec() == QDialog::Accepted;
}

// The window as an image, as large as fits on the page, keeping its proportions.
void QtPlatform::PrintWindow() {
  if (window_ == nullptr) return;
  const QPixmap picture = window_->grab();
  QPainter painter;
  if (!painter.begin(&printer_)) throw SonavelError(edition_->Desktop.PrinterNotStarted);
  const QRect page = painter.viewport();
  const QSize size = picture.size().scaled(page.size(), Qt::KeepAspectRatio);
  painter.drawPixmap(QRect(page.topLeft(), size), picture);
  painter.end();
}

void QtPlatform::PlaySound(const RecordingSamples& recording) {
  PlayRecording(recording, edition_->Playback, sound_device_);
}

// Paints and window-system events are handled; the user's clicks and keys
// wait in the queue until the handler has ended, and come then in order.
void QtPlatform::KeepResponsive() {
  QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

// Among the user's music, where a flyer looks for sound, in a folder of
// its own so that the day's recordings stay together.
std::string QtPlatform::RecordingsFolder() {
  QString music = QStandardPaths::writableLocation(QStandardPaths::MusicLocation);
  if (music.isEmpty()) music = QDir::homePath();
  const QString folder = QDir(music).filePath("Sonavel");
  if (!QDir().mkpath(folder)) {
    std::string message = edition_->Listen.NoFolder;
    ReplaceAll(message, "{folder}", QFile::encodeName(folder).toStdString());
    throw SonavelError(message);
  }
  return QFile::encodeName(folder).toStdString();
}

void QtPlatform::Quit() { QApplication::exit(0); }

}  // namespace sonavel
