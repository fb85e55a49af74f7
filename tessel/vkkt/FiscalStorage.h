#pragma once
// The virtual KKT's fiscal storage (FN): its identity and life phase, the
// document being built with the tags a program sent for it, the archive of
// fiscal documents and their exchange with the fiscal data operator (OFD).
// What goes into each document is the device's business (FiscalDevice.cpp);
// the storage numbers a document, signs it and keeps it.
//
// The fiscal sign of a document is the CRC-32 (as zlib computes it) over the
// FN's serial number (16 ASCII digits), the document number (4 bytes,
// little-endian) and the document's TLV items up to, not including, the sign
// itself; tag 1077, the last item of every document, holds it as two zero
// bytes and the sign's four bytes, most significant first. So a test can
// predict the sign of any document from its bytes.

#include <QByteArray>
#include <QDateTime>
#include <QJsonObject>
#include <QString>
#include <cstdint>
#include <vector>

#include "tessel/Tlv.h"

namespace vkkt {

struct TFNDocument {
  std::uint32_t Number = 0;
  int Type = 0;    // tessel::ffd::doc
  QDateTime Time;  // the device's time when it was made
  std::uint32_t FiscalSign = 0;
  QByteArray Tlv;          // the document's items, 1077 last
  bool Queued = false;     // waits for, or got, the OFD's ticket (not in autonomous mode)
  bool Confirmed = false;  // the OFD's ticket arrived
  QDateTime TicketTime;
};

class TFiscalStorage {
 public:
  enum class TPhase { Ready, Fiscal, Closed };

  // FNLifeState bits.
  static constexpr int kSetUp = 0x01;
  static constexpr int kFiscalMode = 0x02;
  static constexpr int kArchiveClosed = 0x04;
  static constexpr int kAllSent = 0x08;
  // Registration reports (the registration and every re-registration) one FN holds.
  static constexpr int kMaxRegistrations = 30;
  // The largest amount of tags a program may send for one document.
  static constexpr int kMaxDocumentTags = 1024;
  // Documents the archive holds.
  static constexpr int kCapacity = 250000;

  TFiscalStorage();  // a new FN, ready for its registration
  TFiscalStorage(const QString& Serial, const QDate& ValidUntil);

  const QString& Serial() const { return FSerial; }
  const QDate& ValidUntil() const { return FValidUntil; }
  TPhase Phase() const { return FPhase; }
  void SetPhase(TPhase Phase) { FPhase = Phase; }
  int LifeState() const;

  // The document being built (tessel::ffd::current), kNone when none.
  int Begun() const { return FBegun; }
  // Begins a document; a document of another kind already begun is refused
  // (false).
  bool Begin(int Current);
  // Forgets the begun document and the tags sent for it.
  void Cancel();
  // Tags sent for the document being built, in the order sent.
  const QByteArray& DocumentTags() const { return FDocumentTags; }
  // Appends tags for the document; false when they would exceed kMaxDocumentTags.
  bool AddDocumentTags(const QByteArray& Tlv);

  // Makes a document: its number, the tags sent for it after the given
  // items, the fiscal sign; queues it for the OFD unless Autonomous. The
  // begun document and its tags are done with.
  const TFNDocument& Store(int Type, const QDateTime& Time, const tessel::tlv::TItems& Items,
                           bool Autonomous);
  const std::vector<TFNDocument>& Documents() const { return FDocuments; }
  const TFNDocument* Find(std::uint32_t Number) const;
  const TFNDocument* Last() const;
  // The registration reports (types 1 and 11), the first as number 1.
  int RegistrationCount() const;
  const TFNDocument* Registration(int Number) const;

  // The OFD queue: documents waiting for their ticket, oldest first.
  int UnconfirmedCount() const;
  const TFNDocument* FirstUnconfirmed() const;
  // The ticket of the oldest waiting document arrives; false when none waits.
  bool ConfirmFirst(const QDateTime& Time);
  // When the OFD last took a document (for the paced exchange).
  const QDateTime& LastExchange() const { return FLastExchange; }
  void SetLastExchange(const QDateTime& Time) { FLastExchange = Time; }

  static std::uint32_t FiscalSignOf(const QString& Serial, std::uint32_t Number,
                                    const QByteArray& Tlv);
  // The operator's sign of a ticket: 18 bytes made from the document's number
  // and fiscal sign.
  static QByteArray OperatorSignOf(const TFNDocument& Document);

  // The whole FN as JSON, and back; FromJson returns false (and changes
  // nothing) for data that do not describe a consistent FN, with the reason.
  QJsonObject ToJson() const;
  bool FromJson(const QJsonObject& Json, QString& Why);

 private:
  QString FSerial;
  QDate FValidUntil;
  TPhase FPhase = TPhase::Ready;
  int FBegun = 0;
  QByteArray FDocumentTags;
  std::vector<TFNDocument> FDocuments;
  QDateTime FLastExchange;
};

}  // namespace vkkt
