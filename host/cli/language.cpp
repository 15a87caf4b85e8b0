// The edition a run of the program speaks: --lang pl|en, else the language
// of the locale as gettext reads it for messages (the first of LC_ALL,
// LC_MESSAGES and LANG that is set and not empty). Polish for a pl locale,
// and for C, POSIX or no locale at all, so that scripts and CI keep the
// program's own edition; English for any other language. Chosen once,
// before the program starts, as the adapter is.
#include <cstdlib>
#include <string>

#include "display/texts.hpp"
#include "host/cli/cli.hpp"

std::string localelanguage(const char* lcall, const char* lcmessages, const char* lang) {
  std::string name;
  for (const char* value : {lcall, lcmessages, lang})
    if (value != nullptr && *value != '\0') {
      name = value;
      break;
    }
  // language[_territory][.codeset][@modifier]: C.UTF-8 is the C locale too.
  const std::string code = name.substr(0, name.find_first_of("_.@"));
  return code.empty() || code == "C" || code == "POSIX" || code == "pl" ? "pl" : "en";
}

std::string runlanguage(const options& o) {
  if (!o.lang.empty()) return o.lang;
  return localelanguage(std::getenv("LC_ALL"), std::getenv("LC_MESSAGES"), std::getenv("LANG"));
}

void chooseedition(const options& o) { texts = runlanguage(o) == "en" ? &englishtexts : &polishtexts; }
