// The tax officer, country, peripheral, command, endurance test and control
// tape pages: their confirmations, refusals and loops through the page on
// the recording driver, and every button answered by the virtual KKT.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <algorithm>
#include <deque>

#include "BenchFixture.h"
#include "KktFixture.h"
#include "tesselbench/pages/fmuBelarus.h"
#include "tesselbench/pages/fmuBillAcceptor.h"
#include "tesselbench/pages/fmuCommand.h"
#include "tesselbench/pages/fmuDBSession.h"
#include "tesselbench/pages/fmuIBMPrinter.h"
#include "tesselbench/pages/fmuModemParam.h"
#include "tesselbench/pages/fmuSKNO.h"
#include "tesselbench/pages/fmuTaxOfficer.h"
#include "tesselbench/pages/fmuTest.h"

using ::testing::ElementsAre;
using P = TPropertyId;
using M = TMethodId;

namespace {

// Dialogs answering the questions in turn (Yes once the replies run out).
class TReplyDialogs : public TRecordingDialogs {
 public:
  std::deque<bool> Replies;
  bool Ask(QWidget* Parent, const QString& Title, const QString& Text) override {
    TRecordingDialogs::Ask(Parent, Title, Text);
    if (Replies.empty()) return true;
    const bool Reply = Replies.front();
    Replies.pop_front();
    return Reply;
  }
};

int CountOf(const std::vector<std::string>& Names, const std::string& Name) {
  return static_cast<int>(std::count(Names.begin(), Names.end(), Name));
}

}  // namespace

class MiscPages : public TBenchTest {};

// "Фискализация" on "НИ": the warning only with the lock, the password
// question only when the password differs; any No, a lock that cannot be
// read, or a number field that holds no number, and the fiscalization is
// never sent.
TEST_F(MiscPages, TaxOfficerFiscalizationIsSentOnlyWhenConfirmed) {
  struct TCase {
    const char* Name;
    int LockCode;  // of reading the lock
    bool Lock;
    int Entered;  // the password entered already (the page's is 30)
    std::deque<bool> Replies;
    const char* Rnm;
    int Questions;
    bool Sent;
    bool Error;
  };
  const TCase Cases[] = {
      {"no lock: nothing asked", 0, false, 0, {}, "123", 0, true, false},
      {"lock, No to the warning", 0, true, 0, {false}, "123", 1, false, false},
      {"lock, Yes then No to the password", 0, true, 0, {true, false}, "123", 2, false, false},
      {"lock, Yes and Yes", 0, true, 0, {true, true}, "123", 2, true, false},
      {"lock, password entered already", 0, true, 30, {true}, "123", 1, true, false},
      {"lock unreadable: said, nothing sent", -1, false, 0, {}, "123", 0, false, true},
      {"number not set: refused first", 0, false, 0, {}, "не задан", 0, false, true},
  };
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.Name);
    InstallRecorder();
    TReplyDialogs Dialogs;
    Dialogs.Replies = C.Replies;
    SetDialogs(&Dialogs);
    Recorder().ScriptDefault(M::ReadModelParamValue, {C.LockCode, {{P::ModelParamValue, C.Lock}}});
    Recorder().Preset(P::Password, 30);
    Recorder().Preset(P::EnteredTaxPassword, C.Entered);
    Recorder().ScriptDefault(M::Fiscalization, {0, {{P::FreeRegistration, 15}}});
    {
      TfmTaxOfficer Page;
      Page.SetText(QStringLiteral("edtNewPassword"), QStringLiteral("777"));
      Page.SetText(QStringLiteral("edtRNM"), QString::fromUtf8(C.Rnm));
      Page.SetText(QStringLiteral("edtINN"), QStringLiteral("7701"));
      Page.Press(QStringLiteral("btnFiscalization"));
      EXPECT_EQ(Dialogs.Questions.size(), C.Questions);
      const auto Names = Recorder().MethodNames();
      EXPECT_EQ(CountOf(Names, "Fiscalization"), C.Sent ? 1 : 0);
      EXPECT_EQ(Dialogs.Errors.isEmpty(), !C.Error) << Dialogs.Errors.join(' ').toStdString();
      if (C.Sent) {
        EXPECT_EQ(Recorder().Calls().back().Setting(P::NewPasswordTI), 777);
        EXPECT_EQ(Page.Text(QStringLiteral("edtFreeRegistration")), QStringLiteral("15"));
      }
      if (C.Error && C.LockCode == 0) EXPECT_TRUE(Names.empty());  // refused before the device
    }
    SetDialogs(&FDialogs);
  }
}

