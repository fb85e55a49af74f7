#include "tesselbench/shell/EngineGrid.h"

#include <QComboBox>
#include <algorithm>
#include <stdexcept>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QStyledItemDelegate>
#include <QTableWidget>

#include "common/text/Intl.h"
#include "tesselbench/shell/PageEngine.h"

namespace {

QString Tr(const char* Id) {
  return QString::fromUtf8(_(Id));
}

constexpr int kKeyColumn = 0;
constexpr int kValueColumn = 1;

// The grid widget: the cursor always stands on a value cell, so that arrows
// walk the parameters and F2, Enter or typing edit the one under it.
class TParamGridView : public QTableWidget {
 public:
  TParamGridView(std::shared_ptr<TGridModel> Model, QWidget* Parent)
      : QTableWidget(0, 2, Parent), FModel(std::move(Model)) {
    connect(this, &QTableWidget::currentCellChanged, this, [this](int Row, int Column) {
      if (Row >= 0 && Column == kKeyColumn) setCurrentCell(Row, kValueColumn);
    });
  }
  TGridModel& Model() const { return *FModel; }

  // Every row again from the model, without edit events.
  void Fill() {
    const QSignalBlocker Block(this);
    const int Current = currentRow();
    setRowCount(FModel->RowCount());
    for (int R = 0; R < FModel->RowCount(); ++R) {
      auto* Key = new QTableWidgetItem(FModel->Key(R));
      Key->setFlags(Qt::ItemIsEnabled);
      Key->setToolTip(Key->text());
      auto* Value = new QTableWidgetItem();
      if (FModel->Kind(R) == TGridModel::TRowKind::Separator) {
        // A heading: bold on the grid's line colour, across both cells.
        QFont Bold = font();
        Bold.setBold(true);
        Key->setFont(Bold);
        for (QTableWidgetItem* Item : {Key, Value}) {
          Item->setBackground(palette().mid());
          Item->setForeground(palette().brightText());
        }
        Value->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
      } else {
        Value->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsEditable);
      }
      setItem(R, kKeyColumn, Key);
      setItem(R, kValueColumn, Value);
      ShowValue(R);
    }
    // The cursor stays where it was, or starts on the first value to edit.
    int Row = Current;
    for (int R = 0; Row < 0 && R < rowCount(); ++R)
      if (FModel->Kind(R) != TGridModel::TRowKind::Separator) Row = R;
    if (rowCount() > 0) setCurrentCell(std::clamp(Row, 0, rowCount() - 1), kValueColumn);
  }
  void ShowValue(int Row) {
    const QSignalBlocker Block(this);
    if (QTableWidgetItem* Value = item(Row, kValueColumn)) {
      Value->setText(FModel->Kind(Row) == TGridModel::TRowKind::Separator ? QString()
                                                                          : FModel->Value(Row));
      // What a screen reader says on the cell: the parameter and its value.
      Value->setData(Qt::AccessibleTextRole,
                     FModel->Key(Row) + QStringLiteral(": ") + Value->text());
    }
  }

 protected:
  void keyPressEvent(QKeyEvent* Event) override {
    const bool Enter = Event->key() == Qt::Key_Return || Event->key() == Qt::Key_Enter;
    if (Enter && state() != EditingState && currentIndex().isValid() &&
        (currentItem()->flags() & Qt::ItemIsEditable)) {
      edit(currentIndex());
      return;
    }
    QTableWidget::keyPressEvent(Event);
  }
  void focusInEvent(QFocusEvent* Event) override {
    if (currentRow() < 0 && rowCount() > 0) setCurrentCell(0, kValueColumn);
    QTableWidget::focusInEvent(Event);
  }

 private:
  std::shared_ptr<TGridModel> FModel;
};

// Edits a value cell: a line edit for a plain row, a combo box of the names
// for a pick row, nothing for a separator. The edit is the model's event.
class TParamGridDelegate : public QStyledItemDelegate {
 public:
  TParamGridDelegate(TParamGridView* View, std::function<void()> UserChanged)
      : QStyledItemDelegate(View), FView(View), FUserChanged(std::move(UserChanged)) {}

