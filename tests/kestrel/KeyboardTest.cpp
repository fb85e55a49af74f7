// The wizard without a mouse: access keys on its buttons, the quit keys, and
// Escape in the reasons dialog.

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLabel>
#include <QKeySequence>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include "WizardFixture.h"
#include "common/keys/Keyboard.h"
#include "support/AccessKeys.h"
#include "kestrel/pages/fmuRegParams.h"

namespace {

class KeyboardTest : public WizardFixture {};

}  // namespace

// "< Назад" and "Далее >" carry distinct access keys, and Alt with the key
// presses the button.
TEST_F(KeyboardTest, TheWizardButtonsHaveDistinctAccessKeysThatPressThem) {
  ASSERT_TRUE(QTest::qWaitForWindowExposed(FMain.get()));
  FMain->btnPrev->setEnabled(true);
  FMain->btnNext->setEnabled(true);
  const QChar Prev = varkon::MnemonicOf(FMain->btnPrev->text());
  const QChar Next = varkon::MnemonicOf(FMain->btnNext->text());
  ASSERT_FALSE(Prev.isNull());
  ASSERT_FALSE(Next.isNull());
  EXPECT_NE(Prev, Next);
  for (QPushButton* Button : {FMain->btnPrev, FMain->btnNext}) {
    QSignalSpy Clicked(Button, &QPushButton::clicked);
    // A Cyrillic letter: sent with its text, as a keyboard layout sends it.
    const QChar Letter = varkon::MnemonicOf(Button->text());
    const auto Code = static_cast<Qt::Key>(Letter.toUpper().unicode());
    QTest::sendKeyEvent(QTest::Press, FMain.get(), Code, QString(Letter), Qt::AltModifier);
    QTest::sendKeyEvent(QTest::Release, FMain.get(), Code, QString(Letter), Qt::AltModifier);
    // The button shows itself pressed for a moment, then clicks.
    if (Clicked.isEmpty()) Clicked.wait(5000);
    EXPECT_EQ(Clicked.count(), 1) << Button->text().toStdString();
  }
}

// On every page the fields' labels have access keys distinct from each
// other and from the wizard's buttons; Alt with one focuses its field.
TEST_F(KeyboardTest, FieldLabelsOnEveryPageHaveDistinctKeysThatFocusTheirFields) {
  ASSERT_TRUE(QTest::qWaitForWindowExposed(FMain.get()));
  FMain->btnPrev->setEnabled(true);
  FMain->btnNext->setEnabled(true);
  const QList<TParamPage*> Pages = FMain->findChildren<TParamPage*>();
  ASSERT_GT(Pages.size(), 5);
  int Labelled = 0;
  for (TParamPage* Shown : Pages) {
    for (TParamPage* P : Pages) P->setVisible(P == Shown);
    // Every field enabled, so that each key is tried.
    for (QLabel* L : Shown->findChildren<QLabel*>())
      if (L->buddy()) {
        L->buddy()->setEnabled(true);
        ++Labelled;
      }
    EXPECT_EQ(AccessKeyProblems(FMain.get()), std::vector<std::string>())
        << Shown->metaObject()->className();
  }
  EXPECT_GT(Labelled, 10);
}

TEST_F(KeyboardTest, CtrlQAndAltF4CloseTheWizard) {
  for (const QKeyCombination Key :
       {QKeyCombination(Qt::CTRL | Qt::Key_Q), QKeyCombination(Qt::ALT | Qt::Key_F4)}) {
    FMain->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(FMain.get()));
    QTest::keyClick(FMain.get(), Key.key(), Key.keyboardModifiers());
    EXPECT_FALSE(FMain->isVisible()) << QKeySequence(Key).toString().toStdString();
  }
}

// The reasons dialog's boxes have access keys; Escape is Cancel there: the
// ticks are not taken.
TEST_F(KeyboardTest, TheReasonsDialogHasAccessKeysAndEscapeCancelsIt) {
  TfmReasonCodes Dialog;
  QSignalSpy Rejected(&Dialog, &QDialog::rejected);
  Dialog.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&Dialog));
  EXPECT_EQ(AccessKeyProblems(&Dialog), std::vector<std::string>());
  Dialog.BoxOfBit(3)->setFocus();
  QTest::keyClick(Dialog.BoxOfBit(3), Qt::Key_Escape);
  EXPECT_EQ(Rejected.count(), 1);
  EXPECT_FALSE(Dialog.isVisible());
}
