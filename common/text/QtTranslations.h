#pragma once
// Qt's own texts (stock buttons, "Connection refused" of its sockets, the
// file dialogs) in the program's language, from the translations Qt ships
// (Debian's qt6-translations-l10n).

#include <QString>

namespace varkon {

// Installs Qt's translation for the language the program speaks now
// (ProgramLanguage) into the running application, replacing the one installed
// before. English needs none. Returns false where Qt has no translation for
// the language (the package is missing): Qt's texts then stay English.
bool LoadQtTranslations();

// The same from a folder of Qt's .qm files of one's own (empty: Qt's own).
bool LoadQtTranslations(const QString& Folder);

}  // namespace varkon