// The parameters read back: an empty number reads "не задан"; a failure
// empties the date and shift instead of leaving old ones as if read.
TEST_F(MiscPages, BelarusParametersShowNotSetAndClearOnFailure) {
  TfmBelarus Page;
  Recorder().Script(M::GetFiscalizationParameters,
                    {0, {{P::RNM, QString()}, {P::INN, QStringLiteral("190")},
                         {P::SessionNumber, 4}, {P::NewPasswordTI, 12}}});
  Page.Press(QStringLiteral("btnFiscalizationParams"));
  EXPECT_EQ(Page.Text(QStringLiteral("edtRNM")), QString::fromUtf8("не задан"));
  EXPECT_EQ(Page.Text(QStringLiteral("edtINN")), QStringLiteral("190"));
  EXPECT_EQ(Page.Text(QStringLiteral("edtSessionNumber")), QStringLiteral("4"));
  Recorder().Script(M::GetFiscalizationParameters, -1);
  Page.Press(QStringLiteral("btnFiscalizationParams"));
  EXPECT_EQ(Page.Text(QStringLiteral("edtSessionNumber")), QString());
  EXPECT_EQ(Page.Text(QStringLiteral("edtFiscalizationDate")), QString());
}

// The СКНО identifier's bytes as they are; a character that is no byte is
// said, never shown as a wrong identifier.
TEST_F(MiscPages, SknoIdentifierShowsItsBytes) {
  struct TCase {
    QString Identifier;
    QString FirstLine;  // empty: refused
  };
  const TCase Cases[] = {
      {QString(QChar(1)) + QChar(42) + QChar(127),
       QString::fromUtf8("Уникальный идентификатор СКНО: 012A7F")},
      {QString(QChar(0xC0)) + QChar(0xFF), QString::fromUtf8("Уникальный идентификатор СКНО: C0FF")},
      {QString(QChar(0x0410)), QString()},
  };
  for (const TCase& C : Cases) {
    FDialogs.Errors.clear();
    TfmSKNO Page;
    Recorder().Script(M::GetEKLZCode3Report, {0, {{P::SKNOIdentifier, C.Identifier}}});
    Page.Press(QStringLiteral("btnIdentifier"));
    const QString Shown = Page.Text(QStringLiteral("memOutput"));
    if (C.FirstLine.isEmpty()) {
      EXPECT_EQ(FDialogs.Errors.size(), 1);
      EXPECT_EQ(Shown, QString());
    } else {
      EXPECT_EQ(Shown.section(QLatin1Char('\n'), 0, 0), C.FirstLine);
      EXPECT_TRUE(Shown.contains(QString::fromUtf8("Статус СКНО:")));
    }
  }
}

// "Передать": a command read whole or not sent at all; the answer shows
// only what the device answered.
TEST_F(MiscPages, RawCommandIsSentWholeOrNotAtAll) {
  struct TCase {
    const char* Text;
    int Code;
    const char* Sent;    // nullptr: refused, nothing sent
    const char* Answer;  // what "Ответ, HEX:" shows
  };
  const TCase Cases[] = {
      {"0A 0G 01", 0, nullptr, ""},
      {"   ", 0, nullptr, ""},
      {"0a 1 ff", 0, "0A 01 FF", "0A 00"},
      {"13 1E 00 00 00", 0x37, "13 1E 00 00 00", "0A 00"},  // the device's refusal is its answer
      {"13", -1, "13", ""},  // no answer from the device: none shown
  };
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.Text);
    InstallRecorder();
    FDialogs.Errors.clear();
    TfmCommand Page;
    Page.SetText(QStringLiteral("edtAnswer"), QStringLiteral("old"));
    Recorder().ScriptBy(M::ExchangeBytes, [&C](const TRecordingDriver::TCall& Call) {
      // A link failure leaves the command in place, as the driver does.
      if (C.Code < 0) return TRecordingDriver::TAnswer(C.Code, {{P::TransferBytes, Call.Setting(P::TransferBytes)}});
      return TRecordingDriver::TAnswer(C.Code, {{P::TransferBytes, QStringLiteral("0A 00")}});
    });
    Page.SetText(QStringLiteral("edtCommand"), QString::fromUtf8(C.Text));
    Page.Press(QStringLiteral("btnSend"));
    if (!C.Sent) {
      EXPECT_TRUE(Recorder().MethodNames().empty());
      EXPECT_EQ(FDialogs.Errors.size(), 1);
      continue;
    }
    ASSERT_EQ(Recorder().Calls().size(), 1u);
    EXPECT_EQ(Recorder().Calls()[0].Setting(P::TransferBytes), QString::fromUtf8(C.Sent));
    EXPECT_EQ(Recorder().Calls()[0].Setting(P::BinaryConversion), 1);
    EXPECT_EQ(Page.Text(QStringLiteral("edtAnswer")), QString::fromUtf8(C.Answer));
  }
}

