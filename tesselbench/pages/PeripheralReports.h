#pragma once
// The text the peripheral pages write after a successful query, built from
// the driver's properties without widgets: the presenter's paper sensors,
// the IBM printer status (long and short) and the bill acceptor's status
// and registers.

#include <QString>
#include <QStringList>

class IDriver;

// "Получить состояние" of the presenter page (after GetECRStatus).
QStringList PresenterLines(IDriver& Driver);

// "Длинный запрос" (after GetIBMStatus) and "Краткий запрос" (after
// GetShortIBMStatus) of the IBM printer page.
QStringList IBMLongStatusLines(IDriver& Driver);
QStringList IBMShortStatusLines(IDriver& Driver);

// "Состояние купюроприемника" (after GetCashAcceptorStatus).
QStringList CashAcceptorStatusLines(IDriver& Driver);
// "Регистры купюроприемника" after GetCashAcceptorRegisters: the counts of
// banknote types 0..23 read one by one; a failing read ends the list there
// (without the closing separator) and its code is returned.
int CashAcceptorRegisterLines(IDriver& Driver, QStringList& Lines);
