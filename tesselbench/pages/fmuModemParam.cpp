#include "tesselbench/pages/fmuModemParam.h"

#include <QComboBox>
#include <QPlainTextEdit>
#include <QTextCursor>
#include <climits>
#include <memory>

#include "common/text/Intl.h"
#include "driver/ByName.h"
#include "tesselbench/pages/RawCommands.h"
#include "tesselbench/shell/Driver.h"
#include "tesselbench/shell/TextValues.h"

namespace {

const QString kNumber = QStringLiteral("edtParameterNumber");
const QString kList = QStringLiteral("cbParameter");
const QString kValue = QStringLiteral("memValue");
const QString kCount = QStringLiteral("edtCharCount");
constexpr int kNoParameter = -1;  // the list's "Выберите параметр"
constexpr int kDefaultNumber = 1;

QString Tr(const char* Id) {
  return QString::fromUtf8(_(Id));
}

// The value's limit: 200 characters, lifted while "Прочитать все" lists;
// and the list's index last seen, so that a pick in the list is told from
// any other change.
struct TModemState {
  int Chars = ModemValueLimit(0);
  int ListIndex = -1;
};

QPlainTextEdit* ValueMemo(TEnginePage& Page) {
  return qobject_cast<QPlainTextEdit*>(Page.Control(kValue));
}

// The value cut to the limit (typed or pasted text), and its count shown.
void FollowValue(TEnginePage& Page, const TModemState& Limit) {
  QPlainTextEdit* Memo = ValueMemo(Page);
  const int Length = static_cast<int>(Memo->toPlainText().size());
  if (Length > Limit.Chars) {
    QTextCursor Cursor(Memo->document());
    Cursor.setPosition(Limit.Chars);
    Cursor.movePosition(QTextCursor::End, QTextCursor::KeepAnchor);
    Cursor.removeSelectedText();
    return;  // the change comes back here with the count
  }
  Page.SetText(kCount, QString::number(Length));
}

int IndexOfNumber(int Number) {
  const auto& Params = ModemParams();
  for (std::size_t I = 0; I < Params.size(); ++I) {
    if (Params[I].Number == Number) return static_cast<int>(I) + 1;
  }
  return 0;
}

TPageSpec ModemSpec(const std::shared_ptr<TModemState>& Limit) {
  std::vector<QString> Items = {Tr(N_("Выберите параметр"))};
  std::vector<int> Codes = {kNoParameter};
  for (const TModemParam& P : ModemParams()) {
    Items.push_back(P.ItemText());
    Codes.push_back(P.Number);
  }
  TPageSpec Spec;
  Spec.ObjectName = QStringLiteral("fmModemParam");
  Spec.Caption = N_("Модем");
  Spec.Controls = {
      SpinField({.Name = kNumber, .Caption = N_("Номер параметра (1..255):"),
                 .Default = kDefaultNumber, .Min = 0, .Max = 255}),
      ComboField({.Name = kList, .Caption = N_("Параметр:"), .Items = Items, .Codes = Codes,
                  .Default = IndexOfNumber(kDefaultNumber), .Literal = true})
          .Live(),
      MemoField(kValue, N_("Значение:")).Live(),
      OutputField(kCount, N_("Количество символов:")),
  };
  Spec.Buttons = {
      Button("btnRead", N_("Прочитать"))
          .Does({Do([](TEnginePage& Page) { Page.SetText(kValue, QString()); }),
                 Set(DRIVER_NAME("ParameterNumber"), kNumber, TConv::Int),
                 Call(DRIVER_NAME("ReadModemParameter"))})
          .Reads({{kValue, DRIVER_NAME("ParameterValue"), TConv::Text}}),
      Button("btnWrite", N_("Записать"))
          .Does({Set(DRIVER_NAME("ParameterNumber"), kNumber, TConv::Int),
                 Set(DRIVER_NAME("ParameterValue"), kValue, TConv::Text),
                 Call(DRIVER_NAME("WriteModemParameter"))}),
      // Hand code: the engine has no kind for a memo whose limit
      // changes at run time. Every readable parameter, a line each; the first failing read ends
      // the list with the lines read so far. The limit comes back in every
      // case, never cutting what was read.
      Button("btnReadAll", N_("Прочитать все")).Does({Do([Limit](TEnginePage& Page) {
        Limit->Chars = INT_MAX;
        Page.SetText(kValue, QString());
        QPlainTextEdit* Memo = ValueMemo(Page);
        int Code = 0;
        try {
          Code = ReadAllModemParameters(Driver().Instance(), [Memo](const QString& Line) {
            Memo->appendPlainText(Line);
            ProcessPendingEvents();
          });
        } catch (...) {
          Limit->Chars = ModemValueLimit(static_cast<int>(Memo->toPlainText().size()));
          throw;
        }
        Limit->Chars = ModemValueLimit(static_cast<int>(Memo->toPlainText().size()));
        Check(Code);
      })}),
      Button("btnClear", N_("Очистить")).WithoutProtocol().Running([](TEnginePage& Page) {
        Page.SetText(kValue, QString());
      }),
  };
  // Choosing a parameter sets its number. Otherwise the list follows the
  // number: its parameter, or "Выберите параметр" for a number no known
  // parameter has; so a list that loading put back to its first item never
  // names another parameter than the one read and written.
  Spec.OnUserChange = [](TEnginePage& Page, const QString& Name) {
    if (Name == kList && Page.Code(kList) != kNoParameter) {
      Page.SetText(kNumber, QString::number(Page.Code(kList)));
    }
  };
  Spec.OnControlsChanged = [Limit](TEnginePage& Page) {
    auto* List = qobject_cast<QComboBox*>(Page.Control(kList));
    if (List->currentIndex() != Limit->ListIndex) {
      Limit->ListIndex = List->currentIndex();  // a pick: its number follows
    } else if (Page.Code(kList) != Page.IntValue(kNumber)) {
      Limit->ListIndex = IndexOfNumber(Page.IntValue(kNumber));
      List->setCurrentIndex(Limit->ListIndex);
    }
    FollowValue(Page, *Limit);
  };
  return Spec;
}

}  // namespace

TfmModemParam::TfmModemParam(QWidget* Parent)
    : TEnginePage(ModemSpec(std::make_shared<TModemState>()), Parent) {}