// The scan: asked first (No sends nothing), 0x16 never sent, unsupported
// codes listed, a link failure ends it with its signed code, and
// "Прервать" ends it before the next code.
TEST_F(MiscPages, CommandScanIsConfirmedSkips16AndStops) {
  {
    TfmCommand Page;
    FDialogs.AskAnswer = false;
    Page.Press(QStringLiteral("btnUnsupported"));
    EXPECT_EQ(FDialogs.Questions.size(), 1);
    EXPECT_TRUE(Recorder().MethodNames().empty());
    FDialogs.AskAnswer = true;
  }
  struct TCase {
    const char* Name;
    int StopAt;      // the command after which "Прервать" is pressed; -1 never
    int FailAt;      // the command answered -1; -1 none
    std::size_t Sent;
    const char* LastLine;
  };
  const TCase Cases[] = {
      {"whole scan", -1, -1, 255, "fd"},
      {"link failure", -1, 0x20, 0x20, "Error: -1"},
      {"stopped", 0x18, -1, 0x18, "17"},
  };
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.Name);
    InstallRecorder();
    TfmCommand Page;
    std::vector<int> Sent;
    Recorder().ScriptBy(M::ExchangeBytes, [&](const TRecordingDriver::TCall& Call) {
      const int Command = Call.Setting(P::TransferBytes).toString().toInt(nullptr, 16);
      Sent.push_back(Command);
      if (Command == C.StopAt) Page.Press(QStringLiteral("btnStop"));
      if (Command == C.FailAt) return TRecordingDriver::TAnswer(-1);
      // Odd codes are unsupported, 0xFF answers well.
      return TRecordingDriver::TAnswer(Command % 2 && Command != 0xFF ? 0x37 : 0);
    });
    Page.Press(QStringLiteral("btnUnsupported"));
    EXPECT_EQ(std::count(Sent.begin(), Sent.end(), 0x16), 0);
    EXPECT_EQ(Sent.size(), C.Sent);
    const QStringList Lines = Page.Text(QStringLiteral("memOutput")).split(QLatin1Char('\n'));
    EXPECT_EQ(Lines.front(), QString::fromUtf8("Неподдерживаемые команды"));
    EXPECT_EQ(Lines.back(), QString::fromUtf8(C.LastLine));
    EXPECT_TRUE(Page.Button(QStringLiteral("btnUnsupported"))->isEnabled());
  }
}

// "Прервать" while the run has a receipt open: the receipt is cancelled
// before the run ends, and nothing more is printed.
TEST_F(MiscPages, EnduranceTestStoppedFromThePageCancelsItsReceipt) {
  TfmTest Page(nullptr, [](int) { return 0; });
  Page.SetText(QStringLiteral("edtCount"), QStringLiteral("100"));
  Recorder().ScriptBy(M::OpenCheck, [&Page](const TRecordingDriver::TCall&) {
    QMetaObject::invokeMethod(
        &Page, [&Page] { Page.Press(QStringLiteral("btnStop")); }, Qt::BlockingQueuedConnection);
    return TRecordingDriver::TAnswer(0);
  });
  Page.Press(QStringLiteral("btnStart"));
  ASSERT_TRUE(Page.WaitForJob());
  const auto Names = Recorder().MethodNames();
  const auto Open = std::find(Names.begin(), Names.end(), "OpenCheck");
  ASSERT_NE(Open, Names.end());
  EXPECT_THAT(std::vector<std::string>(Open, Names.end()),
              ElementsAre("OpenCheck", "CancelCheck", "Disconnect"));
  EXPECT_EQ(Page.Text(QStringLiteral("edtDone")), QStringLiteral("1"));
  EXPECT_TRUE(Page.Button(QStringLiteral("btnStart"))->isEnabled());
}

