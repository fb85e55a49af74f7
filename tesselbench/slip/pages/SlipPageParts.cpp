#include "tesselbench/slip/pages/SlipPageParts.h"

#include <QPushButton>
#include <QSet>

#include "common/text/Intl.h"
#include "driver/ByName.h"
#include "driver/IDriver.h"
#include "tesselbench/shell/Dialogs.h"
#include "tesselbench/shell/Driver.h"
#include "tesselbench/shell/TestParams.h"

namespace {

QString Tr(const char* Id) {
  return QString::fromUtf8(_(Id));
}

// Reasons already shown in this run: the file's refusal is told once, not by
// every page that meets it.
QSet<QString>& ShownReasons() {
  static QSet<QString> Shown;
  return Shown;
}

void TellOnce(QWidget* Parent, const QString& Text) {
  if (Text.isEmpty() || ShownReasons().contains(Text)) return;
  ShownReasons().insert(Text);
  Dialogs().ShowWarning(Parent, Tr("Параметры ПД"), Text);
}

}  // namespace

TControlSpec SlipGridField(const TSlipModel& Model) {
  return ParamGridField({.Name = kSlipGrid, .Caption = N_("Параметры:"), .Model = Model});
}

TControlSpec SlipFirstStringField(bool Limited) {
  return SpinField({.Name = kSlipFirstString,
                    .Caption = N_("Первая строка блока операции:"),
                    .Default = 0,
                    .Min = 0,
                    .Max = Limited ? 32767 : 2147483647})
      .Live();
}

TStep SlipUpdateObject(TSlipModel Model) {
  return Do([Model](TEnginePage& Page) {
    // Converts every row before setting any: a bad value sends nothing.
    Model->Params().UpdateObject(Driver().Instance());
    if (Page.Control(kSlipFirstString))
      Driver()->SetOperationBlockFirstString(Page.IntValue(kSlipFirstString));
  });
}

void SlipUpdatePage(TEnginePage& Page) {
  if (!DriverExists() || !Page.Control(kSlipFirstString)) return;
  Page.SetText(kSlipFirstString, QString::number(Driver()->OperationBlockFirstString()));
}

// The engine lacks a step that reads a table value before a call and adds it
// to a property after the call succeeded (the advance of the first line), so
// the call and its advance are the widget-free RunSlipOperation.
TButtonSpec SlipOperationButton(QString Name, const char* Caption, TSlipModel Model,
                                TSlipOperation Operation) {
  return Button(std::move(Name), Caption)
      .Does({SlipUpdateObject(Model), Do([Operation](TEnginePage& Page) {
               Page.Check(RunSlipOperation(Driver().Instance(), Operation));
               SlipUpdatePage(Page);
             })});
}

// The table walks write into the grid model, which no step reaches: they are
// TSlipParams' own, the grid shown again afterwards.
TButtonSpec SlipLoadTablesButton(TSlipModel Model) {
  return Button(QStringLiteral("btnLoadFromTables"), N_("Загрузить из таблиц"))
      .Does({Do([Model](TEnginePage& Page) {
        const int Code = Model->Params().LoadFromTables(Driver().Instance(), Model->Stored());
        ShowGridModel(Page, kSlipGrid);
        Page.Check(Code);
        SlipUpdatePage(Page);
      })});
}

TButtonSpec SlipWriteTablesButton(TSlipModel Model) {
  return Button(QStringLiteral("btnSaveToTables"), N_("Записать в таблицы"))
      .Does({Do([Model](TEnginePage& Page) {
        Page.Check(Model->Params().WriteToTables(Driver().Instance()));
        SlipUpdatePage(Page);
      })});
}

TButtonSpec SlipDefaultsButton(TSlipModel Model) {
  return Button(QStringLiteral("btnDefaults"), N_("Значения по умолчанию"))
      .WithoutProtocol()
      .Running([Model](TEnginePage& Page) {
        Model->RestoreDefaults();
        ShowGridModel(Page, kSlipGrid);
      });
}

void SetMethodToolTips(TEnginePage& Page, const std::vector<std::pair<QString, TMethodId>>& Methods) {
  for (const auto& [Name, Method] : Methods)
    if (QPushButton* B = Page.Button(Name)) B->setToolTip(QString::fromLatin1(MethodName(Method)));
}

void InitializeSlipPage(TEnginePage& Page, TSlipGridModel& Model,
                        const std::vector<std::pair<QString, TMethodId>>& Methods) {
  QString Why;
  const bool Applied = Model.Initialize(&Why);
  ShowGridModel(Page, kSlipGrid);
  SetMethodToolTips(Page, Methods);
  TellOnce(&Page, TTestParams::Instance().LoadError);
  if (!Applied) {
    TellOnce(&Page, Tr("Сохранённые параметры страницы \"%1\" не применены: %2")
                        .arg(Page.Caption(), Why));
  }
}
