// Qt's own texts and the C library's follow the program's language: a
// program that speaks Russian shows Russian stock buttons and Russian socket
// and system errors; the English catalogue brings them back in English.

#include "common/text/QtTranslations.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QLibraryInfo>
#include <QMessageBox>
#include <QTcpServer>
#include <QTcpSocket>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "common/text/Intl.h"

namespace {

bool HaveQtRussian() {
  return std::filesystem::exists(
      QLibraryInfo::path(QLibraryInfo::TranslationsPath).toStdString() + "/qtbase_ru.qm");
}

// The texts of a question box's buttons, as the program would show them.
QStringList ButtonTexts() {
  QMessageBox box(QMessageBox::Question, QStringLiteral("Kestrel"), QStringLiteral("?"),
                  QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
  QStringList texts;
  for (QAbstractButton* button : box.buttons()) texts << button->text().remove(QLatin1Char('&'));
  texts.sort();
  return texts;
}

// The error text of a connection to a port nobody listens on.
QString RefusedText() {
  QTcpServer server;
  server.listen(QHostAddress::LocalHost);
  const quint16 port = server.serverPort();
  server.close();
  QTcpSocket socket;
  socket.connectToHost(QHostAddress::LocalHost, port);
  socket.waitForConnected(5000);
  return socket.errorString();
}

class QtTranslations : public ::testing::Test {
 protected:
  void SetUp() override {
    unsetenv("LANGUAGE");
    unsetenv("LC_ALL");
    unsetenv("LC_MESSAGES");
    unsetenv("LANG");
  }
  void TearDown() override {
    varkon::SetCatalogueLanguage("");
    varkon::LoadQtTranslations();
  }
};

TEST_F(QtTranslations, StockButtonsSocketAndSystemErrorsFollowTheProgramsLanguage) {
  if (!HaveQtRussian()) GTEST_SKIP() << "Qt's Russian translations (qt6-translations-l10n) are missing";
  varkon::InitCatalogue("varkon-test");
  ASSERT_EQ(varkon::ProgramLanguage(), "ru");
  ASSERT_TRUE(varkon::LoadQtTranslations());
  EXPECT_EQ(ButtonTexts(), (QStringList{QStringLiteral("Да"), QStringLiteral("Нет"),
                                        QStringLiteral("Отмена")}));
  EXPECT_EQ(RefusedText(), QStringLiteral("Отказано в соединении"));
  if (std::filesystem::exists("/usr/share/locale/ru/LC_MESSAGES/libc.mo")) {
    EXPECT_STREQ(std::strerror(ECONNREFUSED), "В соединении отказано");
  }

  varkon::SetCatalogueLanguage("en");
  ASSERT_EQ(varkon::ProgramLanguage(), "en");
  ASSERT_TRUE(varkon::LoadQtTranslations());
  EXPECT_EQ(ButtonTexts(), (QStringList{QStringLiteral("Cancel"), QStringLiteral("No"),
                                        QStringLiteral("Yes")}));
  EXPECT_EQ(RefusedText(), QStringLiteral("Connection refused"));
  EXPECT_STREQ(std::strerror(ECONNREFUSED), "Connection refused");
}

TEST_F(QtTranslations, AFolderWithoutQtsTranslationsLeavesQtEnglish) {
  varkon::InitCatalogue("varkon-test");
  ASSERT_EQ(varkon::ProgramLanguage(), "ru");
  EXPECT_FALSE(varkon::LoadQtTranslations(QStringLiteral("/nonexistent")));
  EXPECT_EQ(ButtonTexts(), (QStringList{QStringLiteral("Cancel"), QStringLiteral("No"),
                                        QStringLiteral("Yes")}));
}

// The build tree keeps its catalogues beside the programs; an installed
// program finds them in share/locale beside its bin folder.
TEST(CatalogueDir, BesideTheProgramWhenItHoldsTheDomainElseTheInstalledPlace) {
  EXPECT_EQ(varkon::CatalogueDir("varkon-test"), varkon::ExecutableDir() + "/locale");
  const std::string installed = varkon::CatalogueDir("no-such-domain");
  EXPECT_EQ(installed,
            std::filesystem::path(varkon::ExecutableDir()).parent_path().string() + "/share/locale");
}

}  // namespace

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  QApplication app(argc, argv);
  return RUN_ALL_TESTS();
}
