#pragma once
// Small service pages: TfmResetSettings ("Обнуление"), TfmReboot
// ("Перезагрузка"), TfmLoader ("Загрузчик") and TfmWriteSerial
// ("Программирование").

#include "tesselbench/shell/PageEngine.h"

class TfmResetSettings : public TEnginePage {
  Q_OBJECT
 public:
  explicit TfmResetSettings(QWidget* Parent = nullptr);
};

class TfmReboot : public TEnginePage {
  Q_OBJECT
 public:
  explicit TfmReboot(QWidget* Parent = nullptr);
};

class TfmLoader : public TEnginePage {
  Q_OBJECT
 public:
  explicit TfmLoader(QWidget* Parent = nullptr);
};

class TfmWriteSerial : public TEnginePage {
  Q_OBJECT
 public:
  explicit TfmWriteSerial(QWidget* Parent = nullptr);
};
