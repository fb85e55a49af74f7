/*
 * Checks the network link to the KKT by running a TCheckLANWorkTask in the background. Start locks
 * the wizard's navigation and driver settings, starts a 200 ms timer and calls Execute. Each tick
 * copies the task state's text into the status label. TaskCompleted, the task's completion
 * callback, stops the timer and unlocks the buttons. Stop, reached from the button, CloseEvent or
 * the destructor, ends a running check and waits for it.
 */
#include "kestrel/framework/fmuCheckLAN.h"
#include "kestrel/framework/PageGraph.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "common/text/Intl.h"
#include "kestrel/framework/Controller.h"
#include "kestrel/framework/KestrelError.h"

// Turns CR LF pairs into plain line breaks for a QLabel; for example "a\r\nb" becomes "a\nb".
QString LabelText(QString Value) {
  return Value.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
}

TfmCheckLAN::TfmCheckLAN(QWidget* Parent)
    : TParamPage(Parent), FTask(std::make_unique<TCheckLANWorkTask>()) {
  lblStatus = new QLabel(this);
  lblStatus->setObjectName(QStringLiteral("lblStatus"));
  lblStatus->setWordWrap(true);
  btnRepeat = new QPushButton(Text(_("Повторить")), this);
  btnRepeat->setObjectName(QStringLiteral("btnRepeat"));
  btnStop = new QPushButton(Text(_("Остановить")), this);
  btnStop->setObjectName(QStringLiteral("btnStop"));
  btnStop->setEnabled(false);
  Timer = new QTimer(this);
  // The label lags the task's text by at most one 200 ms poll.
  Timer->setInterval(200);
  auto* Buttons = new QHBoxLayout;
  Buttons->addWidget(btnRepeat);
  Buttons->addWidget(btnStop);
  Buttons->addStretch(1);
  auto* Layout = new QVBoxLayout(this);
  Layout->addWidget(lblStatus);
  Layout->addLayout(Buttons);
  Layout->addStretch(1);
  connect(btnRepeat, &QPushButton::clicked, this, [this] { Start(); });
  connect(btnStop, &QPushButton::clicked, this, [this] { StopTask(); });
  connect(Timer, &QTimer::timeout, this, [this] { TimerTick(); });
  // The completion callback is where the navigation buttons that Start disables are enabled again.
  FTask->SetOnCompleted([this](TWorkThread&) { TaskCompleted(); });
}

TfmCheckLAN::~TfmCheckLAN() {
  // Ends a running check and waits for it while the widgets that the completion callback uses
  // still exist.
  FTask->Stop();
}

void TfmCheckLAN::Activate() {
  lblStatus->setText(Text(_("Проверка соединения...")));
  Start();
}

void TfmCheckLAN::Start() {
  TController& C = Controller();
  // The task uses the shared driver: nothing else may, the driver's own
  // settings dialog included.
  C.EnablePrev(false);
  C.EnableNext(false);
  C.EnableHome(false);
  C.EnableSettings(false);
  lblStatus->setText(Text(_("Подключение...")));
  btnRepeat->setEnabled(false);
  btnStop->setEnabled(true);
  Timer->start();
  // Execute runs last, after the buttons, the label and the timer are already in their running
  // state.
  FTask->Execute();
}

void TfmCheckLAN::StopTask() {
  FTask->Stop();
}

void TfmCheckLAN::CloseEvent() {
  FTask->Stop();
}

void TfmCheckLAN::TimerTick() {
  // Repeat is offered only while the task does not report itself started.
  btnRepeat->setEnabled(!FTask->GetStarted());
  lblStatus->setText(LabelText(FTask->GetState().GetText()));
}

void TfmCheckLAN::TaskCompleted() {
  btnRepeat->setEnabled(true);
  btnStop->setEnabled(false);
  Timer->stop();
  // The text is read once more after the timer stops, so the task's final text is shown rather
  // than the last tick's.
  lblStatus->setText(LabelText(FTask->GetState().GetText()));
  TController& C = Controller();
  C.EnablePrev(true);
  C.EnableNext(true);
  C.EnableHome(true);
  C.EnableSettings(true);
}

void TfmCheckLAN::Next() {
  GoNext(metaObject()->className());
}
