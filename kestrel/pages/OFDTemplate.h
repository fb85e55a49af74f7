#pragma once
// OFD templates: the nine fields of the OFD settings page kept as an XML file
// (root OFDParams, one child element per field), and the folder where the
// page lists them.

#include <QByteArray>
#include <QString>
#include <QStringList>

// The fields as the page shows them (the ports as typed).
struct TOFDTemplate {
  QString OFDServer;
  QString OFDPort;
  QString OFDName;
  QString OFDUrl;
  QString INNOFD;
  QString TaxOfficeURL;
  QString ServerKM;
  QString PortKM;
  QString SenderEmail;

  bool operator==(const TOFDTemplate&) const = default;
};

// Reads a template into Fields. A child that is missing gives an empty field;
// without the root element nothing changes. Data that is not well-formed XML
// is an error (the reader's message, with its line and column) and changes no
// field.
bool ReadOFDTemplate(const QByteArray& Data, TOFDTemplate& Fields, QString* Error);
// The template as UTF-8 XML, indented, the children in their fixed order.
QByteArray WriteOFDTemplate(const TOFDTemplate& Fields);

bool LoadOFDTemplate(const QString& FileName, TOFDTemplate& Fields, QString* Error);
// Written whole or not at all.
bool SaveOFDTemplate(const QString& FileName, const TOFDTemplate& Fields, QString* Error);

// $XDG_DATA_HOME/Varkon/Kestrel/templates (~/.local/share when XDG_DATA_HOME
// is unset). The folder is not created.
QString OFDTemplateFolder();
// The template files directly in Folder ("*.xml"), by name; the file whose
// name holds "ЯРУС (ОФД-Я)" comes first (the last of several such files).
QStringList ListOFDTemplates(const QString& Folder);
// "--Выбрать шаблон--", then the names of the files without folder and
// extension.
QStringList OFDTemplateItems(const QStringList& Files);
