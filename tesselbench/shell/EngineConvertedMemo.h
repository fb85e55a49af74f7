#pragma once
// A memo whose inserted text is converted: what the user pastes, drops or
// types goes through a function before it reaches the memo (a group
// separator byte written as "<0x1D>"). The clipboard and the dragged data
// are never changed; text set by the page or by loading is not converted.

#include <QPlainTextEdit>
#include <functional>

#include "tesselbench/shell/EngineControls.h"

using TInsertConvert = std::function<QString(const QString&)>;

// A memo field (label Caption) whose inserted text goes through Convert.
TControlSpec ConvertedMemoField(QString Name, const char* Caption, TInsertConvert Convert,
                                QString Default = {});

// The widget the engine builds for it.
QPlainTextEdit* MakeConvertingMemo(QWidget* Parent, TInsertConvert Convert);
