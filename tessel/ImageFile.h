#pragma once
// The picture file the driver's LoadImage reads: any format the picture
// reader knows (a bitmap in the first place), made into rows of 40 bytes
// (320 dots, bit 0 of each byte the leftmost dot) for the extended graphics
// memory. A dot is printed where the pixel is darker than mid-grey
// (transparent pixels count as paper); a picture wider than 320 dots is cut
// at the right, and CenterImage centres a narrower one.

#include <QByteArray>
#include <QString>
#include <vector>

namespace tessel {

inline constexpr int kImageRowBytes = 40;
// Lines of the graphics memory a picture may fill.
inline constexpr int kMaxImageLines = 1200;

// The rows, or false and the reason (translated) for a file that cannot be
// read, is no picture, or is higher than the graphics memory.
bool ReadImageRows(const QString& FileName, bool Center, std::vector<QByteArray>& Rows,
                   QString& Why);
bool ImageRowsFromData(const QByteArray& Data, bool Center, std::vector<QByteArray>& Rows,
                       QString& Why);

}  // namespace tessel
