#pragma once
// The stand-in driver's settings dialog (ShowProperties): connection type,
// serial port, rate and protocol, Halden's host or the KKT's address and TCP
// port, time-out and password, with a check of the connection. The fields a
// connection type does not use are disabled; OK is refused while the
// settings cannot work (TDriverSettings::Problem, shown under the fields).
//
// The GUI programs register it at start (RegisterTesselPropertiesDialog), so
// that the driver library itself needs no widgets.

#include <QDialog>
#include <memory>

#include "tessel/DriverSettings.h"

class QComboBox;
class QDialogButtonBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QThread;

class TfmDriverProperties : public QDialog {
  Q_OBJECT

 public:
  explicit TfmDriverProperties(const TDriverSettings& Settings, QWidget* Parent = nullptr);
  ~TfmDriverProperties() override;

  // The settings as the fields hold them now.
  TDriverSettings Settings() const;

  // The controls, for the tests.
  QComboBox* cbConnectionType = nullptr;
  QSpinBox* seComNumber = nullptr;
  QLabel* lblDevice = nullptr;
  QComboBox* cbBaudRate = nullptr;
  QComboBox* cbProtocol = nullptr;
  QLabel* lblComputer = nullptr;
  QLineEdit* edtComputer = nullptr;
  QSpinBox* seTCPPort = nullptr;
  QSpinBox* seTimeout = nullptr;
  QSpinBox* sePassword = nullptr;
  QLabel* lblProblem = nullptr;
  QPushButton* btnCheck = nullptr;
  QLabel* lblCheck = nullptr;
  QDialogButtonBox* Buttons = nullptr;

  // True while the connection check runs.
  bool Checking() const;

 private:
  void UpdateControls();
  void StartCheck();

  struct TCheck;
  std::shared_ptr<TCheck> FCheck;
  QThread* FCheckThread = nullptr;
};

// Makes the dialog the one ShowProperties shows (parented to the active
// window).
void RegisterTesselPropertiesDialog();
