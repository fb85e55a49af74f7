// What the FN pages read from the virtual KKT through the stand-in driver:
// every method they call answers meaningfully, the document list of a
// registered device, documents printed and read as a QR code, the archive
// export, the OFD ticket, the key update through a raw command, and typed
// tags as the driver encodes them.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>

#include "FnDevice.h"
#include "driver/RawAnswer.h"
#include "driver/ResultCodes.h"
#include "support/TempDir.h"
#include "support/TestKkt.h"
#include "tessel/KktDevice.h"
#include "tessel/Tessel.h"
#include "tessel/Tlv.h"
#include "tesselbench/fn/FnDocuments.h"
#include "tesselbench/fn/FnFiscalization.h"
#include "tesselbench/fn/Rnm.h"
#include "tesselbench/fn/TagValue.h"
#include "tesselbench/shell/TextValues.h"

using ::testing::ElementsAre;
using M = TMethodId;

namespace {

class FnVirtualKkt : public ::testing::Test {
 protected:
  FnVirtualKkt() : Kkt(std::make_shared<TTestKkt>()) {
    // The lambda holds its own copy of the shared pointer, so the driver gets the same device that
    // the test reads through Device().
    tessel::SetInProcessDeviceFactory([K = Kkt] { return K; });
    Driver.SetPassword(30);
  }
  // Clearing the factory at teardown stops a later test from reaching this fixture's device.
  ~FnVirtualKkt() override { tessel::SetInProcessDeviceFactory({}); }

  vkkt::TDevice& Device() { return Kkt->Device; }
  // ASSERT_EQ inside a void helper returns only from Ok itself. A bad code marks the test failed
  // while the caller goes on, and the driver's text for that code is added to the message.
  void Ok(int Code) { ASSERT_EQ(Code, 0) << Driver.ResultCodeDescription().toStdString(); }

  // The leading :: calls the free helper rather than this member, which would otherwise call
  // itself. The helper leaves the device with three documents, as the document list test checks.
  void RegisterAndSell() { ::RegisterAndSell(Device()); }

  std::shared_ptr<TTestKkt> Kkt;
  TTessel Driver;
};

}  // namespace

// Every method in the list must return 0 on a registered device. The checks are EXPECTs under
// SCOPED_TRACE, so one refusal is reported with its method name and does not stop the loop.
TEST_F(FnVirtualKkt, EveryMethodOfTheFnPagesAnswers) {
  RegisterAndSell();
  for (const M Method :
       {M::FNGetStatus, M::FNGetSerial, M::FNGetExpirationTime, M::FNGetVersion,
        M::FNGetCurrentSessionParams, M::FNGetFreeMemoryResource, M::FNGetImplementation,
        M::FNGetDocumentSize, M::FNGetOSUSupportStatus, M::FNCountersSync,
        M::FNGetFiscalizationResult, M::FNGetInfoExchangeStatus, M::FNGetUnconfirmedDocCount,
        M::FNGetKMServerExchangeStatus, M::ReadSerialNumber, M::FNCancelDocument}) {
    SCOPED_TRACE(MethodName(Method));
    EXPECT_EQ(Driver.Call(Method), 0) << Driver.ResultCodeDescription().toStdString();
  }
  // A serial FN has no reset: the device's own "not supported".
  EXPECT_EQ(Driver.FNResetState(), kResultCommandNotSupported);
  // After the sweep, single calls check that the answers also fill their output properties and do
  // not merely return 0.
  Ok(Driver.FNGetOSUSupportStatus());
  EXPECT_EQ(Driver.FNOSUSupportStatus(), 1);  // this FN keeps the OSU data
  Ok(Driver.FNGetImplementation());
  EXPECT_FALSE(Driver.FNImplementation().isEmpty());
  Ok(Driver.FNGetKMServerExchangeStatus());
  EXPECT_EQ(Driver.MessageCount(), 0);
  Ok(Driver.FNGetVersion());
  EXPECT_EQ(Driver.FNSoftType(), 1);
  Ok(Driver.FNGetFreeMemoryResource());
  EXPECT_GT(Driver.FN5YearResource(), 0);
  Driver.SetFinishDocumentMode(1);
  Ok(Driver.FinishDocument());
  Ok(Driver.ResetECR());
}

