#pragma once
// The KKT registration number (RNM) as the tax service forms it: the KKT's
// number of 10 digits followed by six check digits, the CRC-16/CCITT-FALSE
// of number, taxpayer number and serial number.

#include <QString>

// The text cut to its first Width characters, or padded on the left with "0".
QString FitWidth(const QString& Text, int Width);

// The 16-character RNM of the KKT number (10), taxpayer number (12) and
// serial number (20), each first fitted to its width.
QString GenerateRnm(const QString& Number, const QString& Inn, const QString& Serial);
