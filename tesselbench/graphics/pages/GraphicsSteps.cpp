#include "tesselbench/graphics/pages/GraphicsSteps.h"

#include <QCoreApplication>

#include "common/text/Intl.h"
#include "tesselbench/graphics/Barcodes.h"
#include "tesselbench/shell/Dialogs.h"
#include "tesselbench/shell/Driver.h"
#include "tesselbench/shell/TextValues.h"
#include "tesselbench/shell/fmuMain.h"

namespace graphics_pages {

QString Tr(const char* Id) {
  return QString::fromUtf8(_(Id));
}

QString AppTitle(const QWidget& Page) {
  if (const auto* Main = qobject_cast<const TfmMain*>(Page.window())) return Main->AppTitle();
  return QCoreApplication::applicationName();
}

TStep CutStep(const char* Box) {
  const auto Cut = Do([](TEnginePage&) { Check(CutPaper(Driver().Instance())); });
  if (!Box) return Cut;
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

QString ChooseFile(TEnginePage& Page, const char* Filter) {
  return Dialogs().OpenFileName(&Page, Tr(Filter));
}

TLoadCallbacks LoadCallbacks(TEnginePage& Page, const QString& Progress) {
  TLoadCallbacks C;
  C.Ask = [&Page](int Code, const QString& Description) {
    return Dialogs().Ask(&Page, AppTitle(Page), LoadErrorQuestion(Code, Description));
  };
  C.Progress = [&Page, Progress](int Done, int Total) {
    Page.SetProgress(Progress, Done, Total);
    ProcessPendingEvents();
  };
  return C;
}

void FinishLoad(const TLoadResult& Result) {
  if (!Result.Error.isEmpty()) throw EUserError(Result.Error);
}

}  // namespace graphics_pages