// Stop-on-error with a failing line: the run still cuts, reads the
// registers, opens and cancels its receipt, and the page says the error.
TEST_F(MiscPages, EnduranceTestShowsTheErrorThatStoppedIt) {
  TfmTest Page(nullptr, [](int) { return 1; });
  Page.SetText(QStringLiteral("edtCount"), QStringLiteral("1"));
  qobject_cast<QCheckBox*>(Page.Control(QStringLiteral("chbStopOnError")))->setChecked(true);
  Recorder().ScriptDefault(M::PrintString, {-3, {}, QStringLiteral("Нет бумаги")});
  Page.Press(QStringLiteral("btnStart"));
  ASSERT_TRUE(Page.WaitForJob());
  const auto Names = Recorder().MethodNames();
  EXPECT_EQ(CountOf(Names, "PrintString"), 1);
  EXPECT_EQ(CountOf(Names, "CutCheck"), 1);
  EXPECT_EQ(CountOf(Names, "GetCashReg"), 16);
  EXPECT_EQ(CountOf(Names, "CancelCheck"), 1);
  EXPECT_EQ(Page.Text(QStringLiteral("edtErrors")), QStringLiteral("1"));
  EXPECT_EQ(Page.Text(QStringLiteral("edtError")), QString::fromUtf8("Ошибка: -3, Нет бумаги"));
}

// "Распечатать контрольную ленту": the end of the documents is no error, a
// real error stays the error, and printed documents are finished.
TEST_F(MiscPages, ControlTapeEndsOnItsRealOutcome) {
  struct TCase {
    const char* Name;
    std::vector<int> Codes;  // of DBPrintNextDocument
    bool Finished;
    const char* Message;  // part of the message shown; "" none
  };
  const TCase Cases[] = {
      {"three documents, then the end", {0, 0, 0, -41}, true, ""},
      {"an error after two", {0, 0, -3}, true, "-3"},
      {"no documents", {-41}, false, "Нет найденных документов"},
  };
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.Name);
    InstallRecorder();
    FDialogs.Errors.clear();
    for (int Code : C.Codes) Recorder().Script(M::DBPrintNextDocument, Code);
    TfmDBSession Page;
    Page.Press(QStringLiteral("btnPrintTape"));
    const auto Names = Recorder().MethodNames();
    EXPECT_EQ(CountOf(Names, "FinishDocument"), C.Finished ? 1 : 0);
    EXPECT_EQ(CountOf(Names, "FeedDocument"), std::count(C.Codes.begin(), C.Codes.end(), 0));
    if (*C.Message) {
      ASSERT_EQ(FDialogs.Errors.size(), 1);
      EXPECT_TRUE(FDialogs.Errors[0].contains(QString::fromUtf8(C.Message)));
    } else {
      EXPECT_TRUE(FDialogs.Errors.isEmpty()) << FDialogs.Errors.join(' ').toStdString();
      EXPECT_EQ(CountOf(Names, "ClearResult"), 1);
    }
  }
  // A failing link with no document is that failure, never "none found".
  InstallRecorder();
  FDialogs.Errors.clear();
  Recorder().Script(M::DBQueryDocumentsInSession, -1);
  TfmDBSession Page;
  Page.Press(QStringLiteral("btnPrintTape"));
  for (const QString& E : FDialogs.Errors) {
    EXPECT_FALSE(E.contains(QString::fromUtf8("Нет найденных документов")));
  }
  EXPECT_EQ(Recorder().MethodNames(), std::vector<std::string>{"DBQueryDocumentsInSession"});
}

// "Прочитать все" stops at the first unreadable parameter and keeps what was
// read; the limit that comes back never cuts it, and typing past it does not
// grow it.
TEST_F(MiscPages, ModemReadAllKeepsWhatWasRead) {
  TfmModemParam Page;
  const QString Long(150, QLatin1Char('v'));
  Recorder().Script(M::ReadModemParameter, {0, {{P::ParameterValue, Long}}});
  Recorder().Script(M::ReadModemParameter, {0, {{P::ParameterValue, Long}}});
  Recorder().Script(M::ReadModemParameter, -2);
  Page.Press(QStringLiteral("btnReadAll"));
  const QString Read = Page.Text(QStringLiteral("memValue"));
  const QStringList Lines = Read.split(QLatin1Char('\n'));
  ASSERT_EQ(Lines.size(), 2);
  EXPECT_EQ(Lines[0], QString::fromUtf8("0 [R] версия ПО: ") + Long);
  EXPECT_EQ(Page.Text(QStringLiteral("edtCharCount")), QString::number(Read.size()));
  auto* Memo = qobject_cast<QPlainTextEdit*>(Page.Control(QStringLiteral("memValue")));
  Memo->moveCursor(QTextCursor::End);
  Memo->insertPlainText(QStringLiteral("xyz"));
  EXPECT_EQ(Page.Text(QStringLiteral("memValue")), Read);

  // The list and the number follow each other, also after loading put the
  // list back to its first item.
  auto* List = qobject_cast<QComboBox*>(Page.Control(QStringLiteral("cbParameter")));
  List->setCurrentIndex(0);
  Page.SetText(QStringLiteral("memValue"), QString());
  EXPECT_EQ(List->currentData(), 1);
  List->setCurrentIndex(List->findData(202));
  emit List->activated(List->currentIndex());
  EXPECT_EQ(Page.IntValue(QStringLiteral("edtParameterNumber")), 202);
  EXPECT_EQ(List->currentData(), 202);
  Page.SetText(QStringLiteral("edtParameterNumber"), QStringLiteral("199"));
  EXPECT_EQ(List->currentIndex(), 0);
  Page.SetText(QStringLiteral("edtParameterNumber"), QStringLiteral("12"));
  EXPECT_EQ(List->currentData(), 12);
}

