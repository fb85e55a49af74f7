// Marking codes on the virtual KKT as an FN of FFD 1.2 handles them: a code
// is sent and recognised, checked with the FN's key and by the marking
// operator's server (while the OFD can be reached), accepted or declined;
// an accepted result goes to an item of the next receipt with the code (tag
// 2000), and the receipt leaves a notification of the sale. Notifications
// are read block by block (the cursor moves on after a whole one) and leave
// the FN when their reading is confirmed with their CRC. The receipt
// attributes (customer and sender e-mail, user attribute) and the item code
// of FFD 1.05 (tag 1162) go to the open receipt. This model has no marking
// scanner port and none of the Belarus annulments: "not supported".

#include <algorithm>

#include "common/text/Crc.h"
#include "tessel/MarkingCommandCodes.h"
#include "tessel/Tlv.h"
#include "tessel/vkkt/Device.h"
#include "tessel/vkkt/DeviceErrors.h"

namespace vkkt {

namespace {

namespace cmd = tessel::cmd;
namespace tlv = tessel::tlv;

constexpr char kGS = '\x1D';
constexpr int kBlockSize = 128;  // bytes of a notification per block

bool AllDigits(const QByteArray& B) {
  return !B.isEmpty() && std::all_of(B.begin(), B.end(), [](char C) { return C >= '0' && C <= '9'; });
}

// What the FN makes of a code.
struct TRecognised {
  int Type = 0;       // MarkingType
  int TypeEx = 0;     // MarkingTypeEx of a Data Matrix code
  int Kind2 = 0;      // MarkingType2: the kind of check code
  QByteArray Check;   // the check code (92 or 93)
  bool Key91 = false;
};

// The GS1 elements of a Data Matrix code: 01 and 21 first, the key (91) and
// check code (92, 93) after; false for anything else.
bool ParseDataMatrix(const QByteArray& C, TRecognised& R) {
  if (C.size() < 18 || !C.startsWith("01") || !AllDigits(C.mid(2, 14))) return false;
  qsizetype P = 16;
  bool Serial = false;
  while (P < C.size()) {
    if (C[P] == kGS) {
      ++P;
      continue;
    }
    if (C.size() - P < 2) return false;
    const QByteArray AI = C.mid(P, 2);
    P += 2;
    if (AI == "92" || AI == "93") {
      R.Check = C.mid(P);
      R.Kind2 = AI == "93" ? (R.Check.size() == 4 ? 5 : 0)
                           : (R.Check.size() == 88 ? 2 : R.Check.size() == 44 ? 4 : 0);
      R.TypeEx = AI == "93" ? 2 : R.Check.size() == 88 ? 0 : 3;
      return Serial;
    }
    qsizetype End = C.indexOf(kGS, P);
    if (End < 0) End = C.size();
    if (AI == "17" || AI == "11") End = std::min<qsizetype>(P + 6, C.size());
    if (End == P) return false;
    if (AI == "21") Serial = true;
    if (AI == "91") R.Key91 = true;
    P = End;
  }
  R.TypeEx = 255;  // GS1 without a check code
  return Serial;
}

TRecognised Recognise(const QByteArray& C) {
  TRecognised R;
  R.Kind2 = 255;
  if (AllDigits(C) && C.size() == 8) {
    R.Type = 17672;
  } else if (AllDigits(C) && C.size() == 13) {
    R.Type = 17677;
  } else if (AllDigits(C) && C.size() == 14) {
    R.Type = 18702;
  } else if (C.size() == 20 && C[2] == '-' && C[9] == '-') {
    R.Type = 21062;
  } else if (C.size() == 29 && AllDigits(C.left(14))) {
    R.Type = 17485;
    R.TypeEx = 2;
    R.Kind2 = 1;
  } else if (C.size() == 68) {
    R.Type = 50452;
  } else if (C.size() == 150) {
    R.Type = 50462;
  } else {
    TRecognised M;
    if (ParseDataMatrix(C, M)) {
      M.Type = 17485;
      return M;
    }
    R.Kind2 = 0;
  }
  return R;
}

bool Base64(const QByteArray& B) {
  return !B.isEmpty() && std::all_of(B.begin(), B.end(), [](char C) {
    return (C >= 'A' && C <= 'Z') || (C >= 'a' && C <= 'z') || (C >= '0' && C <= '9') ||
           C == '+' || C == '/' || C == '=';
  });
}

// The FN's own check with its key: the local result bits and error.
void LocalCheck(const TRecognised& R, int& Result, int& Error) {
  Result = 0;
  if (R.Kind2 == 2 || R.Kind2 == 4) {
    Result = 1 | (Base64(R.Check) ? 2 : 0);
    Error = 0;
  } else if (R.Type == 17485 && R.Kind2 == 0) {
    Error = 3;  // a Data Matrix code without a check code the FN can read
  } else {
    Error = 1;
  }
}

void SetChecks(tessel::TFieldValues& A, const TRecognised& R, int Done, int Local, int Error,
               int ServerCode, int ServerStatus) {
  A.Set("MarkingType", R.Type);
  A.Set("MarkingTypeEx", R.TypeEx);
  A.Set("Done", Done);
  A.Set("LocalResult", Local);
  A.Set("LocalError", Error);
  A.Set("MarkingType2", R.Kind2);
  A.Set("ServerCode", ServerCode);
  A.Set("ServerStatus", ServerStatus);
}

}  // namespace

std::uint8_t HandleMarkingCommand(TDevice& D, const tessel::TRequest& Request,
                                  tessel::TFieldValues& A) {
  const std::uint16_t Code = Request.Command->Code;
  if (Code == cmd::kMCScanner || Code == cmd::kAnnulment) return kNotSupported;
  const std::uint32_t Pw = Request.Password;
  if (std::uint8_t E = D.Authenticate(Pw)) return E;
  D.NoteOperator(Pw);
  const tessel::TFieldValues& R = Request.Fields;
  TDevice::TMarkingWork& W = D.FMarking;
  const bool Marking = Code >= cmd::kMCSendCode && Code <= cmd::kMCWorkStatus;
  if (Marking && D.FFDVersion() < 4) return kNotSupported;  // marking needs FFD 1.2
  const auto CodeOf = [&R](QByteArray& Code, QByteArray& Rest) {
    const QByteArray Data = R.Bytes("Data");
    const auto Length = static_cast<qsizetype>(R.UInt("CodeLength"));
    if (Length == 0 || Length > Data.size()) return false;
    Code = Data.left(Length);
    Rest = Data.mid(Length);
    return true;
  };
  const auto LastItem = [&D]() -> TFNItem* {
    return D.FReceipt && !D.FReceipt->Items.empty() ? &D.FReceipt->Items.back() : nullptr;
  };
  const auto Marked = [&D] {
    int N = 0;
    if (D.FReceipt) {
      for (const TFNItem& I : D.FReceipt->Items)
        if (const auto Tags = tlv::Parse(I.Tags); Tags && tlv::Find(*Tags, 2000)) ++N;
    }
    return N;
  };
  // A notification reading begun before the exchange took them away.
  W.ReadIndex = std::min(W.ReadIndex, D.FNotifications.size());

  switch (Code) {
    case cmd::kMCSendCode: {
      QByteArray C, Rest;
      if (!CodeOf(C, Rest) || !Rest.isEmpty()) return kBadParameter;
      const TRecognised Rec = Recognise(C);
      int Local = 0, Error = 0;
      LocalCheck(Rec, Local, Error);
      if (TFNItem* Item = LastItem()) {
        // In a receipt: the code of the item just added, once accepted.
        const auto Kept = std::find_if(W.Kept.begin(), W.Kept.end(),
                                       [&C](const auto& K) { return K.Code == C; });
        if (Kept == W.Kept.end()) return kFNState;
        const auto Tags = tlv::Parse(Item->Tags);
        if (!Tags) return kFNBadTag;
        if (tlv::Find(*Tags, 2000)) return kFNTagRepeated;
        Item->Tags += tlv::Encode(2000, C);
        W.Kept.erase(Kept);
      } else {
        W.Code = C;
        W.CheckStatus = 2;
        W.ServerStatus = Local & 3;
      }
      SetChecks(A, Rec, 1, Local, Error, 0, 0);
      return kOk;
    }
    case cmd::kMCCheckCode: {
      QByteArray C, Tlv;
      if (!CodeOf(C, Tlv)) return kBadParameter;
      const int Status = static_cast<int>(R.UInt("ItemStatus"));
      if (Status < 1 || Status > 4) return kBadParameter;
      const auto Items = tlv::Parse(Tlv);
      if (!Items) return kFNBadTag;
      // A measured item or a part returned says how much of it.
      if ((Status == 2 || Status == 4) && (!tlv::Find(*Items, 2108) || !tlv::Find(*Items, 1023)))
        return kFNTagMissing;
      if (const tlv::TItem* Part = tlv::Find(*Items, 1291)) {
        const auto Inner = tlv::Parse(Part->Value);
        if (!Inner || !tlv::Find(*Inner, 1293) || !tlv::Find(*Inner, 1294)) return kFNBadTag;
      }
      const TRecognised Rec = Recognise(C);
      int Local = 0, Error = 0;
      LocalCheck(Rec, Local, Error);
      const bool Offline = D.Autonomous();
      const bool Answered = !Offline && D.OfdLinked();
      int ServerStatus = (Local & 3) | (Offline ? 0x10 : 0);
      if (Answered) {
        // The marking server knows every well-formed code and finds the
        // planned status correct.
        const bool Valid = Rec.Type != 0;
        ServerStatus = 0x01 | (Valid ? 0x02 : 0) | 0x04 | (Valid ? 0x08 : 0);
      }
      W.Code = C;
      W.CheckStatus = Answered ? 4 : 3;
      W.ServerStatus = ServerStatus;
      SetChecks(A, Rec, Offline ? 1 : 3, Local, Error, Answered ? 0 : 255, ServerStatus);
      A.Set("ServerTlv", Answered ? tlv::Encode(2106, tlv::UInt(static_cast<std::uint64_t>(ServerStatus), 1))
                                  : QByteArray());
      return kOk;
    }
    case cmd::kMCAccept:
    case cmd::kMCDecline: {
      if (W.CheckStatus < 2) return kFNState;  // no code on check
      if (Code == cmd::kMCAccept) {
        if (W.Kept.size() >= TDevice::TMarkingWork::kMaxKept) return kFNState;
        W.Kept.push_back({W.Code, W.ServerStatus});
      }
      A.Set("ServerStatus", W.ServerStatus);
      W.Code.clear();
      W.CheckStatus = 1;
      return kOk;
    }
    case cmd::kMCClearResults:
      if (Marked() > 0) return kFNState;  // the open receipt's codes need theirs
      W.Kept.clear();
      W.Code.clear();
      W.CheckStatus = 1;
      return kOk;
    case cmd::kMCWorkStatus: {
      const int Fill = D.MarkingFillPercentage();
      const bool InReceipt = Marked() > 0;
      A.Set("CheckStatus", W.CheckStatus);
      A.Set("NotificationStatus", InReceipt ? 1 : 0);
      // Bit 0 a code may be sent, 1 checked, 2 accepted or declined, 3 the
      // results cleared.
      A.Set("CommandFlags", 0x03 | (W.CheckStatus >= 2 ? 0x04 : 0) | (InReceipt ? 0 : 0x08));
      A.Set("SavedCount", static_cast<int>(W.Kept.size()));
      A.Set("RealizationCount", Marked());
      A.Set("StorageSize", Fill < 50 ? 0 : Fill < 80 ? 1 : Fill < 90 ? 2 : 3);
      A.Set("MessageCount", static_cast<int>(D.FNotifications.size()));
      return kOk;
    }
    case cmd::kMCItemCodeData: {
      QByteArray C, Rest;
      if (!CodeOf(C, Rest) || !Rest.isEmpty()) return kBadParameter;
      if (!D.FReceipt) return kNoReceipt;
      TFNItem* Item = LastItem();
      if (!Item) return kFNState;
      const int Type = static_cast<int>(R.UInt("MarkingType"));
      QByteArray Value = tlv::UInt(static_cast<std::uint64_t>(Type), 2);
      std::reverse(Value.begin(), Value.end());  // the type comes first, big-endian
      if (Type == 17485) {
        const QByteArray Gtin = R.Text("GTIN").trimmed().toLatin1();
        if (Gtin.size() != 14 || !AllDigits(Gtin)) return kBadParameter;
        QByteArray Number = tlv::UInt(Gtin.toULongLong(), 6);
        std::reverse(Number.begin(), Number.end());
        Value += Number;
      }
      Value += C;
      const auto Tags = tlv::Parse(Item->Tags);
      if (!Tags) return kFNBadTag;
      if (tlv::Find(*Tags, 1162)) return kFNTagRepeated;
      Item->Tags += tlv::Encode(1162, Value.left(32));
      return kOk;
    }
    case cmd::kNotificationBegin: {
      W.Reading = true;
      W.ReadIndex = 0;
      W.ReadOffset = 0;
      const auto& N = D.FNotifications;
      A.Set("Count", static_cast<int>(N.size()));
      A.Set("Number", N.empty() ? 0 : static_cast<qint64>(N.front().Number));
      A.Set("Size", N.empty() ? 0 : static_cast<int>(N.front().Data.size()));
      return kOk;
    }
    case cmd::kNotificationBlock: {
      if (!W.Reading) return kFNState;
      if (W.ReadIndex >= D.FNotifications.size()) return kEndOfData;
      const auto& N = D.FNotifications[W.ReadIndex];
      const QByteArray Block = N.Data.mid(W.ReadOffset, kBlockSize);
      A.Set("Number", static_cast<qint64>(N.Number));
      A.Set("Size", static_cast<int>(N.Data.size()));
      A.Set("Offset", static_cast<int>(W.ReadOffset));
      A.Set("Block", Block);
      W.ReadOffset += Block.size();
      if (W.ReadOffset >= N.Data.size()) {
        ++W.ReadIndex;
        W.ReadOffset = 0;
      }
      return kOk;
    }
    case cmd::kNotificationConfirm: {
      const auto Number = static_cast<std::uint32_t>(R.UInt("Number"));
      auto& N = D.FNotifications;
      const auto It = std::find_if(N.begin(), N.end(), [Number](const auto& X) { return X.Number == Number; });
      if (It == N.end()) return kFNNoData;
      const auto Index = static_cast<std::size_t>(It - N.begin());
      // Only a notification read whole may go.
      if (!W.Reading || Index >= W.ReadIndex) return kFNState;
      const QByteArray& Data = It->Data;
      const auto Stored = static_cast<std::uint16_t>(static_cast<unsigned char>(Data[2]) |
                                                     static_cast<unsigned char>(Data[3]) << 8);
      if (R.UInt("CheckSum") != Stored) return kBadParameter;
      N.erase(It);
      --W.ReadIndex;
      return kOk;
    }
    case cmd::kCustomerEmail:
    case cmd::kSenderEmail: {
      const QString Text = R.Text("Email").trimmed();
      if (Text.isEmpty()) return kBadParameter;
      return D.FNSendTags(Pw, tlv::Encode(Code == cmd::kCustomerEmail ? 1008 : 1117, tlv::String(Text)),
                          false);
    }
    case cmd::kUserAttribute: {
      const QString Name = R.Text("Name").trimmed();
      const QString Value = R.Text("Value").trimmed();
      if (Name.isEmpty() || Value.isEmpty()) return kBadParameter;
      return D.FNSendTags(
          Pw, tlv::Encode(1084, tlv::Encode(1085, tlv::String(Name)) + tlv::Encode(1086, tlv::String(Value))),
          false);
    }
    default:
      return kUnknownCommand;
  }
}

}  // namespace vkkt
