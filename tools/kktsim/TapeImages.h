#pragma once
// kktsim's tape as pictures: every piece of paper the device finishes (a
// document, or what a cut separates) as a PNG at the printer's 576 dots,
// text lines in a monospace font on the grid of the receipt font (12 x 24
// dots a character), barcodes and graphics as the dots the printer prints.
// Drawing text needs a QGuiApplication.

#include <QImage>
#include <QString>

#include "tessel/KktDevice.h"

// The picture of one piece of paper.
QImage RenderTapeImage(const tessel::TPrintedDocument& Document);
// "<Dir>/<Name>.png", written whole or not at all; false and the reason
// (translated) on failure.
bool WriteTapeImage(const QString& Dir, const tessel::TPrintedDocument& Document, QString& Why);
