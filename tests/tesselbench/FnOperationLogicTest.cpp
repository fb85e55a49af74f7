// The FN receipt pages' logic without widgets: the receipt-type mapping of
// "Открыть чек", the tax sums by label, comma lists, agent and supplier
// data, the item TLV data of a marking check and the checked QR print.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "support/RecordingDriver.h"
#include "tesselbench/fn/FnOperationLists.h"
#include "tesselbench/fn/marking/MarkingTexts.h"
#include "tesselbench/shell/Driver.h"
#include "tesselbench/shell/TextValues.h"

namespace {

using ::testing::ElementsAre;
using P = TPropertyId;
using M = TMethodId;

// The recording driver is owned by TDriver. Rec keeps a raw pointer to it for scripting answers
// and reading calls, and it is valid only while Drv lives.
class FnOperationLogic : public ::testing::Test {
 protected:
  void SetUp() override {
    auto Owned = std::make_unique<TRecordingDriver>();
    Rec = Owned.get();
    Drv = std::make_unique<TDriver>(std::move(Owned));
  }
  // "Tag=Value" of each tag call (FNAddTag, FNSendTag, ...), in order.
  std::vector<std::string> TagCalls() const {
    std::vector<std::string> Out;
    for (const auto& C : Rec->Calls()) {
      // Calls without a string value, such as FNBeginSTLVTag, show only the tag number.
      const std::string Name = MethodName(C.Method);
      if (C.HasSetting(P::TagValueStr))
        Out.push_back(Name + " " + std::to_string(C.Setting(P::TagNumber).toInt()) + "=" +
                      C.Setting(P::TagValueStr).toString().toStdString());
      else
        Out.push_back(Name + " " + std::to_string(C.Setting(P::TagNumber).toInt()));
    }
    return Out;
  }
  TRecordingDriver* Rec = nullptr;
  std::unique_ptr<TDriver> Drv;
};

TEST(FnOperationLists, OpenCheckMapsTheTypeListToTheOpeningCommand) {
  ASSERT_EQ(CheckTypeItems().size(), 4u);
  EXPECT_STREQ(CheckTypeItems()[1].Text, "Возврат прихода");
  // The opening command uses a different order from the list: index 1 maps to 2 and index 2 maps
  // to 1. Indexes 0 and 3 stay the same, and an index past the list gives -1.
  EXPECT_EQ(OpenCheckType(0), 0);
  EXPECT_EQ(OpenCheckType(1), 2);  // return of income
  EXPECT_EQ(OpenCheckType(2), 1);  // expense
  EXPECT_EQ(OpenCheckType(3), 3);
  EXPECT_EQ(OpenCheckType(4), -1);
  EXPECT_EQ(OperationCheckType(2), 3);
}

TEST(FnOperationLists, ListsCarryTheCodesAtTheHeadOfTheirTexts) {
  for (const auto List : {TaxItems(), PaymentTypeSignItems(), PaymentItemSignItems()})
    for (const TCodeItem& I : List) EXPECT_EQ(gs1::LeadingCode(I.Text), I.Code) << I.Text;
  EXPECT_EQ(PaymentItemSignItems().size(), 31u);
  // 31 items end at code 33, so the codes are not contiguous.
  EXPECT_EQ(PaymentItemSignItems().back().Code, 33);
  EXPECT_EQ(DepartmentItems().size(), 17);
  EXPECT_EQ(DepartmentItems().last(), QStringLiteral("16 отдел"));
}

TEST(FnOperationLists, TaxSumsGoToTheTaxValueOfTheirRate) {
  // Each edit's label names the same rate as the tax list's item of its
  // TaxValue number.
  for (const TTaxSumEdit& E : TaxSumEdits()) {
    // TaxValue is 1-based, so TaxValue 4 matches list index 3. The label must appear in that
    // item's text, ignoring case.
    const TCodeItem& Tax = TaxItems()[static_cast<std::size_t>(E.TaxValue - 1)];
    EXPECT_NE(QString::fromUtf8(Tax.Text).indexOf(QString::fromUtf8(E.Label), 0, Qt::CaseInsensitive), -1)
        << E.Label << " -> " << Tax.Text;
  }
}

TEST_F(FnOperationLogic, TheExtendedCloseSendsTheSumsFromTheDialog) {
  TCloseCheckEx Close;
  for (int I = 0; I < 16; ++I) Close.Payments[static_cast<std::size_t>(I)] = TMoney::FromUnits((I + 1) * 10000);
  Close.TaxSums[3] = TMoney::FromUnits(70000);  // TaxValue4: без НДС
  Close.RoundingSumm = 12;
  Close.TaxType = 4;
  // The fiscal sign 3538923590 is above INT_MAX, so it is scripted as qint64.
  Rec->Script(M::FNCloseCheckEx,
              {0, {{P::Change, QVariant::fromValue(TMoney::FromUnits(15000))},
                   {P::DocumentNumber, 17},
                   {P::FiscalSign, qint64{3538923590}}}});
  const QStringList Lines = CloseCheckEx(*Drv, Close);
  ASSERT_THAT(Rec->MethodNames(), ElementsAre("FNCloseCheckEx"));
  const auto Call = Rec->Calls()[0];
  EXPECT_EQ(Call.Setting(P::Summ3).value<TMoney>(), TMoney::FromUnits(30000));
  EXPECT_EQ(Call.Setting(P::Summ13).value<TMoney>(), TMoney::FromUnits(130000));
  EXPECT_EQ(Call.Setting(P::Summ16).value<TMoney>(), TMoney::FromUnits(160000));
  EXPECT_EQ(Call.Setting(P::TaxValue4).value<TMoney>(), TMoney::FromUnits(70000));
  EXPECT_EQ(Call.Setting(P::RoundingSumm).toInt(), 12);
  EXPECT_EQ(Call.Setting(P::TaxType).toInt(), 4);
  ASSERT_EQ(Lines.size(), 3);
  EXPECT_TRUE(Lines[0].startsWith(QStringLiteral("Сдача: ")));
  EXPECT_EQ(Lines[1], QStringLiteral("№ ФД : 17"));
  EXPECT_EQ(Lines[2], QStringLiteral("ФП   : 3538923590"));
}

TEST_F(FnOperationLogic, AgentDataSendsEachTelephoneAsItsOwnTag) {
  // The parts are trimmed and empty ones are dropped.
  EXPECT_EQ(CommaListParts(QStringLiteral(" a,,b , ")), (QStringList{"a", "b"}));
  const std::vector<TTagField> Fields = {
      {1075, false, QStringLiteral("+79990000000")},
      {1044, true, QStringLiteral("Перевод")},
      {1073, true, QStringLiteral("111, 222"), true},
      {1016, true, QStringLiteral("  ")},  // nothing typed: nothing sent
  };
  // Only checked, non-blank fields are sent, and a list field is sent once per part. When the last
  // argument is true they go inside one STLV tag opened and closed around them; when false each
  // becomes its own FNSendTag.
  SendAgentTags(*Drv, 1223, Fields, true);
  EXPECT_THAT(TagCalls(), ElementsAre("FNBeginSTLVTag 1223", "FNAddTag 1044=Перевод",
                                      "FNAddTag 1073=111", "FNAddTag 1073=222",
                                      "FNSendSTLVTagOperation 1223"));
  Rec->ForgetCalls();
  SendAgentTags(*Drv, 1223, Fields, false);
  EXPECT_THAT(TagCalls(), ElementsAre("FNSendTag 1044=Перевод", "FNSendTag 1073=111",
                                      "FNSendTag 1073=222"));
  // No box checked, or an empty list: no STLV at all (supplier data too).
  Rec->ForgetCalls();
  SendAgentTags(*Drv, 1224, {{1171, false, QStringLiteral("333"), true}, {1225, false, QStringLiteral("ООО")}},
                true);
  // A checked list field with no parts left after splitting sends nothing, not even the STLV
  // opening.
  SendAgentTags(*Drv, 1224, {{1171, true, QStringLiteral(" , "), true}}, true);
  EXPECT_TRUE(Rec->Calls().empty());
  // A failing member ends the sequence: nothing is sent.
  Rec->Script(M::FNAddTag, 2);
  EXPECT_THROW(SendAgentTags(*Drv, 1223, Fields, true), EAbort);
  EXPECT_EQ(Rec->MethodNames().back(), "FNAddTag");
}

TEST_F(FnOperationLogic, AMarkingChecksTagsForStatusTwoWithAFractionalQuantity) {
  Rec->Script(M::GetTagAsTLV, {0, {{P::TLVDataHex, QStringLiteral("3C 08 01 00 0B")}}});
  Rec->Script(M::GetTagAsTLV, {0, {{P::TLVDataHex, QStringLiteral("FF 03 02 00 00 01")}}});
  Rec->Script(M::GetTagAsTLV, {0, {{P::TLVDataHex, QStringLiteral("0B 05 06 00 4D 05 01 00 01")}}});
  TItemCheck Item;
  Item.ItemStatus = 2;
  Item.MeasureUnit = 11;
  Item.Fractional = true;
  Item.Numerator = 1;
  Item.Denominator = 2;
  Item.Quantity = 5;  // not used with a fractional quantity
  // Status 2 first queries 2108 with the measure unit, then 1023 as FVLN. A fractional quantity
  // sends 1.0 instead of Quantity. Next an STLV 1291 is built with 1293 as the numerator and 1294
  // as the denominator, and finally 1291 itself is queried.
  const QString Hex = SetItemCheckTlv(*Drv, Item);
  EXPECT_THAT(Rec->MethodNames(), ElementsAre("GetTagAsTLV", "GetTagAsTLV", "FNBeginSTLVTag",
                                              "FNAddTag", "FNAddTag", "GetTagAsTLV"));
  const auto C = Rec->Calls();
  EXPECT_EQ(C[0].Setting(P::TagNumber).toInt(), 2108);
  EXPECT_EQ(C[0].Setting(P::TagValueInt).toInt(), 11);
  EXPECT_EQ(C[1].Setting(P::TagNumber).toInt(), 1023);
  EXPECT_EQ(C[1].Setting(P::TagType).toInt(), 11);
  EXPECT_DOUBLE_EQ(C[1].Setting(P::TagValueFVLND).toDouble(), 1.0);
  EXPECT_EQ(C[2].Setting(P::TagNumber).toInt(), 1291);
  EXPECT_EQ(C[3].Setting(P::TagNumber).toInt(), 1293);
  EXPECT_EQ(C[3].Setting(P::TagValueVLN).toLongLong(), 1);
  EXPECT_EQ(C[4].Setting(P::TagNumber).toInt(), 1294);
  EXPECT_EQ(C[4].Setting(P::TagValueVLN).toLongLong(), 2);
  EXPECT_EQ(C[5].Setting(P::TagNumber).toInt(), 1291);
  // The result is the three TLV answers joined by spaces. It is also stored in the driver instance
  // together with the item status.
  EXPECT_EQ(Hex, QStringLiteral("3C 08 01 00 0B FF 03 02 00 00 01 0B 05 06 00 4D 05 01 00 01"));
  EXPECT_EQ(Drv->Instance().TLVDataHex(), Hex);
  EXPECT_EQ(Drv->Instance().ItemStatus(), 2);
}

TEST_F(FnOperationLogic, AFailedTagLeavesNoStaleTlvForTheCheck) {
  Drv->Instance().SetTLVDataHex(QStringLiteral("AA BB"));  // from an earlier check
  Rec->Script(M::GetTagAsTLV, {0, {{P::TLVDataHex, QStringLiteral("3C 08 01 00 0B")}}});
  Rec->Script(M::GetTagAsTLV, -3);
  TItemCheck Item;
  Item.ItemStatus = 4;
  // The second query fails with -3, which raises EAbort. The old TLV text must not survive for the
  // next check.
  EXPECT_THROW(SetItemCheckTlv(*Drv, Item), EAbort);
  EXPECT_NE(Drv->Instance().TLVDataHex(), QStringLiteral("AA BB"));
  // Statuses 1 and 3 send no item data.
  Rec->ForgetCalls();
  Item.ItemStatus = 3;
  // Status 3 makes no driver call and clears the TLV text.
  EXPECT_EQ(SetItemCheckTlv(*Drv, Item), QString());
  EXPECT_TRUE(Rec->MethodNames().empty());
  EXPECT_EQ(Drv->Instance().TLVDataHex(), QString());
}

TEST_F(FnOperationLogic, TheQrPrintFailsWhenThePrintFails) {
  Rec->Script(M::Print2DBarcode, 80);
  // A failed barcode print raises EAbort, and the feed is not attempted.
  EXPECT_THROW(PrintKeyAgreementQR(*Drv, 8, 1), EAbort);
  EXPECT_THAT(Rec->MethodNames(), ElementsAre("Print2DBarcode"));
  Rec->ForgetCalls();
  Rec->Script(M::FeedDocument, 80);
  // A failed feed after a successful print also raises EAbort.
  EXPECT_THROW(PrintKeyAgreementQR(*Drv, 8, 1), EAbort);
  Rec->ForgetCalls();
  PrintKeyAgreementQR(*Drv, 8, 1);
  const auto C = Rec->Calls();
  ASSERT_EQ(C.size(), 2u);
  // On success the two arguments go into BarcodeParameter3 and BarcodeParameter5, and the feed
  // advances 14 lines.
  EXPECT_EQ(C[0].Setting(P::BarcodeType).toInt(), 3);
  EXPECT_EQ(C[0].Setting(P::BarcodeParameter3).toInt(), 8);
  EXPECT_EQ(C[0].Setting(P::BarcodeParameter5).toInt(), 1);
  EXPECT_EQ(C[1].Setting(P::StringQuantity).toInt(), 14);
}

}  // namespace
