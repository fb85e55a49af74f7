/*
 * Turns the device's error bytes into translated texts and lists the bytes it knows. kTexts pairs
 * each byte with an untranslated message id, and DeviceErrorDescription translates the id only
 * once it has found the byte, so the table can stay a constexpr array of plain strings. kCodes
 * repeats the same bytes in ascending order for KnownDeviceErrors, which hands out a span over
 * that array rather than a new container. The two arrays are separate and only their sizes are
 * compared at compile time, so a new byte has to be added to both.
 */
#include "tessel/DeviceErrors.h"

#include <iterator>

#include "common/text/Intl.h"

namespace tessel::err {

namespace {

// Code is compared with the plain int the driver passes in, so it holds the byte as a value from
// DeviceErrors.h and not as an enum.
struct TErrorText {
  int Code;
  const char* Text;
};

// Rows follow the header's grouping, not numeric order; this does not matter because the lookup
// scans every row, but a repeated Code would hide every later row with the same Code.
constexpr TErrorText kTexts[] = {
    {kNone, N_("Ошибок нет")},
    {kBadFormat, N_("Неверный формат команды")},
    {kBadParameter, N_("Неверное значение параметра")},
    {kBadPassword, N_("Неверный пароль")},
    {kBadMode, N_("Команда не поддерживается в данном режиме")},
    {kEndOfData, N_("Данные закончились")},
    {kShiftOpen, N_("Смена открыта, операция невозможна")},
    {kShiftClosed, N_("Смена не открыта, операция невозможна")},
    {kShiftOver24h, N_("Смена превысила 24 часа")},
    {kReceiptOpen, N_("Открыт чек, операция невозможна")},
    {kNoReceipt, N_("Чек не открыт, операция невозможна")},
    {kPaymentShort, N_("Сумма оплаты меньше итога чека")},
    {kCashShort, N_("Недостаточно наличности в кассе")},
    {kRegisterOverflow, N_("Переполнение денежного регистра")},
    {kDateBeforeLast, N_("Дата раньше даты последнего документа")},
    {kDateNotConfirmed, N_("Ожидается подтверждение даты")},
    {kNoPaper, N_("Нет бумаги")},
    {kNoSuchRegister, N_("Нет такого регистра")},
    {kFNState, N_("Другое состояние ФН")},
    {kFNNoData, N_("Нет запрошенных данных в ФН")},
    {kFNRegistrationsSpent, N_("Исчерпан ресурс перерегистраций ФН")},
    {kFNExpired, N_("Исчерпан ресурс ФН")},
    {kFNBadTag, N_("Некорректный реквизит, переданный ККТ в ФН")},
    {kFNTlvTooLong, N_("Превышение размеров TLV данных")},
    {kFNTaxSystem, N_("Реквизит не соответствует установкам при регистрации")},
    {kFNBadRegistrationNumber, N_("Неверный регистрационный номер ККТ")},
    {kFNBadINN, N_("Неверный ИНН")},
    {kFNArchiveClosed, N_("Архив ФН закрыт")},
    {kFNRegistrationData, N_("Параметр регистрации изменяется только перерегистрацией")},
    {kFNTagFormedByFN, N_("Реквизит формирует ФН, его нельзя передать")},
    {kFNTagNotTaken, N_("Реквизит не предусмотрен для этого документа")},
    {kFNTagRepeated, N_("Реквизит уже передан для этого документа")},
    {kFNTagMissing, N_("Нет обязательного реквизита документа")},
    {kFNOfdOverdue, N_("Превышено время ожидания передачи ФД в ОФД (30 дней)")},
    {kFNBadValue, N_("Значение реквизита не соответствует формату ФД")},
    {kFNBadText, N_("Текст содержит символы, которые ФН не принимает")},
    {kCommandNotSupported, N_("Команда не поддерживается устройством")},
    {kPrintingPending, N_("Ожидание команды продолжения печати")},
    {kPrinting, N_("Идёт печать предыдущей команды")},
    {kFieldMissing, N_("Нет такой таблицы или поля")},
    {kEKLZNotActivated, N_("ЭКЛЗ не активизирована")},
    {kEKLZArchiveClosed, N_("Архив ЭКЛЗ закрыт")},
    {kEKLZNoData, N_("Нет запрошенных данных в ЭКЛЗ")},
    {kEKLZEndOfData, N_("Данные ЭКЛЗ закончились")},
};

// This must hold exactly the codes of kTexts, in ascending order. The decimal codes interleave
// with the hex ones: 55 (0x37) sits between 0x21 and 0x40, 75 follows 0x4A (74), and 80 follows
// 0x4F (79).
constexpr int kCodes[] = {kNone,
                          kBadFormat,
                          kBadParameter,
                          kBadPassword,
                          kBadMode,
                          kEndOfData,
                          kShiftOpen,
                          kShiftClosed,
                          kShiftOver24h,
                          kReceiptOpen,
                          kNoReceipt,
                          kPaymentShort,
                          kCashShort,
                          kRegisterOverflow,
                          kDateBeforeLast,
                          kDateNotConfirmed,
                          kNoPaper,
                          kNoSuchRegister,
                          kCommandNotSupported,
                          kFNState,
                          kFNNoData,
                          kFNRegistrationsSpent,
                          kFNExpired,
                          kFNBadTag,
                          kFNTlvTooLong,
                          kFNTaxSystem,
                          kFNBadRegistrationNumber,
                          kFNBadINN,
                          kFNArchiveClosed,
                          kFNRegistrationData,
                          kPrintingPending,
                          kFNTagFormedByFN,
                          kFNTagNotTaken,
                          kFNTagRepeated,
                          kFNTagMissing,
                          kPrinting,
                          kFNOfdOverdue,
                          kFNBadValue,
                          kFNBadText,
                          kFieldMissing,
                          kEKLZNotActivated,
                          kEKLZArchiveClosed,
                          kEKLZNoData,
                          kEKLZEndOfData};
// This catches a code added to only one array. It does not catch a code replaced in one array
// while the count stays the same.
static_assert(std::size(kCodes) == std::size(kTexts));

}  // namespace

// Returns the first matching row's text. For example, 0x14 gives the translated no-receipt text,
// while 0x05, which no row holds, falls through to the unknown-device-error text.
QString DeviceErrorDescription(int Code) {
  for (const TErrorText& Entry : kTexts) {
    if (Entry.Code == Code) return QString::fromUtf8(_(Entry.Text));
  }
  // Every byte outside the table gets this one text, so callers always get a non-empty string.
  return QString::fromUtf8(_("Неизвестная ошибка устройства"));
}

// The span refers to the static array itself, so it stays valid for the whole run of the program.
std::span<const int> KnownDeviceErrors() {
  return kCodes;
}

}  // namespace tessel::err
