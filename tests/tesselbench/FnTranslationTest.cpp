// The FN pages' questions and answers whose lines end in "\r\n" have English
// texts with the same line ends; untranslated they are the Russian ids.
#include <gtest/gtest.h>

#include <cstdlib>

#include "common/text/Intl.h"
#include "tesselbench/fn/FnFiscalization.h"
#include "tesselbench/fn/FnReport.h"

TEST(FnTexts, LinesEndingInCrLfHaveEnglishTexts) {
  // Clearing the locale variables leaves the language to SetCatalogueLanguage alone, so the result
  // does not depend on the machine's locale.
  unsetenv("LC_ALL");
  unsetenv("LC_MESSAGES");
  unsetenv("LANG");
  varkon::InitCatalogue("varkon-tbfn-test");
  varkon::SetCatalogueLanguage("en");
  EXPECT_EQ(OsuQuestionText(TOsuQuestion::Firmware),
            QStringLiteral("The KKT firmware \r\ndoes not support these parameters: \r\n KKT in "
                           "public catering,\r\n Wholesale to organisations and entrepreneurs,\r\n "
                           "KKT with a vending machine.\r\nContinue anyway?"));
  EXPECT_TRUE(OsuQuestionText(TOsuQuestion::NoOsu).startsWith(
      QStringLiteral("The FN does not support the OSU.\r\nThese parameters")));
  // The lone byte FE gives the error text, and its last lines keep their "\r\n" breaks.
  EXPECT_TRUE(KeyUpdateResultText(QByteArray(1, '\xFE'))
                  .endsWith(QStringLiteral("Error. See the printout.\r\n Either this firmware does "
                                           "not support it,\r\n or the keys are updated already")));
  // The whole text is looked up with its "\r\n" kept, so the English text carries the same line
  // break.
  EXPECT_EQ(TrLines("Вы уверены, что хотите произвести закрытие фискального режима?\r\nДанное "
                    "действие необратимо."),
            QStringLiteral("Are you sure you want to close the fiscal mode?\r\nThis cannot be undone."));
  // A text missing from the catalogue comes back unchanged, "\r\n" included.
  EXPECT_EQ(TrLines("Нет такого текста\r\nв каталоге"), QString::fromUtf8("Нет такого текста\r\nв каталоге"));
  // An empty language turns translation off, and the texts are the Russian ids again.
  varkon::SetCatalogueLanguage("");
  EXPECT_TRUE(OsuQuestionText(TOsuQuestion::NoOsu).startsWith(QString::fromUtf8("ФН не поддерживает ОСУ.\r\n")));
}
