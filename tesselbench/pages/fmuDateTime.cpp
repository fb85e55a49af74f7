/*
 * Builds the "Дата и время" page. It has two pickers, a live label showing the computer's clock,
 * and buttons of two kinds. The first kind only fill the pickers from the computer's clock, with
 * no driver call and no protocol entry. The second kind write the picked date or time into the
 * driver's Date or Time property and then call SetDate, ConfirmDate or SetTime.
 */
#include "tesselbench/pages/fmuDateTime.h"

#include <QDateEdit>
#include <QDateTime>
#include <QLocale>
#include <QTimeEdit>

#include "common/text/Intl.h"
#include "driver/ByName.h"
#include "tesselbench/shell/Driver.h"
#include "tesselbench/shell/TextValues.h"

namespace {

TPageSpec DateTimeSpec() {
  TPageSpec Spec;
  Spec.ObjectName = QStringLiteral("fmDateTime");
  Spec.Caption = N_("Дата и время");
  Spec.Controls = {
      DateField("edtDate", N_("Дата:")).Live(), TimeField("edtTime", N_("Время:")).Live(),
      LiveLabelField("lblNow", N_("Текущие дата и время"),
                     [] { return ClockText(QDateTime::currentDateTime(), QLocale()); })};
  Spec.Buttons = {
      Button("btnCurrentDate", N_("Текущая дата"))
          .Running([](TEnginePage& Page) {
            // Only the picker changes; nothing reaches the device until a Set button is pressed.
            // The cast assumes DateField creates a QDateEdit.
            qobject_cast<QDateEdit*>(Page.Control("edtDate"))->setDate(QDate::currentDate());
          })
          .WithoutProtocol(),
      Button("btnCurrentTime", N_("Текущее время"))
          .Running([](TEnginePage& Page) {
            // The cast assumes TimeField creates a QTimeEdit.
            qobject_cast<QTimeEdit*>(Page.Control("edtTime"))->setTime(QTime::currentTime());
          })
          .WithoutProtocol(),
      Button("btnSetDate", N_("Установить дату"))
          .Does({Set(DRIVER_NAME("Date"), "edtDate", TConv::Date), Call(DRIVER_NAME("SetDate"))}),
      Button("btnConfirmDate", N_("Подтвердить дату"))
          .Does({Set(DRIVER_NAME("Date"), "edtDate", TConv::Date),
                 Call(DRIVER_NAME("ConfirmDate"))}),
      Button("btnSetTime", N_("Установить время"))
          .Does({Set(DRIVER_NAME("Time"), "edtTime", TConv::Time), Call(DRIVER_NAME("SetTime"))}),
      // One reading of the computer's clock for the date and the time, so
      // that a press near midnight cannot set a day that is off by one; each
      // call is checked, a failing SetDate ends the handler.
      Button("btnSetCurrentDateTime", N_("Установить текущие дату и время"))
          .Does({Do([](TEnginePage&) {
            const QDateTime Now = QDateTime::currentDateTime();
            Driver()->SetDate(Now.date());
            Check(Driver()->SetDate());
            // The date is written into the property again before ConfirmDate, so ConfirmDate
            // receives the date of the same clock reading even if the SetDate call changed the
            // property.
            Driver()->SetDate(Now.date());
            Check(Driver()->ConfirmDate());
            Driver()->SetTime(Now.time());
            Check(Driver()->SetTime());
          })})};
  return Spec;
}

}  // namespace

TfmDateTime::TfmDateTime(QWidget* Parent) : TEnginePage(DateTimeSpec(), Parent) {}