// RegisterAndSell writes three documents. They are read back over the range 1 to 3 and turned into
// rows, where column 2 is the type and column 3 the sum, with "-" where a document has no sum.
TEST_F(FnVirtualKkt, TheDocumentListOfThreeDocuments) {
  RegisterAndSell();
  Ok(Driver.FNGetStatus());
  ASSERT_EQ(Driver.DocumentNumber(), 3);
  TDocumentReader Reader(Driver, 1, 3);
  Reader.Start({});
  QElapsedTimer T;
  T.start();
  while (Reader.Running() && T.elapsed() < 10000) QCoreApplication::processEvents();
  Reader.Join();
  EXPECT_EQ(Reader.ResultCode(), 0);
  std::vector<QString> Types, Sums;
  for (const TDocumentRec& D : Reader.Documents()) {
    Types.push_back(DocumentRow(D)[2]);
    Sums.push_back(DocumentRow(D)[3]);
    // Every record read must have DocFS filled.
    EXPECT_FALSE(D.DocFS.isEmpty());
  }
  EXPECT_THAT(Types, ElementsAre(QString::fromUtf8("регистрация ФН"),
                                 QString::fromUtf8("откр. смены №1"),
                                 QString::fromUtf8("чек возвр. прихода")));
  EXPECT_THAT(Sums, ElementsAre("-", "-", "150.50"));
}

TEST_F(FnVirtualKkt, DocumentsArePrintedAndReadAsAQrCode) {
  RegisterAndSell();
  // Taking the tape first means the tape check below sees only what this print adds.
  Device().TakeTape();
  Driver.SetRequestDocumentType(0);
  Driver.SetShowTagNumber(false);
  Driver.SetDocumentNumber(3);
  Ok(Driver.FNPrintDocument());
  EXPECT_TRUE(Driver.StringForPrinting().contains(QString::fromUtf8("Товар")));
  EXPECT_TRUE(Device().Tape().join('\n').contains(QString::fromUtf8("Товар")));
  Ok(Driver.FNReadFiscalBarcode());
  EXPECT_TRUE(Driver.BarCode().contains(QStringLiteral("&s=150.50&fn=")));
  EXPECT_TRUE(Driver.BarCode().contains(QStringLiteral("&i=3&fp=")));
  EXPECT_TRUE(Driver.BarCode().endsWith(QStringLiteral("&n=2")));  // a return of income
  Driver.SetDocumentNumber(2);  // a shift report has no QR code
  EXPECT_NE(Driver.FNReadFiscalBarcode(), 0);
  // Only three documents exist, so printing number 99 must fail.
  Driver.SetDocumentNumber(99);
  EXPECT_NE(Driver.FNPrintDocument(), 0);
}

TEST_F(FnVirtualKkt, TheOfdTicketIsReadAndPrinted) {
  RegisterAndSell();
  Ok(Driver.FNGetStatus());  // the OFD takes the documents at once by default
  Driver.SetDocumentNumber(3);
  Ok(Driver.FNGetOFDTicketByDocNumber());
  // The OFD's fiscal sign is checked only by its length, 18 characters.
  EXPECT_EQ(Driver.FiscalSignOFD().size(), 18);
  Device().TakeTape();
  Ok(Driver.FNPrintOperatorConfirm());
  EXPECT_TRUE(Device().Tape().join('\n').contains(QString::fromUtf8("ПОДТВЕРЖДЕНИЕ ОПЕРАТОРА")));
}

