#include "common/text/Intl.h"

#include <libintl.h>
#include <unistd.h>

#include <clocale>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>

// Incremented to make gettext drop the translations it has cached.
extern "C" int _nl_msg_cat_cntr;

namespace varkon {

std::string ExecutableDir() {
  char buf[4096];
  const ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
  if (n <= 0) return ".";
  std::string path(buf, static_cast<std::size_t>(n));
  const auto slash = path.rfind('/');
  return slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
}

namespace {

// LANGUAGE as the program found it, before it chose a language of its own.
std::optional<std::string> gUserLanguage;
bool gUserLanguageKept = false;

void KeepUserLanguage() {
  if (gUserLanguageKept) return;
  gUserLanguageKept = true;
  if (const char* language = std::getenv("LANGUAGE")) gUserLanguage = language;
}

// Without a catalogue for the chosen language the program speaks Russian; the
// C library's texts (strerror) then come in Russian too rather than in the
// language of the environment, which the program does not speak.
void FollowProgramLanguage() {
  ++_nl_msg_cat_cntr;
  if (ProgramLanguage() == "ru") {
    setenv("LANGUAGE", "ru", 1);
    ++_nl_msg_cat_cntr;
  }
}

}  // namespace

std::string CatalogueDir(const std::string& domain) {
  namespace fs = std::filesystem;
  const fs::path beside = fs::path(ExecutableDir()) / "locale";
  std::error_code error;
  for (const auto& entry : fs::directory_iterator(beside, error)) {
    if (fs::exists(entry.path() / "LC_MESSAGES" / (domain + ".mo"), error)) return beside.string();
  }
  return (fs::path(ExecutableDir()).parent_path() / "share" / "locale").lexically_normal().string();
}

void InitCatalogue(const std::string& domain) {
  KeepUserLanguage();
  std::setlocale(LC_ALL, "");
  const char* messages = std::setlocale(LC_MESSAGES, nullptr);
  if (!messages || std::strcmp(messages, "C") == 0 || std::strcmp(messages, "POSIX") == 0)
    std::setlocale(LC_MESSAGES, "C.UTF-8");
  const std::string dir = CatalogueDir(domain);
  bindtextdomain(domain.c_str(), dir.c_str());
  bind_textdomain_codeset(domain.c_str(), "UTF-8");
  textdomain(domain.c_str());
  // The C library's own texts (strerror) in UTF-8 as the program's are,
  // not transliterated into the plain C locale's ASCII.
  bind_textdomain_codeset("libc", "UTF-8");
  FollowProgramLanguage();
}

void SetCatalogueLanguage(const std::string& language) {
  KeepUserLanguage();
  if (!language.empty()) setenv("LANGUAGE", language.c_str(), 1);
  else if (gUserLanguage) setenv("LANGUAGE", gUserLanguage->c_str(), 1);
  else unsetenv("LANGUAGE");
  FollowProgramLanguage();
}

std::string ProgramLanguage() {
  // The catalogue's header is the translation of the empty id.
  const char* header = gettext("");
  if (!header || !*header) return "ru";
  const char* field = std::strstr(header, "Language: ");
  if (!field) return "en";
  field += std::strlen("Language: ");
  std::string language;
  while (*field && *field != '\n' && *field != '_' && *field != '.' && *field != ' ')
    language += *field++;
  return language.empty() ? "en" : language;
}

const char* Translate(const char* msgid) { return gettext(msgid); }

}  // namespace varkon
