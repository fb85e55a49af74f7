/*
 * Builds the bench's table of page groups. Each entry pairs a translatable title and an object
 * name with a list of factories, one per page. Make turns a page class into a factory, so the
 * table names every page type without constructing any of them; a page exists only once its
 * factory is called. The includes bring each listed page class into scope, so adding a page to a
 * line needs both its header here and a Make entry in the table.
 */
#include "tesselbench/pages/Registration.h"

#include "common/text/Intl.h"
#include "tesselbench/fn/fmuFN.h"
#include "tesselbench/fn/fmuFNArchive.h"
#include "tesselbench/fn/fmuFNData.h"
#include "tesselbench/fn/fmuFNFiscalization.h"
#include "tesselbench/fn/fmuFNAgent.h"
#include "tesselbench/fn/fmuFNCheckAttributes.h"
#include "tesselbench/fn/fmuFNKTN.h"
#include "tesselbench/fn/fmuFNKTN2.h"
#include "tesselbench/fn/fmuFNOperation2.h"
#include "tesselbench/fn/fmuFNOFD.h"
#include "tesselbench/fn/fmuFNTag.h"
#include "tesselbench/fn/fmuMinimizeEF.h"
#include "tesselbench/fn/fmuPrintCheckAttributeParams.h"
#include "tesselbench/fn/fmuRBReg.h"
#include "tesselbench/fn/fmuRNM.h"
#include "tesselbench/fn/fmuServiceZnakID.h"
#include "tesselbench/pages/fmuBelarus.h"
#include "tesselbench/pages/fmuBillAcceptor.h"
#include "tesselbench/graphics/pages/fmu2DBarcode.h"
#include "tesselbench/graphics/pages/fmuPDF417.h"
#include "tesselbench/graphics/pages/fmuPrintBarcode.h"
#include "tesselbench/graphics/pages/fmuPrintBarcodePrinter.h"
#include "tesselbench/graphics/pages/fmuPrintImage.h"
#include "tesselbench/graphics/pages/fmuPrintImage2.h"
#include "tesselbench/pages/fmuCashControl.h"
#include "tesselbench/pages/fmuCashCore.h"
#include "tesselbench/pages/fmuCashDrawer.h"
#include "tesselbench/pages/fmuCommand.h"
#include "tesselbench/pages/fmuConnection.h"
#include "tesselbench/pages/fmuConnectionTest.h"
#include "tesselbench/pages/fmuDB.h"
#include "tesselbench/pages/fmuDBSession.h"
#include "tesselbench/pages/fmuDateTime.h"
#include "tesselbench/pages/fmuDeviceStatus.h"
#include "tesselbench/pages/fmuEJ.h"
#include "tesselbench/pages/fmuExtendedService.h"
#include "tesselbench/pages/fmuFNOperation.h"
#include "tesselbench/pages/fmuFindDevice.h"
#include "tesselbench/pages/fmuFirmwareUpdate.h"
#include "tesselbench/pages/fmuIBMPrinter.h"
#include "tesselbench/pages/fmuFont.h"
#include "tesselbench/pages/fmuPrintAttribute.h"
#include "tesselbench/pages/fmuPrintBuffer.h"
#include "tesselbench/pages/fmuPrintHeader.h"
#include "tesselbench/pages/fmuPrintLine.h"
#include "tesselbench/pages/fmuPrintOperations.h"
#include "tesselbench/pages/fmuPresenter.h"
#include "tesselbench/pages/fmuPrintTest.h"
#include "tesselbench/pages/fmuPrintText.h"
#include "tesselbench/pages/fmuTestEncoding.h"
#include "tesselbench/pages/fmuFullStatus.h"
#include "tesselbench/pages/fmuKintal.h"
#include "tesselbench/pages/fmuOnlinePay.h"
#include "tesselbench/pages/fmuZelvo.h"
#include "tesselbench/pages/fmuPrintServer.h"
#include "tesselbench/pages/fmuLogicDevice.h"
#include "tesselbench/pages/fmuModemParam.h"
#include "tesselbench/pages/fmuMono.h"
#include "tesselbench/pages/fmuNonClearableSumm.h"
#include "tesselbench/pages/fmuReadDump.h"
#include "tesselbench/pages/fmuReceipt.h"
#include "tesselbench/pages/fmuReports.h"
#include "tesselbench/pages/fmuService.h"
#include "tesselbench/pages/fmuTestMultiReceipt.h"
#include "tesselbench/pages/fmuTestReceipt.h"
#include "tesselbench/pages/fmuTable.h"
#include "tesselbench/pages/fmuTadjikistan.h"
#include "tesselbench/pages/fmuSKNO.h"
#include "tesselbench/pages/fmuTaxOfficer.h"
#include "tesselbench/pages/fmuTaxOfficer2.h"
#include "tesselbench/pages/fmuTest.h"
#include "tesselbench/pages/fmuTotalizers.h"
#include "tesselbench/pages/fmuWares.h"
#include "tesselbench/slip/pages/fmuSlip.h"

namespace {

// Turns a page class into a factory that takes no arguments, so every entry in the table has the
// same type whatever class it builds. T must be default-constructible, and a T* must convert to
// TPage*.
template <class T>
std::function<TPage*()> Make() {
  // The lambda captures nothing, so copying the factory is cheap. Each call constructs a new T
  // with new and hands the raw pointer to the caller, which then decides its lifetime; calling it
  // twice gives two distinct pages.
  return [] { return new T(); };
}

}  // namespace

