// The toolkit's tests run in one QApplication on Qt's offscreen platform: no
// display is needed. Settings (the open dialog's folder, Qt's own dialog
// history) go to a folder of the run's own, never to the user's.
#include <gtest/gtest.h>

#include <QApplication>
#include <QSettings>

#include "support/temp_dir.h"

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  const sonavel::test::TempDir config("sonavel-qt-config");
  qputenv("XDG_CONFIG_HOME", QByteArray::fromStdString(config.Path().string()));
  const QString settings = QString::fromStdString(config.Path().string());
  QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, settings);
  QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, settings);
  QApplication application(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
