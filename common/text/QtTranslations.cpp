/*
 * Installs Qt's own translation for the program's current language, keeping at most one such
 * translator installed at a time in gQtTranslator and replacing it on each call.
 */
#include "common/text/QtTranslations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

#include <memory>

#include "common/text/Intl.h"

namespace varkon {

namespace {
std::unique_ptr<QTranslator> gQtTranslator;
}

bool LoadQtTranslations() { return LoadQtTranslations(QString()); }

bool LoadQtTranslations(const QString& Folder) {
  // The old translator is removed even when the new language is English, so Qt's texts go back to
  // English.
  if (gQtTranslator) {
    QCoreApplication::removeTranslator(gQtTranslator.get());
    gQtTranslator.reset();
  }
  const QString language = QString::fromStdString(ProgramLanguage());
  if (language == QLatin1String("en")) return true;
  const QString folder =
      Folder.isEmpty() ? QLibraryInfo::path(QLibraryInfo::TranslationsPath) : Folder;
  auto translator = std::make_unique<QTranslator>();
  // "qt_<lang>" gathers the translations of Qt's modules (qtbase, ...).
  if (!translator->load(QLocale(language), QStringLiteral("qt"), QStringLiteral("_"), folder))
    return false;
  QCoreApplication::installTranslator(translator.get());
  // A failed load returns before this point, leaving no translator installed.
  gQtTranslator = std::move(translator);
  return true;
}

}  // namespace varkon
