#pragma once

#include <QTranslator>
#include <memory>

#include "controls/edition.h"

namespace sonavel {

// Qt's own buttons and dialogs in the edition's language: the translator,
// installed in the application until it is destroyed; nullptr where the
// edition keeps Qt's English or the system lacks the translation.
std::unique_ptr<QTranslator> InstallQtTranslations(const Edition& edition);

}  // namespace sonavel
