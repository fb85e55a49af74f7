// The archive half of the FN archive page offscreen on the stand-in driver
// and the virtual KKT: a one-document export at 100%, the file's extension
// added only when missing, a reversed range and an empty FN refused before
// anything is read.
#include <gtest/gtest.h>
#include <QFile>
#include <QSpinBox>

#include "BenchFixture.h"
#include "support/TestKkt.h"
#include "tessel/KktDevice.h"
#include "tessel/Tessel.h"
#include "tesselbench/fn/Rnm.h"
#include "tesselbench/fn/fmuFNArchive.h"
#include "tesselbench/shell/Driver.h"

namespace {

class FnArchivePage : public TBenchTest {
 protected:
  FnArchivePage() : Kkt(std::make_shared<TTestKkt>()) {
    tessel::SetInProcessDeviceFactory([K = Kkt] { return K; });
    InstallDriver(std::make_unique<TTessel>());
    Driver()->SetPassword(30);
  }
  ~FnArchivePage() override {
    FreeDriver();
    tessel::SetInProcessDeviceFactory({});
  }
  // The FN's registration report: document 1.
  void Register() {
    ASSERT_EQ(Kkt->Device.WriteTable(30, 18, 1, 10, QString::fromUtf8("ООО ОФД")), 0);
    ASSERT_EQ(Kkt->Device.WriteTable(30, 18, 1, 12, QStringLiteral("7704211201")), 0);
    vkkt::TRegistrationData Data;
    Data.INN = QStringLiteral("7707083893");
    Data.RegistrationNumber = GenerateRnm("1", Data.INN, Kkt->Device.Identity().SerialNumber);
    Data.TaxSystems = 0x01;
    Data.WorkMode = 0x08;
    vkkt::TDocumentResult Document;
    ASSERT_EQ(Kkt->Device.FNBuildRegistration(30, Data, false, Document), 0);
  }
  static void SetRange(TEnginePage& P, int First, int Last) {
    qobject_cast<QSpinBox*>(P.Control("seFirstDocumentNumber"))->setValue(First);
    qobject_cast<QSpinBox*>(P.Control("seLastDocumentNumber"))->setValue(Last);
  }
  QString Folder() const { return QString::fromStdString(FTemp.path().string()); }
  std::shared_ptr<TTestKkt> Kkt;
};

}  // namespace

TEST_F(FnArchivePage, OneDocumentIsExportedAtOneHundredPercent) {
  Register();
  TfmFNArchive P;
  P.Press("btnReadLastDoc");
  EXPECT_EQ(P.IntValue("seLastDocumentNumber"), 1);
  SetRange(P, 1, 1);
  FDialogs.FileName = Folder() + QStringLiteral("/arc.crpt");  // the extension is there already
  P.Press("btnReadFNArchive");
  EXPECT_TRUE(FDialogs.Errors.isEmpty()) << FDialogs.Errors.join('\n').toStdString();
  EXPECT_EQ(P.Text("edtPercent"), QStringLiteral("100%"));
  EXPECT_TRUE(QFile::exists(Folder() + QStringLiteral("/arc.crpt")));
  EXPECT_FALSE(QFile::exists(Folder() + QStringLiteral("/arc.crpt.crpt")));
  ASSERT_EQ(FDialogs.Messages.size(), 1);
  EXPECT_TRUE(FDialogs.Messages[0].endsWith(QString::fromUtf8("Файл успешно сохранен")));
  // A name without an extension gets the report's.
  FDialogs.FileName = Folder() + QStringLiteral("/plain");
  P.Press("btnReadFNArchive");
  EXPECT_TRUE(QFile::exists(Folder() + QStringLiteral("/plain.crpt")));
  // The text filter chosen: a text report under ".txt", whatever the name.
  FDialogs.ChosenFilter = QString::fromUtf8("Отчет о считывании ФД (*.txt)");
  FDialogs.FileName = Folder() + QStringLiteral("/text");
  P.Press("btnReadFNArchive");
  EXPECT_TRUE(FDialogs.Errors.isEmpty()) << FDialogs.Errors.join('\n').toStdString();
  EXPECT_TRUE(QFile::exists(Folder() + QStringLiteral("/text.txt")));
  EXPECT_FALSE(QFile::exists(Folder() + QStringLiteral("/text.crpt")));
  EXPECT_EQ(Driver()->FNArchiveType(), 1);
}

TEST_F(FnArchivePage, AReversedRangeAndAnEmptyFNAreRefused) {
  TfmFNArchive P;
  FDialogs.FileName = Folder() + QStringLiteral("/empty.crpt");
  P.Press("btnReadFNArchive");
  ASSERT_EQ(FDialogs.Errors.size(), 1);
  EXPECT_EQ(FDialogs.Errors[0], QString::fromUtf8("В ФН нет документов"));
  Register();
  SetRange(P, 5, 3);
  P.Press("btnReadFNArchive");
  ASSERT_EQ(FDialogs.Errors.size(), 2);
  EXPECT_EQ(FDialogs.Errors[1],
            QString::fromUtf8("Номер последнего документа не может быть меньше номера первого "
                              "документа"));
  EXPECT_TRUE(P.Text("edtPercent").isEmpty());  // nothing was read
  EXPECT_FALSE(QFile::exists(FDialogs.FileName));
}