using MiscKktPages = TKktBenchTest;

// Fiscalization inputs filled in, so that the fiscalizations reach the device.
void FillFiscalization(TEnginePage& Page) {
  Page.SetText(QStringLiteral("edtNewPassword"), QStringLiteral("30"));
  Page.SetText(QStringLiteral("edtRNM"), QStringLiteral("0000000001012345"));
  Page.SetText(QStringLiteral("edtINN"), QStringLiteral("7701234567"));
}

TEST_F(MiscKktPages, EveryButtonIsAnsweredByTheDevice) {
  Driver()->SetPassword(30);
  Driver()->SetEnteredTaxPassword(30);
  TfmTaxOfficer TaxOfficer;
  FillFiscalization(TaxOfficer);
  PressAll(TaxOfficer);
  TfmBelarus Belarus;
  FillFiscalization(Belarus);
  PressAll(Belarus);
  TfmSKNO Skno;
  FillFiscalization(Skno);
  PressAll(Skno);
  TfmIBMPrinter Ibm;
  PressAll(Ibm);
  TfmCommand Command;
  Command.SetText(QStringLiteral("edtURL"), QStringLiteral("127.0.0.1"));
  PressAll(Command);
  TfmBillAcceptor BillAcceptor;
  PressAll(BillAcceptor);
  TfmModemParam Modem;
  PressAll(Modem);
  TfmDBSession Tape;
  PressAll(Tape);
}

// The endurance test on the device: a run of two leaves no receipt open.
TEST_F(MiscKktPages, EnduranceTestRunsOnTheDevice) {
  TfmTest Page(nullptr, [](int Bound) { return Bound / 2; });
  Page.SetText(QStringLiteral("edtCount"), QStringLiteral("2"));
  Page.Press(QStringLiteral("btnStart"));
  ASSERT_TRUE(Page.WaitForJob(60000));
  EXPECT_EQ(Page.Text(QStringLiteral("edtDone")), QStringLiteral("2"));
  EXPECT_EQ(Page.Text(QStringLiteral("edtErrors")), QStringLiteral("0"));
  ASSERT_EQ(Driver()->GetShortECRStatus(), 0);
  EXPECT_NE(Driver()->ECRMode(), 8);  // no open receipt
}

// The banknote counts: a failing read ends the list where it failed, keeps
// the counts read and leaves its code as the outcome; the set asked is the
// one chosen.
TEST_F(MiscPages, BillAcceptorRegistersEndAtAFailingRead) {
  TfmBillAcceptor Page;
  qobject_cast<QComboBox*>(Page.Control(QStringLiteral("cbRegisterSet")))->setCurrentIndex(2);
  for (int Type = 0; Type < 3; ++Type) {
    Recorder().Script(M::ReadBanknoteCount, {0, {{P::BanknoteCount, 10 + Type}}});
  }
  Recorder().Script(M::ReadBanknoteCount, -4);
  Page.Press(QStringLiteral("btnRegisters"));
  EXPECT_EQ(Recorder().Calls()[0].Setting(P::RegisterNumber), 2);
  const QStringList Lines = Page.Text(QStringLiteral("memOutput")).split(QLatin1Char('\n'));
  EXPECT_TRUE(Lines.back().startsWith(QString::fromUtf8(" Количество купюр типа 02")));
  EXPECT_TRUE(Lines.back().endsWith(QStringLiteral(": 12")));
  EXPECT_EQ(CountOf(Recorder().MethodNames(), "ReadBanknoteCount"), 4);
  EXPECT_EQ(Driver()->ResultCode(), -4);
}
