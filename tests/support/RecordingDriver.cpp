/*
 * Records a test's driver traffic. DoSetValue keeps each set property in a pending list besides
 * storing it. DoCall moves that list into a new recorded call, picks the answer, stores its
 * outputs and finishes with its code. The query and scripting methods lock and return copies.
 */
#include "tests/support/RecordingDriver.h"

QVariant TRecordingDriver::TCall::Setting(TPropertyId Property) const {
  // The loop does not stop at the first match, so with FieldNumber set to 3 and then to 7 before
  // one call the result is 7.
  QVariant Value;
  for (const TSetting& S : Settings) {
    if (S.Property == Property) Value = S.Value;
  }
  return Value;
}

bool TRecordingDriver::TCall::HasSetting(TPropertyId Property) const {
  for (const TSetting& S : Settings) {
    if (S.Property == Property) return true;
  }
  return false;
}

std::string TRecordingDriver::TCall::ToString() const {
  QString Text = QString::fromLatin1(MethodName(Method)) + u'(';
  for (std::size_t I = 0; I < Settings.size(); ++I) {
    if (I > 0) Text += QStringLiteral(", ");
    const QVariant& Value = Settings[I].Value;
    QString ValueText = ValueToText(Value);
    // Only string values are quoted, so a text "18" and a number 18 read differently in a
    // transcript.
    if (Value.metaType() == QMetaType::fromType<QString>()) ValueText = u'"' + ValueText + u'"';
    Text += QString::fromLatin1(PropertyName(Settings[I].Property)) + u'=' + ValueText;
  }
  Text += u')';
  return Text.toStdString();
}

void TRecordingDriver::Script(TMethodId Method, TAnswer Answer) {
  auto Guard = Lock();
  FQueues[Method].push_back(std::move(Answer));
}

void TRecordingDriver::ScriptDefault(TMethodId Method, TAnswer Answer) {
  auto Guard = Lock();
  FDefaults[Method] = std::move(Answer);
}

void TRecordingDriver::Preset(TPropertyId Property, const QVariant& Value) {
  auto Guard = Lock();
  Store(Property, Value);
}

std::vector<TRecordingDriver::TCall> TRecordingDriver::Calls() const {
  auto Guard = Lock();
  return FCalls;
}

std::vector<std::string> TRecordingDriver::MethodNames() const {
  auto Guard = Lock();
  std::vector<std::string> Names;
  for (const TCall& Call : FCalls) Names.emplace_back(MethodName(Call.Method));
  return Names;
}

std::vector<std::string> TRecordingDriver::Transcript() const {
  auto Guard = Lock();
  std::vector<std::string> Lines;
  for (const TCall& Call : FCalls) Lines.push_back(Call.ToString());
  return Lines;
}

std::vector<TRecordingDriver::TSetting> TRecordingDriver::PendingSettings() const {
  auto Guard = Lock();
  return FPending;
}

bool TRecordingDriver::ScriptUsedUp() const {
  auto Guard = Lock();
  for (const auto& [Method, Queue] : FQueues) {
    if (!Queue.empty()) return false;
  }
  return true;
}

void TRecordingDriver::ForgetCalls() {
  auto Guard = Lock();
  FCalls.clear();
  FPending.clear();
}

void TRecordingDriver::DoSetValue(TPropertyId Id, const QVariant& Value) {
  FPending.push_back({Id, Value});
  TStoredDriver::DoSetValue(Id, Value);
}

void TRecordingDriver::ScriptBy(TMethodId Method, std::function<TAnswer(const TCall&)> Answer) {
  FResponders[Method] = std::move(Answer);
}

int TRecordingDriver::DoCall(TMethodId Id) {
  // Moving FPending into the call and then clearing it leaves the next call's settings starting
  // empty, with the moved-from vector in a known state.
  FCalls.push_back({Id, std::move(FPending)});
  FPending.clear();
  TAnswer Answer;
  // A queued answer wins, then the responder, then the default; with none of them Answer keeps its
  // constructor values, kResultOk without outputs.
  auto Queue = FQueues.find(Id);
  if (Queue != FQueues.end() && !Queue->second.empty()) {
    Answer = std::move(Queue->second.front());
    Queue->second.pop_front();
  } else if (auto By = FResponders.find(Id); By != FResponders.end()) {
    Answer = By->second(FCalls.back());
  } else if (auto Default = FDefaults.find(Id); Default != FDefaults.end()) {
    Answer = Default->second;
  }
  // Outputs are stored before Finish, so the page reads the answered values as soon as the call
  // returns.
  for (const TSetting& Output : Answer.Outputs) Store(Output.Property, Output.Value);
  return Finish(Answer.Code, Answer.Description);
}
