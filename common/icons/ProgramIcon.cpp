#include "common/icons/ProgramIcon.h"

#include <QPainter>
#include <QPixmap>
#include <QSvgRenderer>

// The resource lives in a static library: registered on first use, since
// nothing else would make the linker keep it.
static void InitIconResource() { Q_INIT_RESOURCE(Icons); }

namespace varkon {

QIcon ProgramIcon(const QString& Program) {
  static const bool Registered = (InitIconResource(), true);
  (void)Registered;
  QSvgRenderer svg(QStringLiteral(":/varkon/icons/%1.svg").arg(Program));
  QIcon icon;
  if (!svg.isValid()) return icon;
  for (int size : {16, 22, 24, 32, 48, 64, 128, 256}) {
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    svg.render(&painter);
    painter.end();
    icon.addPixmap(pixmap);
  }
  return icon;
}

}  // namespace varkon
