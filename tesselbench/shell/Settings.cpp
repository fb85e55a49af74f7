/*
 * Locates the bench's settings files under SettingsDir and reads and writes the language mark and
 * the dialogs' control values in them. The language is read through TIniFile and written through
 * QSettings, both on the same locale.ini. Control values go through LoadControls and SaveControls
 * inside the bench group of Tests.conf.
 */
#include "tesselbench/shell/Settings.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>

#include "common/config/IniFile.h"
#include "common/config/Paths.h"
#include "tesselbench/shell/Persistence.h"

QString BenchSettingsFileName() {
  return QString::fromStdString(SettingsDir()) + QStringLiteral("/Tests.conf");
}

QString LocaleIniFileName() {
  return QString::fromStdString(SettingsDir()) + QStringLiteral("/Tessel/locale.ini");
}

QString ReadLanguage() {
  const QString FileName = LocaleIniFileName();
  QDir().mkpath(QFileInfo(FileName).path());
  const TIniFile Ini = TIniFile::Load(FileName.toStdString());
  const QString Lang = QString::fromStdString(Ini.Read("Locale", "Lang", "RU"));
  // Any value other than exactly "EN", lower-case "en" included, reads as "RU".
  return Lang == QStringLiteral("EN") ? QStringLiteral("EN") : QStringLiteral("RU");
}

bool WriteLanguage(const QString& Lang) {
  const QString FileName = LocaleIniFileName();
  QDir().mkpath(QFileInfo(FileName).path());
  QSettings Ini(FileName, QSettings::IniFormat);
  // The value is normalised the same way before it is written, so this function only ever puts
  // "RU" or "EN" into the file.
  Ini.setValue(QStringLiteral("Locale/Lang"),
               Lang == QStringLiteral("EN") ? QStringLiteral("EN") : QStringLiteral("RU"));
  // sync flushes now, so that status() reports this write's own result.
  Ini.sync();
  return Ini.status() == QSettings::NoError;
}

void LoadBenchControls(QWidget* Dialog) {
  QSettings S(BenchSettingsFileName(), QSettings::IniFormat);
  S.beginGroup(QString::fromLatin1(kBenchSettingsGroup));
  LoadControls(Dialog, S);
}

void SaveBenchControls(QWidget* Dialog) {
  QSettings S(BenchSettingsFileName(), QSettings::IniFormat);
  S.beginGroup(QString::fromLatin1(kBenchSettingsGroup));
  SaveControls(Dialog, S);
  S.endGroup();
  S.sync();
}
