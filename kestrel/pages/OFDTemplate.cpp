/*
 * Reads and writes OFD field templates as XML. One list of element names mapped to TOFDTemplate
 * members drives both ReadOFDTemplate and WriteOFDTemplate, so a written file reads back into the
 * same fields. Load and Save add file access and error text. ListOFDTemplates and OFDTemplateItems
 * build the template chooser, whose first item is a placeholder, so item i + 1 stands for file i.
 */
#include "kestrel/pages/OFDTemplate.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>
#include <array>
#include <utility>

#include "common/text/Intl.h"
#include "kestrel/framework/KestrelError.h"

namespace {

using TMember = QString TOFDTemplate::*;

// The children of the root, in the order they are written.
const std::array<std::pair<const char*, TMember>, 9>& Children() {
  // A member pointer per element lets one loop fill or write every field; a new field needs one
  // entry here and a larger array size.
  static const std::array<std::pair<const char*, TMember>, 9> List = {{
      {"OFDServer", &TOFDTemplate::OFDServer},
      {"OFDPort", &TOFDTemplate::OFDPort},
      {"OFDName", &TOFDTemplate::OFDName},
      {"OFDUrl", &TOFDTemplate::OFDUrl},
      {"INNOFD", &TOFDTemplate::INNOFD},
      {"TaxOfficeURL", &TOFDTemplate::TaxOfficeURL},
      {"ServerKM", &TOFDTemplate::ServerKM},
      {"PortKM", &TOFDTemplate::PortKM},
      {"SenderEmail", &TOFDTemplate::SenderEmail},
  }};
  return List;
}

const QString kRoot = QStringLiteral("OFDParams");
const QString kPreferred = QString::fromUtf8("ЯРУС (ОФД-Я)");

}  // namespace

bool ReadOFDTemplate(const QByteArray& Data, TOFDTemplate& Fields, QString* Error) {
  QXmlStreamReader Reader(Data);
  TOFDTemplate Read;
  bool RootSeen = false;
  int Depth = 0;
  while (!Reader.atEnd()) {
    const QXmlStreamReader::TokenType Token = Reader.readNext();
    if (Token == QXmlStreamReader::StartElement) {
      ++Depth;
      // Depth counts open elements: the root is at depth 1 and its children at depth 2. A root of
      // another name is skipped whole and RootSeen stays false, so the call returns true without
      // touching Fields.
      if (Depth == 1) {
        RootSeen = Reader.name() == kRoot;
        if (!RootSeen) {
          Reader.skipCurrentElement();
          --Depth;
        }
        continue;
      }
      if (Depth == 2) {
        const QStringView Name = Reader.name();
        TMember Member = nullptr;
        for (const auto& [ChildName, M] : Children())
          if (Name == QLatin1String(ChildName)) Member = M;
        // A child element of another name, or anything within a child, is
        // read over; the field takes the child's text alone.
        const QString Value =
            Reader.readElementText(QXmlStreamReader::IncludeChildElements);
        // readElementText consumes the child's end tag, so Depth is lowered here rather than at an
        // EndElement; an element given twice keeps its last text.
        if (Member && !Reader.hasError()) Read.*Member = Value;
        --Depth;
        continue;
      }
    } else if (Token == QXmlStreamReader::EndElement) {
      --Depth;
    }
  }
  if (Reader.hasError()) {
    if (Error)
      *Error = Text(_("Ошибка в шаблоне (строка %1, позиция %2): %3"))
                   .arg(Reader.lineNumber())
                   .arg(Reader.columnNumber())
                   .arg(Reader.errorString());
    return false;
  }
  // An XML error leaves Fields unchanged. A field absent from the file becomes an empty string
  // rather than keeping its earlier value, because Read starts empty.
  if (RootSeen) Fields = Read;
  return true;
}

QByteArray WriteOFDTemplate(const TOFDTemplate& Fields) {
  QByteArray Data;
  QXmlStreamWriter Writer(&Data);
  Writer.setAutoFormatting(true);
  Writer.writeStartDocument(QStringLiteral("1.0"));
  Writer.writeStartElement(kRoot);
  for (const auto& [Name, Member] : Children())
    Writer.writeTextElement(QLatin1String(Name), Fields.*Member);
  Writer.writeEndElement();
  Writer.writeEndDocument();
  return Data;
}

bool LoadOFDTemplate(const QString& FileName, TOFDTemplate& Fields, QString* Error) {
  QFile File(FileName);
  if (!File.open(QIODevice::ReadOnly)) {
    if (Error) *Error = Text(_("Не удалось открыть шаблон %1: %2")).arg(FileName, File.errorString());
    return false;
  }
  return ReadOFDTemplate(File.readAll(), Fields, Error);
}

bool SaveOFDTemplate(const QString& FileName, const TOFDTemplate& Fields, QString* Error) {
  const QByteArray Data = WriteOFDTemplate(Fields);
  QSaveFile File(FileName);
  // QSaveFile replaces the target only on commit, so a failed write leaves an existing template as
  // it was.
  if (!File.open(QIODevice::WriteOnly) || File.write(Data) != Data.size() || !File.commit()) {
    if (Error) *Error = Text(_("Не удалось сохранить шаблон %1: %2")).arg(FileName, File.errorString());
    return false;
  }
  return true;
}

QString OFDTemplateFolder() {
  QString Base = qEnvironmentVariable("XDG_DATA_HOME");
  // When XDG_DATA_HOME is unset or empty, the XDG default under the home folder is used.
  if (Base.isEmpty()) Base = QDir::homePath() + QStringLiteral("/.local/share");
  return Base + QStringLiteral("/Varkon/Kestrel/templates");
}

QStringList ListOFDTemplates(const QString& Folder) {
  QDir Dir(Folder);
  Dir.setNameFilters({QStringLiteral("*.xml")});
  Dir.setFilter(QDir::Files | QDir::Readable);
  Dir.setSorting(QDir::Name);
  QStringList Files;
  for (const QFileInfo& Info : Dir.entryInfoList()) Files << Info.absoluteFilePath();
  // Unless the first file already matches, the last file in name order whose name contains
  // kPreferred moves to the front; the other files keep their sorted order.
  if (!Files.isEmpty() && !QFileInfo(Files.first()).fileName().contains(kPreferred)) {
    for (qsizetype I = Files.size() - 1; I > 0; --I)
      if (QFileInfo(Files.at(I)).fileName().contains(kPreferred)) {
        Files.move(I, 0);
        break;
      }
  }
  return Files;
}

QStringList OFDTemplateItems(const QStringList& Files) {
  QStringList Items = {Text(_("--Выбрать шаблон--"))};
  for (const QString& File : Files) Items << QFileInfo(File).completeBaseName();
  return Items;
}
