// The virtual KKT's FN service, notification and printing commands that the
// FN pages use (implementation, document size, counter sync,
// the printed OFD ticket and document, the notification exchange), the
// document end, and the raw service commands (FE).

#include "common/text/Intl.h"
#include "tessel/CommandTable.h"
#include "tessel/FfdTags.h"
#include "tessel/vkkt/Device.h"
#include "tessel/vkkt/DeviceErrors.h"
#include "tessel/vkkt/ServiceMemory.h"
#include "tessel/ServiceCommandCodes.h"

namespace vkkt {

namespace cmd = tessel::cmd;
namespace ffd = tessel::ffd;
namespace tlv = tessel::tlv;

std::uint8_t TDevice::HandleFNService(const tessel::TRequest& Request,
                                      tessel::TFieldValues& A) {
  const tessel::TFieldValues& R = Request.Fields;
  const auto Pw = static_cast<std::uint32_t>(Request.Password);
  switch (Request.Command->Code) {
    case cmd::kFinishDocument: {
      if (std::uint8_t E = Authenticate(Pw)) return E;
      if (FReceipt) return kReceiptOpen;
      if (R.UInt("Mode") == 1) PrintCentered(_("СПАСИБО ЗА ПОКУПКУ"));
      return CutCheck(Pw);
    }
    case cmd::kFNImplementation:
      if (std::uint8_t E = Authenticate(Pw)) return E;
      A.Set("Implementation", QStringLiteral("ФН-1.2М исп. 36"));
      return kOk;
    case cmd::kFNResetState:
      if (std::uint8_t E = Authenticate(Pw)) return E;
      return kNotSupported;  // a serial FN (FNGetVersion: type 1) has no reset
    case cmd::kFNDocumentSize: {
      if (std::uint8_t E = Authenticate(Pw)) return E;
      qint64 Size = FFN.DocumentTags().size();
      if (FReceipt) {
        for (const TFNItem& Item : FReceipt->Items)
          Size += tlv::kHeaderSize + Item.Name.size() + Item.Tags.size() + 40;
      }
      A.Set("DocumentSize", std::min<qint64>(Size, 0xFFFF));
      A.Set("NotificationSize", FNotifications.empty() ? 0 : FNotifications.front().Size);
      return kOk;
    }
    case cmd::kFNCountersSync:
      if (std::uint8_t E = AuthenticateAdministrator(Pw)) return E;
      if (FReceipt) return kReceiptOpen;
      return kOk;  // the registers follow the FN's documents already
    case cmd::kFNPrintOperatorConfirm: {
      if (std::uint8_t E = Authenticate(Pw)) return E;
      const TFNDocument* D = FFN.Find(static_cast<std::uint32_t>(R.UInt("DocumentNumber")));
      if (!D || !D->Confirmed) return kFNNoData;
      if (FReceipt) return kReceiptOpen;
      PrintCentered(_("ПОДТВЕРЖДЕНИЕ ОПЕРАТОРА"));
      PrintTwoColumns(_("ФД"), QString::number(D->Number));
      PrintTwoColumns(_("ДАТА"), D->TicketTime.toString(QStringLiteral("dd.MM.yy hh:mm")));
      PrintTwoColumns(_("ФПО"),
                      QString::fromLatin1(TFiscalStorage::OperatorSignOf(*D).toHex().toUpper()));
      return kOk;
    }
    case cmd::kFNNotificationStatus:
      if (std::uint8_t E = Authenticate(Pw)) return E;
      return MarkingNotificationStatus(A);
    case cmd::kFNPrintDocument: {
      if (std::uint8_t E = Authenticate(Pw)) return E;
      const TFNDocument* D = FFN.Find(static_cast<std::uint32_t>(R.UInt("DocumentNumber")));
      if (!D) return kFNNoData;
      if (FReceipt) return kReceiptOpen;
      const QString Text = ffd::DocumentText(D->Type, tlv::Parse(D->Tlv).value_or(tlv::TItems{}),
                                             false);
      for (const QString& Line : Text.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts))
        Print(Line);
      return kOk;
    }
    default:
      // A command of the driver's set that this model does not carry out.
      return kNotSupported;
  }
}

// FE, a sub-command byte, a four-byte field. The answer is FE, the error
// byte and, on success, the payload.
QByteArray TDevice::ExecuteService(const QByteArray& Command) {
  QByteArray Answer(1, static_cast<char>(cmd::kServicePrefix));
  if (Command.size() != 6) return Answer + static_cast<char>(kBadLength);
  switch (static_cast<std::uint8_t>(Command[1])) {
    case cmd::kServiceUpdateKeys:
      // The keys are current while the OFD's server can be reached: none to
      // update; without the link the device reports it (-1).
      Answer += static_cast<char>(kOk);
      Answer += static_cast<char>(OfdLinked() ? 0 : -1);
      return Answer;
    case cmd::kServiceFormatSDCard:
      return Answer + static_cast<char>(FormatSDCard(*this));
    default:
      return Answer + static_cast<char>(kUnknownCommand);
  }
}

}  // namespace vkkt