TEST_F(FnVirtualKkt, ArchiveExportWritesTheRangeWhole) {
  RegisterAndSell();
  TempDir Dir;
  Ok(Driver.ResetECR());
  EXPECT_EQ(Driver.FNReadArchiveItem(), kResultBadValue);  // not begun
  // FNReadArchiveItem fails until FNBeginReadArchive runs. Each item call then reads the document
  // chosen by DocumentNumber, and FNSaveArchive writes what was read in the format picked by
  // FNArchiveType.
  Ok(Driver.FNBeginReadArchive());
  for (int N = 1; N <= 3; ++N) {
    Driver.SetDocumentNumber(N);
    Ok(Driver.FNReadArchiveItem());
  }
  const QString Crpt = QString::fromStdString(Dir.path().string()) + QStringLiteral("/a.crpt");
  Driver.SetFileName(Crpt);
  Driver.SetFNArchiveType(0);
  Driver.SetMarkingOnly(false);
  Ok(Driver.FNSaveArchive());
  QFile F(Crpt);
  ASSERT_TRUE(F.open(QIODevice::ReadOnly));
  const QList<QByteArray> Lines = F.readAll().split('\n');
  ASSERT_EQ(Lines.size(), 4);  // three lines and the end
  // Lines follow the reading order, so the third line belongs to the third document read.
  EXPECT_TRUE(Lines[2].startsWith("3;3;"));
  const QString Text = QString::fromStdString(Dir.path().string()) + QStringLiteral("/a.txt");
  Driver.SetFileName(Text);
  Driver.SetFNArchiveType(1);
  // Archive type 1 writes text that includes the receipt's item name.
  Ok(Driver.FNSaveArchive());
  QFile T(Text);
  ASSERT_TRUE(T.open(QIODevice::ReadOnly));
  EXPECT_TRUE(QString::fromUtf8(T.readAll()).contains(QString::fromUtf8("Товар")));
  // Without a marking code in any receipt the marking-only report is empty.
  Driver.SetFileName(Crpt);
  Driver.SetFNArchiveType(0);
  Driver.SetMarkingOnly(true);
  Ok(Driver.FNSaveArchive());
  // The same path is opened again, and the marking-only save has replaced the earlier three-line
  // export with an empty file.
  QFile Empty(Crpt);
  ASSERT_TRUE(Empty.open(QIODevice::ReadOnly));
  EXPECT_TRUE(Empty.readAll().isEmpty());
  // A missing folder is not created, and the save fails with kResultFileNotWritten.
  Driver.SetFileName(QString::fromStdString(Dir.path().string()) + QStringLiteral("/no/such/folder/a.crpt"));
  EXPECT_EQ(Driver.FNSaveArchive(), kResultFileNotWritten);
}

TEST_F(FnVirtualKkt, KeyUpdateAnswerCarriesItsPayloadAfterCodeAndError) {
  struct TCase {
    int OfdMode;
    QByteArray Payload;
    const char* Line;
  };
  // Each case sets the device's table field, then sends the raw key update command. It checks the
  // answer's first two bytes, the payload RawAnswerPayload cuts from the answer, and the text
  // KeyUpdateResultText makes of that payload.
  for (const TCase& C : std::vector<TCase>{{0, QByteArray(1, '\0'), "Успешно. 0 ключей обновлено"},
                                           {1, QByteArray(1, '\xFF'), "Нет связи с сервером ОКП"}}) {
    // Value 1 in this field is the "no link" setting used in the marking test, so here the key
    // update reports no connection to the server.
    ASSERT_EQ(Device().WriteTable(30, 19, 1, 7, static_cast<qint64>(C.OfdMode)), 0);
    // The command goes in and the answer comes back as hex text, converted on the test's side with
    // BytesToHexText and HexTextToBytes.
    Driver.SetBinaryConversion(1);
    Driver.SetTransferBytes(BytesToHexText(KeyUpdateCommand()));
    Ok(Driver.ExchangeBytes());
    const QByteArray Answer = HexTextToBytes(Driver.TransferBytes());
    EXPECT_EQ(Answer.left(2), QByteArray::fromHex("FE00"));
    EXPECT_EQ(RawAnswerPayload(Answer), C.Payload);
    EXPECT_TRUE(KeyUpdateResultText(RawAnswerPayload(Answer)).endsWith(QString::fromUtf8(C.Line)));
  }
}