// Lines without pages yet are listed with none and do not appear. Lines that
// hold several pages are tabbed pages with fixed object names.
TPageTable BenchPageTable() {
  // The table is returned by value and rebuilt on every call, so a caller may keep or change its
  // copy freely. Within a line the factories keep their written order. Titles go through N_, which
  // by the gettext convention only marks them for extraction, so the table holds the message ids
  // themselves. Each line with an empty QString as object name (Отчеты, Купюроприемник, Модем,
  // Онлайн платежи, Zelvo) holds exactly one factory, and every named line holds two or more; keep
  // that pairing when moving pages.
  return {
      {N_("Состояние"),
       QStringLiteral("fmStatusPages"),
       {Make<TfmDeviceStatus>(), Make<TfmFullStatus>()}},
      {N_("ФН сервис"),
       QStringLiteral("fmFNServicePages"),
       {Make<TfmFN>(), Make<TfmFNFiscalization>(), Make<TfmFNData>(),
        Make<TfmFNOFD>(), Make<TfmFNArchive>(), Make<TfmRNM>()}},
      {N_("ФН чеки (ФФД 1.05-1.2)"),
       QStringLiteral("fmFNReceiptPages"),
       {Make<TfmFNOperation>(), Make<TfmFNCheckAttributes>(), Make<TfmFNTag>(),
        Make<TfmFNOperation2>(), Make<TfmFNKTN>(), Make<TfmFNKTN2>(), Make<TfmFNAgent>()}},
      {N_("Чеки (ФФД 1.0)"),
       QStringLiteral("fmReceiptPages"),
       {Make<TfmReceipt>(), Make<TfmTestReceipt>(), Make<TfmTestMultiReceipt>(), Make<TfmRBReg>()}},
      {N_("Отчеты"), QString(), {Make<TfmReports>()}},
      {N_("Печать текста"),
       QStringLiteral("fmPrintTextPages"),
       {Make<TfmPrintText>(), Make<TfmPrintHeader>(), Make<TfmPrintAttribute>(),
        Make<TfmPrintBuffer>(), Make<TfmPrintOperations>(), Make<TfmPrintTest>(),
        Make<TfmTestEncoding>()}},
      {N_("Печать графики"),
       QStringLiteral("fmPrintGraphicsPages"),
       {Make<TfmPrintImage>(), Make<TfmPrintImage2>(), Make<TfmPrintBarcode>(),
        Make<TfmPrintBarcodePrinter>(), Make<TfmPrintLine>(), Make<Tfm2DBarcode>(),
        Make<TfmPDF417>()}},
      {N_("ПД"),
       QStringLiteral("fmSlipPages"),
       {Make<TfmSlipConfigure>(), Make<TfmSlipOpen>(), Make<TfmSlipRegistration>(),
        Make<TfmSlipDiscountCharge>(), Make<TfmSlipClose>(), Make<TfmSlipBuffer>(),
        Make<TfmSlipPrintEject>()}},
      {N_("Параметры устройства"),
       QStringLiteral("fmDeviceParamPages"),
       {Make<TfmTable>(), Make<TfmTotalizers>(), Make<TfmCashTotalizer>(),
        Make<TfmWorkTotalizer>(), Make<TfmFont>(), Make<TfmWares>(), Make<TfmLoader>(), Make<TfmNonClearableSumm>(),
        Make<TfmPrintCheckAttributeParams>(), Make<TfmMinimizeEF>()}},
      {N_("Сервис"),
       QStringLiteral("fmServicePages"),
       {Make<TfmFirmwareUpdate>(), Make<TfmDateTime>(), Make<TfmWriteSerial>(),
        Make<TfmResetSettings>(), Make<TfmReadDump>(), Make<TfmCashDrawer>(), Make<TfmSDCard>(),
        Make<TfmTaxOfficer>(), Make<TfmTaxOfficer2>(), Make<TfmBelarus>(), Make<TfmSKNO>(),
        Make<TfmTadjikistan>(), Make<TfmFiscalMemory>(), Make<TfmServiceZnakID>(), Make<TfmReboot>()}},
      {N_("ЭКЛЗ"),
       QStringLiteral("fmEJPages"),
       {Make<TfmEJStatus>(), Make<TfmEJOperations>(), Make<TfmEJReadReport>(),
        Make<TfmEJPrintReport>(), Make<TfmEJReadJournal>(), Make<TfmEJPrintJournal>(),
        Make<TfmEJDocument>()}},
      {N_("Купюроприемник"), QString(), {Make<TfmBillAcceptor>()}},
      {N_("Kintal-K"),
       QStringLiteral("fmKintalPages"),
       {Make<TfmKintalReceipt>(), Make<TfmKintalBuffer>(), Make<TfmKintalText>()}},
      {N_("Модем"), QString(), {Make<TfmModemParam>()}},
      {N_("БД чеков"), QStringLiteral("fmDBPages"), {Make<TfmDB>(), Make<TfmDBSession>()}},
      {N_("Онлайн платежи"), QString(), {Make<TfmOnlinePay>()}},
      {N_("Прочее"),
       QStringLiteral("fmOtherPages"),
       {Make<TfmExtendedService>(), Make<TfmConnectionTest>(), Make<TfmLogicDevice>(), Make<TfmFindDevice>(),
        Make<TfmPrintServer>(), Make<TfmCashControl>(), Make<TfmPresenter>(), Make<TfmIBMPrinter>(), Make<TfmCommand>(),
        Make<TfmCashCore>(), Make<TfmTest>(), Make<TfmMono>(), Make<TfmConnection>()}},
      {N_("Zelvo"), QString(), {Make<TfmZelvo>()}},
  };
}
