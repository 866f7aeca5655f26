/*
 * Loads Qt's own translation for the edition's language and installs it for the whole application.
 */
#include "app/qt/qt_language.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>

namespace sonavel {

std::unique_ptr<QTranslator> InstallQtTranslations(const Edition& edition) {
  if (edition.Desktop.QtLanguage.empty()) return nullptr;
  auto translator = std::make_unique<QTranslator>();
  const QLocale language(QString::fromStdString(edition.Desktop.QtLanguage));
  if (!translator->load(language, "qtbase", "_",
                        QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
    return nullptr;
  // The application does not own the translator, so the caller must keep the result for as long as
  // the texts are needed.
  QCoreApplication::installTranslator(translator.get());
  return translator;
}

}  // namespace sonavel
