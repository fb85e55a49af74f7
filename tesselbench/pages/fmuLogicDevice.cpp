/*
 * Builds the "ЛУ" page as a spec that the page engine turns into fields and buttons. Each driver
 * button first copies fields into named driver properties, then calls one driver method, and most
 * then copy the driver's properties back into the fields. Params holds the writable fields,
 * ReadBack holds every output, and Join concatenates step lists so the add and set buttons share
 * the same parameter steps. The computer-name button runs page code instead of driver steps.
 */
#include "tesselbench/pages/fmuLogicDevice.h"

#include "common/text/Intl.h"
#include "driver/ByName.h"
#include "tesselbench/pages/Lists.h"
#include "tesselbench/shell/Dialogs.h"

namespace {

// LDNumber is not in this list. AddLD is sent no number, and SetParamLD puts the number step in
// front of these.
std::vector<TStep> Params() {
  return {Set(DRIVER_NAME("LDName"), "edtLDName", TConv::Text),
          Set(DRIVER_NAME("LDBaudrate"), "cbLDBaudrate", TConv::Index),
          Set(DRIVER_NAME("LDComNumber"), "cbLDComNumber", TConv::IndexPlus1),
          Set(DRIVER_NAME("LDComputerName"), "edtLDComputerName", TConv::Text),
          Set(DRIVER_NAME("LDTimeout"), "edtLDTimeout", TConv::Int)};
}

// Unlike Params, this also reads LDNumber, LDIndex and LDCount. After an add, delete, count or
// enumerate, the fields therefore show what the driver reports rather than what was typed.
std::vector<TOutput> ReadBack() {
  return {{"edtLDName", DRIVER_NAME("LDName"), TConv::Text},
          {"edtLDNumber", DRIVER_NAME("LDNumber"), TConv::Int},
          {"edtLDIndex", DRIVER_NAME("LDIndex"), TConv::Int},
          {"edtLDCount", DRIVER_NAME("LDCount"), TConv::Int},
          {"cbLDComNumber", DRIVER_NAME("LDComNumber"), TConv::IndexPlus1},
          {"cbLDBaudrate", DRIVER_NAME("LDBaudrate"), TConv::Index},
          {"edtLDComputerName", DRIVER_NAME("LDComputerName"), TConv::Text},
          {"edtLDTimeout", DRIVER_NAME("LDTimeout"), TConv::Int}};
}

// A arrives by value, so the caller's list is left as it was. B's steps are appended after A's in
// order; for example, Join({Number}, Params()) gives six steps with the number first.
std::vector<TStep> Join(std::vector<TStep> A, const std::vector<TStep>& B) {
  A.insert(A.end(), B.begin(), B.end());
  return A;
}

TPageSpec LogicDeviceSpec() {
  // One step shared by the buttons that act on a single device chosen by its number.
  const TStep Number = Set(DRIVER_NAME("LDNumber"), "edtLDNumber", TConv::Int);
  TPageSpec Spec;
  Spec.ObjectName = QStringLiteral("fmLogicDevice");
  Spec.Caption = N_("ЛУ");
  // With TranslateItems off, the port and baud items are shown exactly as the list functions give
  // them.
  TControlSpec Port = ComboField("cbLDComNumber", N_("СOM порт:"), ComPortItems());
  Port.TranslateItems = false;
  TControlSpec Baud = ComboField("cbLDBaudrate", N_("Скорость:"), BaudRateItems());
  Baud.TranslateItems = false;
  Spec.Controls = {
      EditField("edtLDName", N_("Название:")),
      SpinField("edtLDNumber", N_("Номер:"), 0, 0, 2147483647),
      SpinField("edtLDIndex", N_("Индекс:"), 0, 0, 2147483647),
      OutputField("edtLDCount", N_("Количество:")),
      Port,
      Baud,
      EditField("edtLDComputerName", N_("Компьютер:")),
      SpinField("edtLDTimeout", N_("Таймаут:"), 100, 0, 2147483647),
  };
  // Each button runs its Does steps in order, and Reads, where given, fills the fields from the
  // driver afterwards. btnSetParamLD has no Reads, so its fields keep what was typed.
  Spec.Buttons = {
      Button("btnAddLD", N_("Добавить ЛУ"))
          .Does(Join(Params(), {Call(DRIVER_NAME("AddLD"))}))
          .Reads(ReadBack()),
      Button("btnDeleteLD", N_("Удалить ЛУ"))
          .Does({Number, Call(DRIVER_NAME("DeleteLD"))})
          .Reads(ReadBack()),
      Button("btnGetCountLD", N_("Количество ЛУ"))
          .Does({Call(DRIVER_NAME("GetCountLD"))})
          .Reads(ReadBack()),
      Button("btnEnumLD", N_("Перечислить ЛУ"))
          .Does({Set(DRIVER_NAME("LDIndex"), "edtLDIndex", TConv::Int), Call(DRIVER_NAME("EnumLD"))})
          .Reads(ReadBack()),
      Button("btnSetParamLD", N_("Установить параметры ЛУ"))
          .Does(Join(Join({Number}, Params()), {Call(DRIVER_NAME("SetParamLD"))})),
      Button("btnGetParamLD", N_("Получить параметры ЛУ"))
          .Does({Number, Call(DRIVER_NAME("GetParamLD"))})
          .Reads(ReadBack()),
      Button("btnSetActiveLD", N_("Установить активное ЛУ"))
          .Does({Number, Call(DRIVER_NAME("SetActiveLD"))})
          .Reads(ReadBack()),
      Button("btnGetActiveLD", N_("Получить активное ЛУ"))
          .Does({Call(DRIVER_NAME("GetActiveLD"))})
          .Reads(ReadBack()),
      // No network browser on Linux: the computer's name is typed.
      Button("btnLDComputerName", "...")
          .WithoutProtocol()
          .Beside(QStringLiteral("edtLDComputerName"))
          .Running([](TEnginePage& Page) {
            // The dialog opens on the current text. The field changes only when the dialog returns
            // true, so a cancelled dialog leaves the name as it was.
            QString Name = Page.Text(QStringLiteral("edtLDComputerName"));
            if (Dialogs().InputText(&Page, QString::fromUtf8(_("Укажите имя компьютера")), Name)) {
              Page.SetText(QStringLiteral("edtLDComputerName"), Name);
            }
          }),
  };
  return Spec;
}

}  // namespace

TfmLogicDevice::TfmLogicDevice(QWidget* Parent) : TEnginePage(LogicDeviceSpec(), Parent) {}
