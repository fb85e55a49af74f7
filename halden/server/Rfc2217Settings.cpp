/*
 * Reads, stores and converts the RFC 2217 listener settings kept in group A4/Rfc2217 of the
 * settings file. ReadRfc2217 turns the stored keys into TRfc2217Settings, reporting and skipping
 * each value it cannot read. Rfc2217FormOf and ParseRfc2217Form convert between those settings and
 * the texts of the settings page, and SaveRfc2217 writes a checked value back. ServedRfc2217Ports
 * combines the base port, the port map and the ports given one by one into the TCP port of each
 * served COM number. Number, Bool and ComNumber are the text checks all of them share.
 */
#include "halden/server/Rfc2217Settings.h"

#include <QFileInfo>
#include <QSettings>
#include <QString>
#include <QRegularExpression>
#include <QStringList>

#include <cstdarg>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <set>

#include "common/text/Format.h"
#include "common/text/Intl.h"
#include "halden/server/Halden.h"

namespace {

// Both ReadRfc2217 and SaveRfc2217 open this group, so the keys sit in the A4 section under an
// Rfc2217 prefix.
constexpr const char* Group = "A4/Rfc2217";

using varkon::Format;

// A whole number in Min..Max, written in decimal digits only.
std::optional<int> Number(const QString& Text, int Min, int Max) {
  // At most nine digits keep toInt within int before the range check; a sign, an inner space or an
  // empty text gives no value.
  const QString t = Text.trimmed();
  if (t.isEmpty() || t.size() > 9) return std::nullopt;
  for (const QChar c : t)
    if (c < '0' || c > '9') return std::nullopt;
  const int value = t.toInt();
  if (value < Min || value > Max) return std::nullopt;
  return value;
}

std::optional<bool> Bool(const QString& Text) {
  const QString t = Text.trimmed().toLower();
  if (t == "true" || t == "1") return true;
  if (t == "false" || t == "0") return false;
  return std::nullopt;
}

// "COM3" or "3": the COM number.
std::optional<int> ComNumber(QString Text) {
  // The prefix is optional and case-insensitive: "com3", "COM3" and "3" all give 3, while "COM"
  // alone leaves an empty text that Number refuses.
  Text = Text.trimmed();
  if (Text.startsWith("COM", Qt::CaseInsensitive)) Text = Text.mid(3);
  return Number(Text, THalden::MinPortNumber, THalden::MaxPortNumber);
}

}  // namespace

std::map<int, int> ServedRfc2217Ports(const TRfc2217Settings& Settings,
                                      const std::map<int, std::string>& PortMap,
                                      std::vector<std::string>* Problems) {
  std::map<int, int> served;
  // With no base port only the ports given one by one are served; port map numbers outside the COM
  // range are skipped without a problem line.
  if (Settings.BasePort > 0) {
    for (const auto& entry : PortMap) {
      const int com = entry.first;
      if (com < THalden::MinPortNumber || com > THalden::MaxPortNumber) continue;
      // Summed in long long so it cannot overflow int. BasePort 4001 puts COM3 on 4003; BasePort
      // 65000 with COM600 gives 65599, which is reported and left out.
      const long long port = static_cast<long long>(Settings.BasePort) + com - 1;
      if (port > 65535) {
        if (Problems)
          Problems->push_back(Format(_("RFC 2217: COM%d не обслуживается, порт TCP %lld больше 65535"),
                                     com, port));
        continue;
      }
      served[com] = static_cast<int>(port);
    }
  }
  // Applied last, so a port given one by one replaces the base port's choice for the same COM
  // number and adds numbers the port map lacks.
  for (const auto& [com, port] : Settings.Ports) served[com] = port;
  return served;
}

TRfc2217Settings ReadRfc2217(const TSettingsStore& Store, std::vector<std::string>* Problems) {
  TRfc2217Settings result;
  const QString name = QString::fromStdString(Store.FileName());
  // No file gives the defaults: disabled, no base port, no ports.
  if (!QFileInfo(name).isFile()) return result;
  QSettings store(name, QSettings::IniFormat);
  store.beginGroup(Group);
  const auto problem = [&](const QString& Key, const QString& Text) {
    if (Problems)
      Problems->push_back(Format(_("Файл настроек %s: неверное значение Rfc2217\\%s=%s; оно не "
                                   "используется"),
                                 Store.FileName().c_str(), Key.toStdString().c_str(),
                                 Text.toStdString().c_str()));
  };
  for (const QString& key : store.childKeys()) {
    const QVariant v = store.value(key);
    // QSettings returns a value written with unquoted commas as a string list; joining it back
    // shows the stored text in the problem line.
    const QString text =
        v.typeId() == QMetaType::QStringList ? v.toStringList().join(",") : v.toString();
    if (key == "Enabled" || key == "AllowWithSecret") {
      const std::optional<bool> b = Bool(text);
      if (!b) {
        problem(key, text);
        continue;
      }
      (key == "Enabled" ? result.Enabled : result.AllowWithSecret) = *b;
    } else if (key == "BasePort") {
      // An empty BasePort is what SaveRfc2217 writes for none, so it is skipped instead of
      // reported.
      if (text.trimmed().isEmpty()) continue;
      if (const std::optional<int> port = Number(text, 1, 65535))
        result.BasePort = *port;
      else
        problem(key, text);
    } else if (key.startsWith("COM", Qt::CaseInsensitive)) {
      // The COM number comes from the key and the TCP port from the value; if either cannot be
      // read, the line is reported. Keys this loop does not name are ignored.
      const std::optional<int> com = ComNumber(key);
      const std::optional<int> port = Number(text, 1, 65535);
      if (com && port)
        result.Ports[*com] = *port;
      else
        problem(key, text);
    }
  }
  return result;
}