TEST_F(FnVirtualKkt, TypedTagsAsTheDriverEncodesThem) {
  // Only the properties that TagProperties derives from the input for its type code are set. The
  // tag is then encoded as TLV and the driver's bytes are returned for comparison.
  const auto Encoded = [this](int Tag, const TTagInput& In) {
    const TTagProperties P = TagProperties(In);
    Driver.SetTagNumber(Tag);
    Driver.SetTagType(In.TypeCode);
    if (P.Int) Driver.SetTagValueInt(*P.Int);
    if (P.Str) Driver.SetTagValueStr(*P.Str);
    if (P.Fvln) Driver.SetTagValueFVLND(*P.Fvln);
    if (P.Bin) Driver.SetTagValueBin(*P.Bin);
    if (P.DateTime) Driver.SetTagValueDateTime(*P.DateTime);
    if (P.Length) Driver.SetTagValueLength(*P.Length);
    // The tag number goes into the failure message, so a failure shows which encoding broke.
    EXPECT_EQ(Driver.GetTagAsTLV(), 0) << Tag;
    return Driver.TLVData();
  };
  TTagInput Vln;
  Vln.TypeCode = 3;
  Vln.BinText = "300";
  Vln.LengthText = "2";
  EXPECT_EQ(Encoded(1020, Vln), QByteArray::fromHex("FC0302002C01"));
  TTagInput Fvln;
  Fvln.TypeCode = 11;
  Fvln.FvlnText = "1,5";
  Fvln.LengthText = "8";
  EXPECT_EQ(Encoded(1023, Fvln), QByteArray::fromHex("FF030200010F"));
  TTagInput U32;
  U32.TypeCode = 2;
  // 4294967295 is the largest unsigned 32-bit value, so the integer type must take it whole.
  U32.IntText = "4294967295";
  EXPECT_EQ(Encoded(1040, U32), QByteArray::fromHex("10040400FFFFFFFF"));
  // STLV: 1084 holding 1085 and 1086.
  Driver.SetTagNumber(1084);
  // FNBeginSTLVTag opens the container and each FNAddTag appends a child. The children must
  // therefore be added before the type-8 Encoded call reads the assembled structure back.
  Ok(Driver.FNBeginSTLVTag());
  for (const auto& [Tag, Text] : {std::pair{1085, "A"}, std::pair{1086, "BC"}}) {
    Driver.SetTagNumber(Tag);
    Driver.SetTagType(7);
    Driver.SetTagValueStr(QString::fromLatin1(Text));
    Ok(Driver.FNAddTag());
  }
  TTagInput Stlv;
  Stlv.TypeCode = 8;
  EXPECT_EQ(Encoded(1084, Stlv), QByteArray::fromHex("3C040B00" "3D04010041" "3E0402004243"));
}

// A receipt with a marked item leaves a notification for the marking
// system: it waits while the OFD cannot be reached (the exchange status, the
// current notification's size, the storage's fill) and is acknowledged once
// the link is back.
TEST_F(FnVirtualKkt, MarkingNotificationsWaitForTheLink) {
  RegisterAndSell();
  Ok(Driver.FNGetFreeMemoryResource());
  // Before any marked receipt, the marking storage is empty.
  EXPECT_EQ(Driver.FNMarkingFillPercentage(), 0);
  ASSERT_EQ(Device().WriteTable(30, 19, 1, 7, qint64{1}), 0);  // no link
  // Each sale sends tag 2000 carrying a marking code, then is paid in full with the first payment
  // type. With the link cut, each receipt leaves one waiting notification.
  for (const char* Code : {"0104600439931256215Mcdn!", "0104600439931256215Nxyz!"}) {
    vkkt::TItem Item;
    Item.Price = 10000;
    Item.Text = QStringLiteral("Обувь");
    ASSERT_EQ(Device().Register(30, vkkt::TReceiptType::Sale, Item), 0);
    ASSERT_EQ(Device().FNSendTags(30, tessel::tlv::Encode({2000, tessel::tlv::String(QString::fromLatin1(Code))}), true), 0);
    vkkt::TCloseParams Close;
    Close.Payments[0] = 10000;
    // CloseReceipt writes the change here.
    vkkt::TMoneyUnits Change = 0;
    ASSERT_EQ(Device().CloseReceipt(30, Close, Change), 0);
  }
  Ok(Driver.FNGetKMServerExchangeStatus());
  // Both notifications are waiting, and the current one is number 1 with a valid date.
  EXPECT_EQ(Driver.MessageCount(), 2);
  EXPECT_EQ(Driver.MessageNumber(), 1);
  EXPECT_TRUE(Driver.Date().isValid());
  EXPECT_EQ(Driver.FreeMemorySize(), 2);
  Ok(Driver.FNGetFreeMemoryResource());
  EXPECT_EQ(Driver.FNMarkingFillPercentage(), 2);
  Ok(Driver.FNGetDocumentSize());
  // Only a lower bound is checked for the current notification's size.
  EXPECT_GT(Driver.NotificationSize(), 24);
  ASSERT_EQ(Device().WriteTable(30, 19, 1, 7, qint64{0}), 0);  // the link is back
  // Once the link is back, the next status query finds both notifications acknowledged, and the
  // storage fill returns to 0.
  Ok(Driver.FNGetKMServerExchangeStatus());
  EXPECT_EQ(Driver.MessageCount(), 0);
  EXPECT_EQ(Driver.MessageNumber(), 0);
  Ok(Driver.FNGetFreeMemoryResource());
  EXPECT_EQ(Driver.FNMarkingFillPercentage(), 0);
}