  QWidget* createEditor(QWidget* Parent, const QStyleOptionViewItem& Option,
                        const QModelIndex& Index) const override {
    const TGridModel& Model = FView->Model();
    if (Index.column() != kValueColumn || Index.row() >= Model.RowCount()) return nullptr;
    switch (Model.Kind(Index.row())) {
      case TGridModel::TRowKind::Separator:
        return nullptr;
      case TGridModel::TRowKind::Pick: {
        auto* Box = new QComboBox(Parent);
        for (const TGridModel::TPick& P : Model.Picks(Index.row())) Box->addItem(P.Name, P.Code);
        Box->setAccessibleName(Model.Key(Index.row()));
        return Box;
      }
      case TGridModel::TRowKind::Plain: {
        QWidget* Editor = QStyledItemDelegate::createEditor(Parent, Option, Index);
        Editor->setAccessibleName(Model.Key(Index.row()));
        return Editor;
      }
    }
    return nullptr;
  }
  void setEditorData(QWidget* Editor, const QModelIndex& Index) const override {
    if (auto* Box = qobject_cast<QComboBox*>(Editor)) {
      const int At = Box->findData(FView->Model().PickCode(Index.row()));
      Box->setCurrentIndex(std::max(0, At));
      return;
    }
    QStyledItemDelegate::setEditorData(Editor, Index);
  }
  void setModelData(QWidget* Editor, QAbstractItemModel*, const QModelIndex& Index) const override {
    TGridModel& Model = FView->Model();
    bool Taken = false;
    if (auto* Box = qobject_cast<QComboBox*>(Editor)) {
      if (Box->currentIndex() >= 0) Taken = Model.EditCode(Index.row(), Box->currentData().toInt());
    } else if (auto* Line = qobject_cast<QLineEdit*>(Editor)) {
      Taken = Model.EditText(Index.row(), Line->text());
    }
    FView->ShowValue(Index.row());
    if (Taken && FUserChanged) FUserChanged();
  }

 private:
  TParamGridView* FView;
  std::function<void()> FUserChanged;
};

}  // namespace

TControlSpec ParamGridField(const TParamGridSpec& S) {
  TControlSpec C{S.Name, S.Caption, TControlKind::ParamGrid, QVariant()};
  C.Items = {QString::fromUtf8(S.KeyTitle ? S.KeyTitle : N_("Параметр")),
             QString::fromUtf8(S.ValueTitle ? S.ValueTitle : N_("Значение"))};
  C.GridModel = S.Model;
  C.Persisted = false;  // the model keeps its values itself
  return C;
}

QWidget* MakeParamGrid(TEnginePage* Page, const TControlSpec& C,
                       std::function<void()> UserChanged) {
  if (!C.GridModel) throw std::logic_error("ParamGridField without a grid model");
  auto* View = new TParamGridView(C.GridModel, Page);
  QStringList Titles;
  for (const QString& T : C.Items) Titles << Tr(T.toUtf8().constData());
  View->setHorizontalHeaderLabels(Titles);
  // The keys take the width the values leave, so that the grid never scrolls
  // sideways (a long key is elided; its cell's tool tip holds it whole).
  QHeaderView* Header = View->horizontalHeader();
  Header->setSectionResizeMode(kKeyColumn, QHeaderView::Stretch);
  Header->setSectionResizeMode(kValueColumn, QHeaderView::Interactive);
  Header->setStretchLastSection(false);
  Header->resizeSection(kValueColumn, View->fontMetrics().averageCharWidth() * 22);
  View->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  View->setWordWrap(false);
  View->verticalHeader()->setVisible(false);
  View->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  View->verticalHeader()->setDefaultSectionSize(View->fontMetrics().height() + 6);
  View->setSelectionMode(QAbstractItemView::SingleSelection);
  View->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                        QAbstractItemView::AnyKeyPressed | QAbstractItemView::SelectedClicked);
  // Tab leaves the grid for the next field, as everywhere else.
  View->setTabKeyNavigation(false);
  View->setItemDelegate(new TParamGridDelegate(View, std::move(UserChanged)));
  View->Fill();
  return View;
}

void ShowGridModel(TEnginePage& Page, const QString& Name) {
  if (auto* View = dynamic_cast<TParamGridView*>(Page.Control(Name))) View->Fill();
}
