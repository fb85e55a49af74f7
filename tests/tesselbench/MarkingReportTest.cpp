// The marking page's result lines: which blocks a check's answer shows and
// how the work status and the notification steps read.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "tesselbench/fn/MarkingReport.h"

namespace {

using ::testing::ElementsAre;

// A first argument of -1 stands for a check that did not run, so its block has no lines at all.
TEST(MarkingReport, BlocksShowOnlyForChecksThatRan) {
  EXPECT_TRUE(LocalCheckLines(-1, 0, 0).isEmpty());
  EXPECT_TRUE(ServerCheckLines(-1, 0, QString()).isEmpty());

  // Status 1 gives five lines: the status, the two quoted lines of its text, the result 0 and the
  // recognized type 2.
  const QStringList Local = LocalCheckLines(1, 0, 2);
  ASSERT_EQ(Local.size(), 5);
  EXPECT_EQ(Local[0], QStringLiteral("Статус локальной проверки    : 1"));
  EXPECT_TRUE(Local[2].endsWith(QStringLiteral("отрицательный\"")));
  EXPECT_EQ(Local[3], QStringLiteral("Результат локальной проверки : 0, КМ проверен в ФН"));
  EXPECT_TRUE(Local[4].startsWith(QStringLiteral("Распознанный тип КМ          : 2, КМ со значением")));

  // An answered check prints eight lines, from the device's answer code through the result 15 and
  // its status texts to the server's answer bytes, which come last.
  const QStringList Answered = ServerCheckLines(0, 0x0F, QStringLiteral("3A 08 01 00 0F"));
  ASSERT_EQ(Answered.size(), 8);
  EXPECT_EQ(Answered[0], QStringLiteral("Код ответа ФН на команду онлайн-проверки: 0, Ошибок нет"));
  EXPECT_EQ(Answered[1], QStringLiteral("Результат проверки КМ        : 15"));
  EXPECT_EQ(Answered[7], QStringLiteral("Реквизиты ответа сервера     : 3A 08 01 00 0F"));
  // Code 32 has an empty text after its comma, and the second argument then reads as the error
  // reason, 4.
  EXPECT_THAT(ServerCheckLines(32, 4, QString()),
              ElementsAre(QStringLiteral("Код ответа ФН на команду онлайн-проверки: 32, "),
                          QStringLiteral("Причина ошибки4, Неверный номер ФН")));
  // With code 255 only the answer-code line remains.
  EXPECT_EQ(ServerCheckLines(255, 0, QString()).size(), 1);
}

TEST(MarkingReport, WorkStatusAndNotificationSteps) {
  TMarkingWorkStatus S;
  S.CheckStatus = 2;
  S.StorageSize = 3;
  S.MessageCount = 5;
  const QStringList W = WorkStatusLines(S);
  // Seven lines, with each status value followed by its text and the queue count last.
  ASSERT_EQ(W.size(), 7);
  EXPECT_EQ(W[0], QStringLiteral("Состояние проверки КМ               : 2, передан КМ в команде B1h"));
  EXPECT_EQ(W[5], QStringLiteral("Заполнение области хранения уведомлений   : 3, более чем 90%"));
  EXPECT_EQ(W[6], QStringLiteral("Количество уведомлений в очереди: 5"));
  // The notification's data bytes show as upper-case hex pairs separated by spaces, under a
  // "Данные:" header.
  EXPECT_THAT(NotificationLines(7, 4660, QByteArray::fromHex("0102")),
              ElementsAre(QStringLiteral("Уведомление: 7"), QStringLiteral("CRC: 4660"),
                          QStringLiteral("Данные:"), QStringLiteral("01 02")));
  EXPECT_EQ(NotificationBlockLines(7, 128, 190, QByteArray::fromHex("ff")).last(),
            QStringLiteral("FF"));
}

}  // namespace
