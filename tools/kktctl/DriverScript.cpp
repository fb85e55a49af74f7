/*
 * Turns the words of a driver script into steps, then runs them against an IDriver. ParseScript
 * reads the whole word list first and throws EScriptError at the first unknown word, name or
 * unfitting value. RunScript therefore only gets steps whose property, method and value already
 * resolved. It sets, gets, sleeps or calls in order, printing each get and call, and stops at the
 * first call with a non-zero code.
 */
#include "tools/kktctl/DriverScript.h"

#include <QThread>

#include "common/text/Intl.h"
#include "driver/ByName.h"
#include "driver/Catalogue.h"

namespace {

// Format is a message id with %1 (and %2) for the words.
[[noreturn]] void Refuse(const char* Format, const std::string& A, const std::string& B = {}) {
  // The translated format gets A for %1; B is filled in only when a %2 is left, so one-word
  // messages ignore it.
  QString Text = QString::fromUtf8(_(Format)).arg(QString::fromStdString(A));
  if (Text.contains(QLatin1String("%2"))) Text = Text.arg(QString::fromStdString(B));
  throw EScriptError(Text.toStdString());
}

// The catalogue's access error for an unknown name becomes a script error that names the word as
// typed.
TPropertyId PropertyOf(const std::string& Name) {
  try {
    return PropertyIdByName(QString::fromStdString(Name));
  } catch (const EDriverAccessError&) {
    Refuse(N_("нет такого свойства: %1"), Name);
  }
}

}  // namespace

std::vector<TScriptStep> ParseScript(const std::vector<std::string>& Words) {
  std::vector<TScriptStep> Steps;
  for (std::size_t i = 0; i < Words.size(); ++i) {
    const std::string& Word = Words[i];
    // A word that needs a value takes the following word and moves i past it, so "set N V" uses
    // three words; with no word left, the keyword is named as lacking its value.
    const auto Next = [&]() -> const std::string& {
      if (i + 1 >= Words.size()) Refuse(N_("у «%1» нет значения"), Word);
      return Words[++i];
    };
    TScriptStep Step;
    if (Word == "set") {
      Step.Kind = TScriptStep::TKind::Set;
      const std::string& Name = Next();
      Step.Property = PropertyOf(Name);
      const std::string& Text = Next();
      const TValueType Type = PropertyType(Step.Property);
      const auto Value = ValueFromText(Type, QString::fromStdString(Text));
      if (!Value) {
        Refuse(N_("значение «%1» не подходит к свойству %2"), Text,
               Name + " (" + ValueTypeName(Type) + ")");
      }
      Step.Value = *Value;
    } else if (Word == "call") {
      // Kind is left at its default, Call.
      const std::string& Name = Next();
      try {
        Step.Method = MethodIdByName(QString::fromStdString(Name));
      } catch (const EDriverAccessError&) {
        Refuse(N_("нет такого метода: %1"), Name);
      }
    } else if (Word == "get") {
      Step.Kind = TScriptStep::TKind::Get;
      Step.Property = PropertyOf(Next());
    } else if (Word == "sleep") {
      Step.Kind = TScriptStep::TKind::Sleep;
      const std::string& Text = Next();
      const auto Ms = ValueFromText(TValueType::Int, QString::fromStdString(Text));
      // Non-numbers and negative counts are refused; zero is accepted.
      if (!Ms || Ms->toInt() < 0) Refuse(N_("sleep: нужно число миллисекунд: %1"), Text);
      Step.Ms = Ms->toInt();
    } else {
      Refuse(N_("неизвестное слово сценария: %1 (ожидается set, call, get или sleep)"), Word);
    }
    Steps.push_back(Step);
  }
  return Steps;
}

int RunScript(IDriver& Driver, const std::vector<TScriptStep>& Steps,
              const std::function<void(const std::string&)>& Print) {
  for (const TScriptStep& Step : Steps) {
    switch (Step.Kind) {
      case TScriptStep::TKind::Set:
        Driver.SetValue(Step.Property, Step.Value);
        break;
      case TScriptStep::TKind::Get:
        Print(PropertyName(Step.Property) + std::string("=") +
              ValueToText(Driver.GetValue(Step.Property)).toStdString());
        break;
      case TScriptStep::TKind::Sleep:
        QThread::msleep(static_cast<unsigned long>(Step.Ms));
        break;
      case TScriptStep::TKind::Call: {
        // The driver's lock is held through Call and ResultCodeDescription, so the printed
        // description goes with this call's code.
        const std::unique_lock<std::recursive_mutex> Lock = Driver.Lock();
        const int Code = Driver.Call(Step.Method);
        Print(MethodName(Step.Method) + std::string(": ") + std::to_string(Code) + " " +
              Driver.ResultCodeDescription().toStdString());
        // Steps after a failed call are not run.
        if (Code != 0) return Code;
        break;
      }
    }
  }
  return 0;
}
