/*
 * Helpers the graphics pages build their specs from. They provide engine steps that wrap a driver
 * call in Check and gate it on a check box, file and picture opening through the program's
 * dialogs, and shared field lists paired with steps that copy those same controls into driver
 * properties. They also provide the callbacks and result check for picture loads. A page that uses
 * LineRangeSteps or RibbonSteps must also include LineRangeFields or RibbonFields, because the
 * steps find their controls by the names those lists declare.
 */
#include "tesselbench/graphics/pages/GraphicsSteps.h"

#include <QCoreApplication>

#include "common/text/Intl.h"
#include "driver/ByName.h"
#include "tesselbench/graphics/Barcodes.h"
#include "tesselbench/graphics/Picture.h"
#include "tesselbench/shell/Dialogs.h"
#include "tesselbench/shell/Driver.h"
#include "tesselbench/shell/EngineLoadedPicture.h"
#include "tesselbench/shell/TextValues.h"
#include "tesselbench/shell/fmuMain.h"

namespace graphics_pages {

// Translates when called, not where the id was marked with N_, so a caption id stored in a spec is
// looked up each time it is shown.
QString Tr(const char* Id) {
  return QString::fromUtf8(_(Id));
}

QString AppTitle(const QWidget& Page) {
  // The main window gives the title when the page sits inside TfmMain; a page shown in any other
  // window falls back to the application name.
  if (const auto* Main = qobject_cast<const TfmMain*>(Page.window())) return Main->AppTitle();
  return QCoreApplication::applicationName();
}

TStep CutStep(const char* Box) {
  // With no box this step is returned as it is; with a box it becomes the only child of the When,
  // so the cut runs only while the box is checked.
  const auto Cut = Do([](TEnginePage&) { Check(CutPaper(Driver().Instance())); });
  if (!Box) return Cut;
  // Box is captured as a raw pointer and read each time the step runs, so it must outlive the
  // step; the string literals the pages pass do.
  return When([Box](TEnginePage& Page) { return Page.Checked(QString::fromLatin1(Box)); }, {Cut});
}

TStep FullWidthLineStep(const char* Box) {
  return When([Box](TEnginePage& Page) { return Page.Checked(QString::fromLatin1(Box)); },
              {Do([](TEnginePage&) { Check(FullWidthLineTest(Driver().Instance())); })});
}

TStep FullWidthGraphicsStep(const char* Box) {
  return When([Box](TEnginePage& Page) { return Page.Checked(QString::fromLatin1(Box)); },
              {Do([](TEnginePage&) { Check(FullWidthGraphicsTest(Driver().Instance())); })});
}

// The filter id is translated here, so callers pass the untranslated N_ text.
QString ChooseFile(TEnginePage& Page, const char* Filter) {
  return Dialogs().OpenFileName(&Page, Tr(Filter));
}

std::optional<QImage> OpenPictureFile(TEnginePage& Page, const char* Filter, QString& FileName) {
  // FileName is written even on cancel, so the caller sees an empty name together with the empty
  // result.
  FileName = ChooseFile(Page, Filter);
  if (FileName.isEmpty()) return std::nullopt;
  QString Why;
  auto Picture = ReadPicture(FileName, Why);
  // An unreadable file raises ReadPicture's reason before anything is shown, so the page's picture
  // and size field keep their previous values.
  if (!Picture) throw EUserError(Why);
  ShowLoadedPicture(Page, QStringLiteral("imgPicture"), *Picture);
  Page.SetText(QStringLiteral("edtPictureSize"), PictureSizeText(*Picture));
  return Picture;
}

std::vector<TControlSpec> LineRangeFields() {
  // Both bounds span 0..65535 with defaults 1 and 200; LineRangeSteps reads these same names as
  // integers.
  return {SpinField({.Name = "seFirstLineNumber", .Caption = N_("№ первой строки:"), .Default = 1,
                     .Min = 0, .Max = 65535}),
          SpinField({.Name = "seLastLineNumber", .Caption = N_("№ посл. строки:"), .Default = 200,
                     .Min = 0, .Max = 65535})};
}

std::vector<TControlSpec> JoinFields(std::initializer_list<std::vector<TControlSpec>> Parts) {
  std::vector<TControlSpec> All;
  // Parts are appended in the order given and duplicates are kept, so the page lays out its
  // controls in this order.
  for (const auto& Part : Parts) All.insert(All.end(), Part.begin(), Part.end());
  return All;
}

std::vector<TStep> LineRangeSteps() {
  return {Set(DRIVER_NAME("FirstLineNumber"), "seFirstLineNumber", TConv::Int),
          Set(DRIVER_NAME("LastLineNumber"), "seLastLineNumber", TConv::Int)};
}

std::vector<TControlSpec> RibbonFields() {
  // Only the receipt ribbon starts checked; the order and names match RibbonSteps one to one.
  return {CheckField({.Name = "chbReceiptRibbon", .Caption = N_("Чековая лента"), .Default = true}),
          CheckField({.Name = "chbJournalRibbon", .Caption = N_("Контрольная лента")}),
          CheckField({.Name = "chbSlipDocument", .Caption = N_("ПД")}),
          CheckField({.Name = "chbDelayedPrint", .Caption = N_("Отложенная печать")}),
          CheckField({.Name = "chbSlipCheck", .Caption = N_("Слип-чек")})};
}

std::vector<TStep> RibbonSteps() {
  return {Set(DRIVER_NAME("UseReceiptRibbon"), "chbReceiptRibbon", TConv::Bool),
          Set(DRIVER_NAME("UseJournalRibbon"), "chbJournalRibbon", TConv::Bool),
          Set(DRIVER_NAME("UseSlipDocument"), "chbSlipDocument", TConv::Bool),
          Set(DRIVER_NAME("DelayedPrint"), "chbDelayedPrint", TConv::Bool),
          Set(DRIVER_NAME("UseSlipCheck"), "chbSlipCheck", TConv::Bool)};
}

TLoadCallbacks LoadCallbacks(TEnginePage& Page, const QString& Progress) {
  TLoadCallbacks C;
  // The dialog's answer goes straight back to the load, which repeats or skips the failed call.
  // Page is captured by reference, so these callbacks must not outlive the page.
  C.Ask = [&Page](int Code, const QString& Description) {
    return Dialogs().Ask(&Page, AppTitle(Page), LoadErrorQuestion(Code, Description));
  };
  // Progress is copied because the caller's reference may not live as long as the load. For
  // example, Done 3 and Total 10 shows 3 of 10 rows, then pending events are processed so the
  // window repaints before the next row.
  C.Progress = [&Page, Progress](int Done, int Total) {
    Page.SetProgress(Progress, Done, Total);
    ProcessPendingEvents();
  };
  return C;
}

void FinishLoad(const TLoadResult& Result) {
  // An empty Error covers both a finished load and one the user ended; only a non-empty message
  // becomes an EUserError.
  if (!Result.Error.isEmpty()) throw EUserError(Result.Error);
}

}  // namespace graphics_pages
