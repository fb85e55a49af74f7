// The enumeration of serial ports on Linux: the system's devices and the port
// map's, their COM numbers, the search's own numbers for devices that have
// none, and the number entered for the device the user goes on with.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <fstream>
#include <stdexcept>

#include "kestrel/pages/SerialPorts.h"
#include "tests/support/TempDir.h"

using ::testing::ElementsAre;
using ::testing::Pair;

namespace {

class EnumPortsTest : public ::testing::Test {
 protected:
  QString File(const QString& Name) {
    const QString Path = QString::fromStdString(FDir.path().string()) + u'/' + Name;
    std::ofstream(Path.toStdString()) << "";
    return Path;
  }

  TPortSources Sources() {
    TPortSources S = TPortSources::System();
    S.SystemPorts = [this] { return FSystem; };
    S.ReadMap = [this] { return FMap; };
    S.Assign = [this](int Number, const QString& Path) {
      if (FRefuse) throw std::runtime_error("Нет доступа к карте портов");
      FMap[Number] = Path;
      FAssigned.emplace_back(Number, Path);
    };
    return S;
  }

  // "COMn friendly name | hardware ID" of every listed port.
  std::vector<std::string> Listed(const TSerialPorts& Ports) {
    std::vector<std::string> Lines;
    for (int I = 0; I < Ports.Count(); ++I) {
      const TSerialPortRec& R = Ports.Item(I);
      Lines.push_back(
          (R.Name + u' ' + R.FriendlyName + QStringLiteral(" | ") + R.HWStr).toStdString());
    }
    return Lines;
  }

  TempDir FDir;
  std::vector<TSystemPort> FSystem;
  std::map<int, QString> FMap;
  std::vector<std::pair<int, QString>> FAssigned;
  bool FRefuse = false;
};

TEST_F(EnumPortsTest, NumbersFromTheMapFromTtySAndFreeOnesGiven) {
  const QString Pty = File(QStringLiteral("pts7"));
  FSystem = {
      {QStringLiteral("/dev/ttyS0"), QString(), -1, -1},
      {QStringLiteral("/dev/ttyUSB0"), QStringLiteral("FT232R USB UART"), 0x0403, 0x6001},
      {QStringLiteral("/dev/ttyACM0"), QStringLiteral("KKT"), 0x1FC9, 0x0083},
      {QStringLiteral("/dev/ttyS3"), QString(), -1, -1},
  };
  FMap = {{2, QStringLiteral("/dev/ttyACM0")},
          {4, Pty},                                      // present, not reported by the system
          {6, QStringLiteral("/nonexistent/ttyUSB9")}};  // absent: not listed, number taken
  TSerialPorts Ports;
  Ports.EnumPorts(Sources());
  EXPECT_THAT(Listed(Ports),
              ElementsAre("COM1 /dev/ttyS0 (COM1) | TTY\\ttyS0",
                          "COM3 FT232R USB UART, /dev/ttyUSB0 (COM3) | USB\\VID_0403&PID_6001",
                          "COM2 KKT, /dev/ttyACM0 (COM2) | USB\\VID_1FC9&PID_0083",
                          // ttyS3 would be COM4, which the map gives to another device
                          "COM5 /dev/ttyS3 (COM5) | TTY\\ttyS3",
                          ("COM4 " + Pty + " (COM4) | TTY\\" + Pty).toStdString()));
  // The enumeration writes nothing: the unnamed devices have numbers for the
  // search only.
  EXPECT_TRUE(FAssigned.empty());
  EXPECT_TRUE(Ports.Notes().isEmpty());
  EXPECT_THAT(Ports.Temporary(), ElementsAre(Pair(3, QStringLiteral("/dev/ttyUSB0")),
                                             Pair(5, QStringLiteral("/dev/ttyS3"))));
  EXPECT_EQ(Ports.IndexOfComNumber(5), 3);

  // Going on with the device on COM5 enters it, and it alone.
  EXPECT_EQ(EnterPortNumber(Sources(), 5, QStringLiteral("/dev/ttyS3")), 5);
  EXPECT_THAT(FAssigned, ElementsAre(Pair(5, QStringLiteral("/dev/ttyS3"))));
  // The next enumeration finds it by the map.
  TSerialPorts Again;
  Again.EnumPorts(Sources());
  EXPECT_EQ(Listed(Again), Listed(Ports));
  EXPECT_THAT(Again.Temporary(), ElementsAre(Pair(3, QStringLiteral("/dev/ttyUSB0"))));
  // Entered already: nothing more is written.
  EXPECT_EQ(EnterPortNumber(Sources(), 5, QStringLiteral("/dev/ttyS3")), 5);
  EXPECT_EQ(FAssigned.size(), 1u);
}

TEST_F(EnumPortsTest, ANumberTakenSinceTheSearchOrAMapThatCannotBeWritten) {
  FMap = {{1, QStringLiteral("/dev/ttyACM0")}, {2, QStringLiteral("/dev/ttyACM1")}};
  // Another program took COM1 and COM2 while the search ran.
  EXPECT_EQ(EnterPortNumber(Sources(), 1, QStringLiteral("/dev/ttyUSB0")), 3);
  EXPECT_THAT(FAssigned, ElementsAre(Pair(3, QStringLiteral("/dev/ttyUSB0"))));
  FRefuse = true;
  try {
    EnterPortNumber(Sources(), 4, QStringLiteral("/dev/ttyUSB1"));
    ADD_FAILURE() << "no error";
  } catch (const std::exception& E) {
    EXPECT_STREQ(E.what(),
                 "Устройству /dev/ttyUSB1 не удалось дать номер COM-порта: Нет доступа к карте портов");
  }
  EXPECT_EQ(FAssigned.size(), 1u);
}

TEST_F(EnumPortsTest, AnotherNameOfTheSameDeviceIsOnePort) {
  const QString Device = File(QStringLiteral("ttyUSB1"));
  const QString Link = QString::fromStdString(FDir.path().string()) + QStringLiteral("/by-id");
  ASSERT_TRUE(QFile::link(Device, Link));
  FSystem = {{Device, QStringLiteral("CH340"), 0x1A86, 0x7523}};
  FMap = {{9, Link}};
  TSerialPorts Ports;
  Ports.EnumPorts(Sources());
  ASSERT_EQ(Ports.Count(), 1);
  EXPECT_EQ(Ports.Item(0).ComNumber, 9);
  EXPECT_TRUE(FAssigned.empty());
}

TEST_F(EnumPortsTest, AMediaTekDeviceHasANumberButIsNotProbed) {
  FSystem = {{QStringLiteral("/dev/ttyUSB0"), QString(), 0x0E8D, 0x0003},
             {QStringLiteral("/dev/ttyS1"), QString(), -1, -1}};
  TSerialPorts Ports;
  Ports.EnumPorts(Sources());
  ASSERT_EQ(Ports.Count(), 2);
  EXPECT_EQ(Ports.Item(0).HWStr, QStringLiteral("USB\\VID_0E8D&PID_0003"));
  EXPECT_EQ(Ports.Item(0).Name, QStringLiteral("COM1"));
  EXPECT_EQ(Ports.Item(1).Name, QStringLiteral("COM2"));
  EXPECT_FALSE(IsProbedPort(Ports.Item(0)));
  EXPECT_TRUE(IsProbedPort(Ports.Item(1)));
}

TEST_F(EnumPortsTest, NothingToEnumerate) {
  TSerialPorts Ports;
  Ports.EnumPorts(TPortSources{});
  EXPECT_EQ(Ports.Count(), 0);
  EXPECT_TRUE(Ports.Notes().isEmpty());
}

}  // namespace
