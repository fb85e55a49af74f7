/*
 * Builds the about dialog: the program icon at 64 by 64 pixels on the left, and the title in a
 * larger bold font above the version on the right, with one default OK button that accepts the
 * dialog. HaldenIcon supplies the one program icon, which the main window and its tray icon use as
 * well.
 */
#include "halden/main/fmuAbout.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QVBoxLayout>

#include "common/icons/ProgramIcon.h"
#include "common/text/Intl.h"

TfmAbout::TfmAbout(const std::string& Title, const std::string& Version, QWidget* Parent)
    : QDialog(Parent) {
  setWindowTitle(QString::fromUtf8(_("О программе")));
  auto* icon = new QLabel;
  icon->setPixmap(HaldenIcon().pixmap(64, 64));
  lblTitle = new QLabel(QString::fromStdString(Title));
  QFont big = lblTitle->font();
  // One and a half times the label's own size, so a 10 point font becomes 15 points.
  big.setPointSizeF(big.pointSizeF() * 1.5);
  big.setBold(true);
  lblTitle->setFont(big);
  lblVersion = new QLabel(QString::fromStdString(Version));

  auto* texts = new QVBoxLayout;
  texts->addWidget(lblTitle);
  texts->addWidget(lblVersion);
  texts->addStretch();
  auto* top = new QHBoxLayout;
  top->addWidget(icon, 0, Qt::AlignTop);
  top->addSpacing(12);
  // Stretch factor 1: the text column takes any extra width, while the icon keeps its size at the
  // top.
  top->addLayout(texts, 1);

  auto* buttons = new QDialogButtonBox;
  QPushButton* ok = buttons->addButton(QString::fromUtf8(_("OK")), QDialogButtonBox::AcceptRole);
  ok->setDefault(true);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);

  auto* layout = new QVBoxLayout(this);
  layout->addLayout(top);
  layout->addWidget(buttons);
  setMinimumWidth(320);
}

QIcon HaldenIcon() { return varkon::ProgramIcon(QStringLiteral("halden")); }
