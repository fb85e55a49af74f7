#pragma once
// The programs' icons: the SVG files the desktop's menus show (installed into
// the hicolor theme) are built into the programs too and drawn into the
// sizes a window icon needs, so that the window, the task bar and the menu
// show the same picture.

#include <QIcon>
#include <QString>

namespace varkon {

// "halden", "kestrel" or "tesselbench"; an empty icon for an unknown name.
QIcon ProgramIcon(const QString& Program);

}  // namespace varkon
