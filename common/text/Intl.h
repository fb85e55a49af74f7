#pragma once
// The message catalogue. Every user-visible text is written in the code as its
// Russian original, which is also its gettext message id:
//
//   ShowMessage(_("Нет связи"));
//
// Without a catalogue for the chosen language the Russian text comes back.

#include <string>

namespace varkon {

// Binds the program's text domain to its catalogue folder (CatalogueDir) and
// makes it the default domain. Takes the language from the usual LANGUAGE /
// LC_ALL / LC_MESSAGES / LANG environment; where the process would run under
// the plain C locale (in which gettext ignores LANGUAGE), LC_MESSAGES is
// switched to C.UTF-8 so that the chosen language applies. The system's own
// texts (strerror) follow the program's language: a program that has no
// catalogue for the chosen language speaks Russian, and so does the C library.
void InitCatalogue(const std::string& domain);

// Selects the language of the catalogue from now on ("en", "ru"; empty follows
// the environment again). Texts already shown keep their language.
void SetCatalogueLanguage(const std::string& language);

// The language the program speaks now: the "Language" of the catalogue in use
// ("en"), or "ru" where none serves (the texts are their Russian ids).
std::string ProgramLanguage();

// Where a program finds its catalogues (<dir>/<lang>/LC_MESSAGES/<domain>.mo):
// the "locale" folder beside the executable when it holds one for the domain
// (the build tree), else the installed share/locale beside the bin folder.
std::string CatalogueDir(const std::string& domain);

// The folder holding the running executable (from /proc/self/exe).
std::string ExecutableDir();

// The catalogue's text for a message id, or the id itself. A translated
// format string is checked by the compiler as its message id is.
__attribute__((format_arg(1))) const char* Translate(const char* msgid);

}  // namespace varkon

// Marks and translates a text.
#define _(String) ::varkon::Translate(String)
// Marks a text for the catalogue without translating it here (tables of texts
// that are translated where they are shown).
#define N_(String) String
