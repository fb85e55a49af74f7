#include "tesselbench/shell/EngineConvertedMemo.h"

#include <QKeyEvent>
#include <QMimeData>

namespace {

class TConvertingMemo : public QPlainTextEdit {
 public:
  TConvertingMemo(QWidget* Parent, TInsertConvert Convert)
      : QPlainTextEdit(Parent), FConvert(std::move(Convert)) {}

 protected:
  // Paste and drop: the text is converted on its way in; the source keeps
  // what it holds.
  void insertFromMimeData(const QMimeData* Source) override {
    if (!Source || !Source->hasText()) return QPlainTextEdit::insertFromMimeData(Source);
    insertPlainText(FConvert(Source->text()));
  }

  // A typed character that the conversion changes (a scanner's Ctrl+]) is
  // inserted converted at the caret.
  void keyPressEvent(QKeyEvent* Event) override {
    const QString Typed = Event->text();
    if (!Typed.isEmpty() && !isReadOnly()) {
      const QString Converted = FConvert(Typed);
      if (Converted != Typed) {
        insertPlainText(Converted);
        Event->accept();
        return;
      }
    }
    QPlainTextEdit::keyPressEvent(Event);
  }

 private:
  TInsertConvert FConvert;
};

}  // namespace

TControlSpec ConvertedMemoField(QString Name, const char* Caption, TInsertConvert Convert,
                                QString Default) {
  TControlSpec C = MemoField(std::move(Name), Caption, std::move(Default));
  C.InsertConvert = std::move(Convert);
  return C;
}

QPlainTextEdit* MakeConvertingMemo(QWidget* Parent, TInsertConvert Convert) {
  return new TConvertingMemo(Parent, std::move(Convert));
}