bool SaveRfc2217(const TSettingsStore& Store, const TRfc2217Settings& Value) {
  std::error_code ec;
  // A failure to create the directory is left to QSettings, whose status after sync decides the
  // result.
  std::filesystem::create_directories(std::filesystem::path(Store.FileName()).parent_path(), ec);
  QSettings store(QString::fromStdString(Store.FileName()), QSettings::IniFormat);
  store.beginGroup(Group);
  // Every COM key is removed first, because the loop below writes only the ports Value still
  // holds.
  for (const QString& key : store.childKeys())
    if (key.startsWith("COM", Qt::CaseInsensitive)) store.remove(key);
  store.setValue("Enabled", Value.Enabled);
  // Zero is written as an empty text, which ReadRfc2217 skips.
  store.setValue("BasePort", Value.BasePort > 0 ? QString::number(Value.BasePort) : QString());
  for (const auto& [com, port] : Value.Ports) store.setValue(QString("COM%1").arg(com), port);
  store.setValue("AllowWithSecret", Value.AllowWithSecret);
  store.endGroup();
  store.sync();
  return store.status() == QSettings::NoError;
}

TRfc2217Form Rfc2217FormOf(const TRfc2217Settings& Value) {
  TRfc2217Form form;
  form.Enabled = Value.Enabled;
  form.BasePort = Value.BasePort > 0 ? std::to_string(Value.BasePort) : "";
  // Entries follow the map's ascending COM order: {3:5003, 4:5004} gives "COM3=5003, COM4=5004",
  // which ParseRfc2217Form reads back to the same map.
  for (const auto& [com, port] : Value.Ports)
    form.Ports += (form.Ports.empty() ? "" : ", ") + Format("COM%d=%d", com, port);
  form.AllowWithSecret = Value.AllowWithSecret;
  return form;
}

std::pair<std::string, TRfc2217Field> ParseRfc2217Form(const TRfc2217Form& Form,
                                                       TRfc2217Settings& Value) {
  // Built apart and copied into Value only at the end, so on any error Value stays as it was.
  TRfc2217Settings result;
  result.Enabled = Form.Enabled;
  result.AllowWithSecret = Form.AllowWithSecret;
  const QString base = QString::fromStdString(Form.BasePort).trimmed();
  if (!base.isEmpty()) {
    const std::optional<int> port = Number(base, 1, 65535);
    if (!port)
      return {Format(_("Базовый порт RFC 2217 '%s' должен быть числом от 1 до 65535; пустое поле - "
                       "без базового порта"),
                     Form.BasePort.c_str()),
              TRfc2217Field::BasePort};
    result.BasePort = *port;
  }
  std::set<int> tcpPorts;
  // Commas, semicolons and whitespace all separate entries, so an entry cannot hold spaces: "COM1
  // = 4001" splits into three entries and is refused at "COM1".
  const QStringList entries =
      QString::fromStdString(Form.Ports).split(QRegularExpression("[,;\\s]+"), Qt::SkipEmptyParts);
  for (const QString& entry : entries) {
    const QStringList parts = entry.split('=');
    const std::optional<int> com = parts.size() == 2 ? ComNumber(parts[0]) : std::nullopt;
    const std::optional<int> port = parts.size() == 2 ? Number(parts[1], 1, 65535) : std::nullopt;
    if (!com || !port)
      return {Format(_("Порты RFC 2217: '%s' не является записью вида COM1=4001 (COM порт от 1 до "
                       "%d, порт TCP от 1 до 65535); записи разделяются запятыми"),
                     entry.toStdString().c_str(), THalden::MaxPortNumber),
              TRfc2217Field::Ports};
    // A COM number or TCP port repeated by another entry is refused; ports the base port would
    // choose are not part of this check.
    if (result.Ports.count(*com) || !tcpPorts.insert(*port).second)
      return {Format(_("Порты RFC 2217: '%s' повторяет COM порт или порт TCP другой записи"),
                     entry.toStdString().c_str()),
              TRfc2217Field::Ports};
    result.Ports[*com] = *port;
  }
  Value = result;
  // An empty text with a value-initialized field means the form was read.
  return {};
}
