#include "kestrel/framework/fmuMain.h"

#include <QAbstractButton>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QAbstractItemView>
#include <QItemSelectionModel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QStackedLayout>
#include <QVBoxLayout>
#include <cmath>

#include "common/keys/Keyboard.h"
#include "common/text/Intl.h"
#include "kestrel/framework/Dialogs.h"
#include "kestrel/framework/FiscalStep.h"
#include "kestrel/framework/KestrelError.h"
#include "kestrel/framework/PageGraph.h"

namespace {

// The buttons' pictures, drawn on a 24-unit square in the button text's colour.
QIcon DrawnIcon(const QColor& Color, const std::function<void(QPainter&)>& Draw) {
  QIcon Icon;
  for (int Size : {16, 24, 32, 48}) {
    QPixmap Picture(Size, Size);
    Picture.fill(Qt::transparent);
    QPainter G(&Picture);
    G.setRenderHint(QPainter::Antialiasing);
    G.scale(Size / 24.0, Size / 24.0);
    G.setPen(QPen(Color, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    G.setBrush(Qt::NoBrush);
    Draw(G);
    G.end();
    Icon.addPixmap(Picture);
  }
  return Icon;
}

// A house: the way back to the start.
QIcon HomeIcon(const QColor& Color) {
  return DrawnIcon(Color, [](QPainter& G) {
    G.drawPolyline(QPolygonF({{2.5, 12}, {12, 3.5}, {21.5, 12}}));
    G.drawPolyline(QPolygonF({{5.5, 10}, {5.5, 20.5}, {18.5, 20.5}, {18.5, 10}}));
    G.drawRect(QRectF(10, 14, 4, 6.5));
  });
}

// A gear wheel: the driver's settings.
QIcon SettingsIcon(const QColor& Color) {
  return DrawnIcon(Color, [&Color](QPainter& G) {
    QPainterPath Wheel;
    const int Teeth = 8;
    for (int I = 0; I < Teeth * 4; ++I) {
      const double Angle = (I - 0.5) * 3.14159265358979 * 2 / (Teeth * 4);
      const double Radius = (I % 4 == 0 || I % 4 == 1) ? 10.5 : 7.5;
      const QPointF P(12 + Radius * std::cos(Angle), 12 + Radius * std::sin(Angle));
      if (I == 0)
        Wheel.moveTo(P);
      else
        Wheel.lineTo(P);
    }
    Wheel.closeSubpath();
    Wheel.addEllipse(QPointF(12, 12), 3.5, 3.5);
    Wheel.setFillRule(Qt::OddEvenFill);
    G.setPen(Qt::NoPen);
    G.setBrush(Color);
    G.drawPath(Wheel);
  });
}

}  // namespace

TfmMain::TfmMain(const QString& ProgramDir, QWidget* Parent)
    : QWidget(Parent), FPages(std::make_unique<TParamPages>()) {
  varkon::ReportAsWindow(this);
  TController& C = Controller();
  C.X5Mode = X5FilePresent(ProgramDir);
  C.Window = this;
  setWindowTitle(MainWindowTitle(C.X5Mode));

  pnlTop = new QLabel(this);
  pnlTop->setObjectName(QStringLiteral("pnlTop"));
  QFont HeaderFont = pnlTop->font();
  HeaderFont.setPointSizeF(HeaderFont.pointSizeF() * 1.4);
  HeaderFont.setBold(true);
  pnlTop->setFont(HeaderFont);
  pnlTop->setContentsMargins(12, 10, 12, 10);
  pnlTop->setAutoFillBackground(true);
  pnlTop->setBackgroundRole(QPalette::Base);

  pnlSite = new QWidget(this);
  pnlSite->setObjectName(QStringLiteral("pnlSite"));
  FSiteLayout = new QStackedLayout(pnlSite);

  // Made in the order they are seen, which Tab follows.
  const QColor IconColor = palette().color(QPalette::ButtonText);
  btnHome = new QPushButton(HomeIcon(IconColor), QString(), this);
  btnHome->setObjectName(QStringLiteral("btnHome"));
  btnHome->setToolTip(Text(_("Вернуться в начало")));
  btnHome->setAccessibleName(btnHome->toolTip());  // an icon alone names nothing
  btnMenu = new QPushButton(SettingsIcon(IconColor), QString(), this);
  btnMenu->setObjectName(QStringLiteral("btnMenu"));
  btnMenu->setToolTip(Text(_("Настройки драйвера")));
  btnMenu->setAccessibleName(btnMenu->toolTip());
  btnPrev = new QPushButton(Text(_("< Назад")), this);
  btnPrev->setObjectName(QStringLiteral("btnPrev"));
  btnNext = new QPushButton(Text(_("Далее >")), this);
  btnNext->setObjectName(QStringLiteral("btnNext"));
  btnNext->setDefault(true);

  auto* Buttons = new QHBoxLayout;
  Buttons->addWidget(btnHome);
  Buttons->addWidget(btnMenu);
  Buttons->addStretch(1);
  Buttons->addWidget(btnPrev);
  Buttons->addWidget(btnNext);

  auto* Layout = new QVBoxLayout(this);
  Layout->setContentsMargins(0, 0, 0, 8);
  Layout->addWidget(pnlTop);
  auto* SiteBox = new QVBoxLayout;
  SiteBox->setContentsMargins(12, 8, 12, 8);
  SiteBox->addWidget(pnlSite, 1);
  Layout->addLayout(SiteBox, 1);
  Buttons->setContentsMargins(8, 0, 8, 0);
  Layout->addLayout(Buttons);

  connect(btnNext, &QPushButton::clicked, this, [this] { Next(); });
  connect(btnPrev, &QPushButton::clicked, this, [this] { Prev(); });
  connect(btnHome, &QPushButton::clicked, this, [this] { Home(); });
  connect(btnMenu, &QPushButton::clicked, this, [this] { Settings(); });
  // Access keys on the shown captions of the wizard's buttons; Ctrl+Q and
  // Alt+F4 close the window.
  varkon::AddMnemonics({btnPrev, btnNext});
  varkon::AddQuitKeys(this);
  resize(640, 480);
}

TfmMain::~TfmMain() {
  if (!FClosed) FPages->CloseEvent();
  TController& C = Controller();
  C.CurrentPage = nullptr;
  // The pages (and the tasks they own) go first: they may still use the driver.
  FPages.reset();
  C.Driver.reset();
  if (C.Window == this) C.Window = nullptr;
}

void TfmMain::RegisterPages() {
  for (const TPageInfo& Info : PageOrder())
    if (TPageFactory Factory = PageFactoryOf(QString::fromLatin1(Info.ClassName)))
      AddPage(Factory());
}

// A page's lists and tables are named by the page's caption, which is their
// question. A row selected through the accessibility interface (a screen
// reader, a UI-automation tool) becomes the current row, which the pages
// read, as a click makes it.
static void FollowSelectionOfLists(TParamPage* Page) {
  for (QAbstractItemView* View : Page->findChildren<QAbstractItemView*>()) {
    if (View->accessibleName().isEmpty()) View->setAccessibleName(Page->Caption());
    QItemSelectionModel* Selection = View->selectionModel();
    if (!Selection) continue;
    QObject::connect(Selection, &QItemSelectionModel::selectionChanged, View, [Selection] {
      const QModelIndexList Rows = Selection->selectedRows();
      if (Rows.size() == 1 && Rows.first().row() != Selection->currentIndex().row())
        Selection->setCurrentIndex(Rows.first(), QItemSelectionModel::NoUpdate);
    });
  }
}

void TfmMain::AddPage(TParamPage* Page) {
  Page->SetOwner(FPages.get());
  // The page area keeps the margins; every page fills it alike.
  if (Page->layout()) Page->layout()->setContentsMargins(0, 0, 0, 0);
  Page->setParent(pnlSite);
  FSiteLayout->addWidget(Page);
  Page->hide();
  FollowSelectionOfLists(Page);
  if (Controller().CurrentPage == nullptr) Controller().CurrentPage = FPages->GetItem(0);
}

void TfmMain::Start() {
  Controller().NextPageClass = QStringLiteral("TfmSelectWorkType");
  Controller().CurrentPage = FPages->GetItem(0);
  ShowPage(0);
}

void TfmMain::ShowPage(int Index) {
  EnableNext(true);
  EnablePrev(true);
  EnableHome(true);
  EnableSettings(true);
  TParamPage* Page = FPages->GetItem(Index);
  if (!Page) return;
  // Back is decided before the page's own on-show code runs, which may
  // disable it (and other buttons) again while it works.
  EnablePrev(Index != 0);
  if (Index == FIndex) return;
  TParamPage* Old = FPages->GetItem(FIndex);
  FSiteLayout->setCurrentWidget(Page);
  Page->show();
  pnlTop->setText(Page->Caption());
  // A screen reader names the window by the step it is at.
  setAccessibleName(Page->Caption());
  if (Old && Old != Page) Old->hide();
  FIndex = Index;
  // An error of the on-show code is shown; the switch itself is complete.
  RunHook([Page] { Page->Activate(); });
}

bool TfmMain::RunHook(const std::function<void()>& Hook) {
  try {
    Hook();
    return true;
  } catch (const EKestrelAbort&) {
  } catch (const EKestrelError& E) {
    Dialogs().ShowError(this, E.Message());
  } catch (const std::exception& E) {
    Dialogs().ShowError(this, QString::fromUtf8(E.what()));
  }
  return false;
}

void TfmMain::Next() {
  TController& C = Controller();
  // While a fiscal step runs its page is the only one that may act.
  if (C.FiscalStepRunning) return;
  TParamPage* Cur = C.CurrentPage;
  if (!Cur || !RunHook([Cur] { Cur->Next(); })) return;
  // The target must be a page of the wizard that this program has; anything
  // else is shown and the wizard stays where it is.
  const int Index = FPages->IndexByClass(C.NextPageClass);
  if (Index < 0) {
    Dialogs().ShowError(this, IsKnownPageClass(C.NextPageClass)
                                  ? Text(_("Страница %1 недоступна")).arg(C.NextPageClass)
                                  : Text(_("Неизвестная страница %1")).arg(C.NextPageClass));
    return;
  }
  TParamPage* Target = FPages->GetItem(Index);
  C.CurrentPage = Target;
  // A hook that keeps the wizard on its page must not make the page its own
  // way back.
  if (Target != Cur) Target->PrevPage = Cur;
  ShowPage(Index);
}

void TfmMain::Prev() {
  TController& C = Controller();
  if (C.FiscalStepRunning) return;
  TParamPage* Cur = C.CurrentPage;
  if (!Cur || !RunHook([Cur] { Cur->Prev(); })) return;
  const int Index = std::max(0, FPages->IndexOf(Cur->PrevPage));
  C.CurrentPage = FPages->GetItem(Index);
  ShowPage(Index);
}

void TfmMain::Home() {
  TController& C = Controller();
  if (C.FiscalStepRunning) return;
  if (TParamPage* Cur = C.CurrentPage) RunHook([Cur] { Cur->Home(); });
  C.NextPageClass = QStringLiteral("TfmSelectWorkType");
  C.CurrentPage = FPages->GetItem(0);
  ShowPage(0);
}

void TfmMain::Settings() {
  IDriver* D = Controller().Driver.get();
  if (!D || Controller().FiscalStepRunning) return;
  D->Disconnect();
  D->ShowProperties();
}

bool TfmMain::NextEnabled() const {
  return btnNext->isEnabled();
}
bool TfmMain::PrevEnabled() const {
  return btnPrev->isEnabled();
}
void TfmMain::EnableNext(bool Value) {
  btnNext->setEnabled(Value);
}
void TfmMain::EnablePrev(bool Value) {
  btnPrev->setEnabled(Value);
}
void TfmMain::EnableHome(bool Value) {
  btnHome->setEnabled(Value);
}
void TfmMain::EnableSettings(bool Value) {
  btnMenu->setEnabled(Value);
}

TParamPage* TfmMain::FindPageByClass(const QString& ClassName) const {
  return FPages->PageByClass(ClassName);
}

void TfmMain::keyPressEvent(QKeyEvent* Event) {
  // Fields and lists leave Enter to their window (a line edit after
  // returnPressed, a list after activated); outside a dialog no button takes
  // it, so the window presses "Далее >" itself. A button with the focus acts
  // on its own keys, and a field that uses Enter keeps it.
  const int Key = Event->key();
  if ((Key == Qt::Key_Return || Key == Qt::Key_Enter) &&
      (Event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier &&
      !qobject_cast<QAbstractButton*>(focusWidget())) {
    if (btnNext->isEnabled()) btnNext->click();
    Event->accept();
    return;
  }
  QWidget::keyPressEvent(Event);
}

void TfmMain::closeEvent(QCloseEvent* Event) {
  // A fiscal document being made is finished by the device whatever the
  // program does; the window stays until its outcome is known and shown.
  if (Controller().FiscalStepRunning) {
    Event->ignore();
    Dialogs().ShowError(this, FiscalStepNote());
    return;
  }
  // Every page stops its work (searches, link checks) and waits for it.
  FPages->CloseEvent();
  FClosed = true;
  Event->accept();
}
