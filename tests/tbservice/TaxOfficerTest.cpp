// The tax officer pages' confirmations and read-outs.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "support/RecordingDriver.h"
#include "tesselbench/pages/TaxOfficer.h"

using P = TPropertyId;
using M = TMethodId;

namespace {

// Answers the questions in turn and records them.
struct TAnswers {
  // Replies are used front first; once the list is empty, every further question is answered Yes.
  std::vector<bool> Replies;
  // The question texts are kept in the order they were asked, so the number of questions and their
  // wording can be checked.
  std::vector<QString> Asked;
  TAskWarning Ask() {
    // The lambda captures this, so the TAnswers object must outlive every call of the returned
    // TAskWarning.
    return [this](const QString&, const QString& Text) {
      Asked.push_back(Text);
      // For example, Replies {false} answers the first question No and every later one Yes.
      const bool Reply = Replies.empty() ? true : Replies.front();
      if (!Replies.empty()) Replies.erase(Replies.begin());
      return Reply;
    };
  }
};

void ScriptLock(TRecordingDriver& Driver, bool Lock) {
  // The lock test is a ReadModelParamValue answer whose ModelParamValue carries Lock.
  Driver.Script(M::ReadModelParamValue, {0, {{P::ModelParamValue, Lock}}});
}

}  // namespace

TEST(TaxOfficer, ConfirmationsFollowTheLockAndThePassword) {
  struct TCase {
    const char* Name;
    bool Lock;
    int Entered, Password;
    std::vector<bool> Replies;
    // When TestLock is false the lock is not read and the question is asked whenever the entered
    // password differs from Password, as in the last case (0 against 30).
    bool TestLock;
    TConfirmOutcome Expected;
    std::size_t Questions;
  };
  const TCase Cases[] = {
      {"no lock: nothing asked", false, 0, 30, {}, true, TConfirmOutcome::Go, 0},
      {"lock, password entered already", true, 30, 30, {}, true, TConfirmOutcome::Go, 0},
      {"lock, Yes", true, 0, 30, {true}, true, TConfirmOutcome::Go, 1},
      {"lock, No", true, 0, 30, {false}, true, TConfirmOutcome::Refused, 1},
      {"НИ 2 asks without the lock", false, 0, 30, {false}, false, TConfirmOutcome::Refused, 1},
  };
  for (const TCase& C : Cases) {
    TRecordingDriver Driver;
    // Without TestLock no answer is scripted, and the driver must then see no calls at all.
    if (C.TestLock) ScriptLock(Driver, C.Lock);
    // Both passwords are preset properties; reading them is no method call, so they add nothing to
    // Calls().
    Driver.Preset(P::EnteredTaxPassword, C.Entered);
    Driver.Preset(P::Password, C.Password);
    TAnswers Answers{C.Replies, {}};
    const TConfirmation R = ConfirmNI(Driver, Answers.Ask(), C.TestLock);
    EXPECT_EQ(R.Outcome, C.Expected) << C.Name;
    EXPECT_EQ(Answers.Asked.size(), C.Questions) << C.Name;
    if (C.Questions) {
      // The question shows the password in parentheses.
      EXPECT_TRUE(Answers.Asked[0].contains(QStringLiteral("(30)"))) << C.Name;
    }
    // Nothing but the lock test reaches the driver.
    EXPECT_EQ(Driver.Calls().size(), C.TestLock ? 1u : 0u) << C.Name;
  }
}

TEST(TaxOfficer, FiscalizationWarningOnlyWithTheLockAndALockTestFailureIsReported) {
  TRecordingDriver Driver;
  TAnswers Answers;
  // One driver serves all three checks; each Script queues the answer for the next lock read.
  ScriptLock(Driver, false);
  EXPECT_EQ(ConfirmFiscalization(Driver, Answers.Ask()).Outcome, TConfirmOutcome::Go);
  EXPECT_TRUE(Answers.Asked.empty());

  ScriptLock(Driver, true);
  // Asked is still empty from the first check, so the size check below counts only this question.
  Answers.Replies = {false};
  EXPECT_EQ(ConfirmFiscalization(Driver, Answers.Ask()).Outcome, TConfirmOutcome::Refused);
  ASSERT_EQ(Answers.Asked.size(), 1u);
  EXPECT_TRUE(Answers.Asked[0].startsWith(QString::fromUtf8("Фискализацию аппарата нельзя")));

  // The lock cannot be read: not a silent end, a failure with its code.
  Driver.Script(M::ReadModelParamValue, {-1, {}, QStringLiteral("Нет связи")});
  // A failed lock read yields Failed with the driver's code and text, and asks nothing, so Asked
  // stays at 1.
  const TConfirmation Failed = ConfirmNI(Driver, Answers.Ask(), true);
  EXPECT_EQ(Failed.Outcome, TConfirmOutcome::Failed);
  EXPECT_EQ(Failed.Code, -1);
  EXPECT_TRUE(Failed.FailureText().contains(QStringLiteral("-1, Нет связи")))
      << Failed.FailureText().toStdString();
  EXPECT_EQ(Answers.Asked.size(), 1u);
}

TEST(TaxOfficer, ReadOutsAndTheSknoIdentifier) {
  // ReadBackValue gives the text only for result code 0, and empty otherwise.
  EXPECT_EQ(ReadBackValue(0, QStringLiteral("123")), QStringLiteral("123"));
  EXPECT_EQ(ReadBackValue(5, QStringLiteral("123")), QString());
  EXPECT_EQ(TextOrNotSet(QString()), QString::fromUtf8("не задан"));
  EXPECT_EQ(TextOrNotSet(QStringLiteral("7")), QStringLiteral("7"));

  // Each character becomes two uppercase hex digits: 1 gives 01, 42 gives 2A, and 127 gives 7F.
  const QChar Id[] = {QChar(1), QChar(42), QChar(127)};
  EXPECT_EQ(SKNOIdentifierHex(QString(Id, 3)), QStringLiteral("012A7F"));
  // Bytes above 127 stay the bytes they are (no code-page conversion).
  const QChar High[] = {QChar(0xC0), QChar(0xFF), QChar(0)};
  EXPECT_EQ(SKNOIdentifierHex(QString(High, 3)), QStringLiteral("C0FF00"));
  QString Why;
  // A character outside the byte range gives an empty result and fills Why.
  EXPECT_EQ(SKNOIdentifierHex(QString::fromUtf8("Ж"), &Why), QString());
  EXPECT_FALSE(Why.isEmpty());
}
