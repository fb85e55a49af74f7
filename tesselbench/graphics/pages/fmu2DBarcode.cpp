/*
 * Builds the "2D штрихкод" page: a symbology combo with five numeric parameters whose labels
 * follow the chosen symbology, plus alignment, delayed print and cut options. One group prints
 * straight from a text. The other prints a data file in three steps: OpenBarcodeFile fills the
 * page's Data, "Загрузить данные" uploads it and fills the start block and length, and the second
 * print button prints what was loaded using that length. Params reads the shared settings afresh
 * each time a print button runs.
 */
#include "tesselbench/graphics/pages/fmu2DBarcode.h"

#include "common/text/Intl.h"
#include "tesselbench/graphics/Barcodes.h"
#include "tesselbench/graphics/pages/GraphicsSteps.h"
#include "tesselbench/shell/Driver.h"
#include "tesselbench/shell/TextValues.h"

using namespace graphics_pages;

namespace {

// Index order must match T2DParams::Parameters, T2DSymbology::Labels and the Defaults array in
// TwoDBarcodeSpec.
const char* const kParameters[5] = {"edtParameter1", "edtParameter2", "edtParameter3",
                                    "edtParameter4", "edtParameter5"};

T2DParams Params(const TEnginePage& Page) {
  T2DParams P;
  // TypeIndex is the combo's position, not the code stored in Codes.
  P.TypeIndex = Page.Index(QStringLiteral("cbBarcodeType"));
  P.StartBlock = Page.IntValue(QStringLiteral("edtStartBlock"));
  for (int I = 0; I < 5; ++I) P.Parameters[I] = Page.IntValue(QString::fromLatin1(kParameters[I]));
  P.Alignment = Page.Index(QStringLiteral("cbAlignment"));
  P.DelayedPrint = Page.Checked(QStringLiteral("chbDelayedPrint"));
  return P;
}

// The parameters' labels follow the symbology chosen.
void Relabel(TEnginePage& Page) {
  // The symbology is looked up by the current combo position, so the label order must follow
  // TwoDSymbologies.
  const T2DSymbology& S = TwoDSymbology(Page.Index(QStringLiteral("cbBarcodeType")));
  for (int I = 0; I < 5; ++I)
    Page.SetLabelCaption(QString::fromLatin1(kParameters[I]), Tr(S.Labels[I]));
}

Tfm2DBarcode& Self(TEnginePage& Page) {
  // The cast is valid only because UploadData is reachable only from buttons of a page built on
  // this spec, which is always a Tfm2DBarcode.
  return static_cast<Tfm2DBarcode&>(Page);
}

void UploadData(TEnginePage& Page) {
  // Before any file is opened, an empty array is uploaded.
  const QByteArray Data = Self(Page).Data.value_or(QByteArray());
  QString Why;
  // Check covers the call's result; Why carries a separate reason, raised only after the call
  // itself succeeded.
  Check(UploadBarcodeBlocks(Driver().Instance(), Data, Why));
  if (!Why.isEmpty()) throw EUserError(Why);
  // After a successful upload the start block resets to 0 and the length becomes the byte count,
  // e.g. a 1500-byte file gives "1500", which the second print button passes on.
  Page.SetText(QStringLiteral("edtStartBlock"), QStringLiteral("0"));
  Page.SetText(QStringLiteral("edtDataLength"), QString::number(Data.size()));
}

TPageSpec TwoDBarcodeSpec() {
  TPageSpec Spec;
  Spec.ObjectName = QStringLiteral("fm2DBarcode");
  Spec.Caption = N_("2D штрихкод");
  std::vector<QString> Items;
  std::vector<int> Codes;
  // Items and Codes are filled in the same order, so combo position i maps to Codes[i].
  for (const T2DSymbology& S : TwoDSymbologies()) {
    Items.push_back(QString::fromUtf8(S.Item));
    Codes.push_back(S.Code);
  }
  // The combo starts on the first symbology, so its labels seed the spin captions; Relabel
  // replaces them after any change. This needs a non-empty table.
  const T2DSymbology& First = TwoDSymbologies().front();
  const int Defaults[5] = {0, 0, 6, 0, 2};
  Spec.Controls = {ComboField({.Name = "cbBarcodeType", .Caption = N_("Тип штрихкода:"),
                               .Items = Items, .Codes = Codes})};
  for (int I = 0; I < 5; ++I)
    Spec.Controls.push_back(SpinField({.Name = QString::fromLatin1(kParameters[I]),
                                       .Caption = First.Labels[I], .Default = Defaults[I],
                                       .Min = 0, .Max = 255}));
  const std::vector<TControlSpec> Rest = {
      ComboField({.Name = "cbAlignment", .Caption = N_("Выравнивание:"),
                  .Items = {N_("по центру"), N_("влево"), N_("вправо")}}),
      CheckField({.Name = "chbDelayedPrint", .Caption = N_("Отложенная печать")}),
      CheckField({.Name = "chbCutPaper", .Caption = N_("Выполнять отрезку")}),
      EditField({.Name = "edtBarcode", .Caption = N_("Текст:")})
          .InNewColumn()
          .InGroup(N_("Печать штрихкода из строки")),
      OutputField("edtFileStatus", N_("Файл:")).InGroup(N_("Печать штрихкода из файла")),
      SpinField({.Name = "edtStartBlock", .Caption = N_("Начальный блок:"), .Min = 0, .Max = 255}),
      SpinField({.Name = "edtDataLength", .Caption = N_("Длина данных:"), .Min = 0, .Max = 65535}),
  };
  Spec.Controls.insert(Spec.Controls.end(), Rest.begin(), Rest.end());
  Spec.Buttons = {
      // The result is checked: no cut after a failed print.
      Button("btnLoadAndPrint", N_("Распечатать ШК"))
          .Does({Do([](TEnginePage& P) {
            Check(PrintBarcodeFromString(Driver().Instance(), P.Text(QStringLiteral("edtBarcode")),
                                         Params(P), P.Checked(QStringLiteral("chbCutPaper"))));
          })})
          .Beside(QStringLiteral("edtBarcode")),
      Button("btnOpenFile", N_("Открыть файл"))
          .WithoutProtocol()
          .Running(OpenBarcodeFile)
          .Beside(QStringLiteral("edtFileStatus")),
      Button("btnLoadData", N_("Загрузить данные"))
          .Does({Do(UploadData)})
          .Beside(QStringLiteral("edtStartBlock")),
      Button("btnPrint2DBarcode", N_("Распечатать ШК"))
          .Does({Do([](TEnginePage& P) {
            Check(PrintLoadedBarcode(Driver().Instance(),
                                     P.IntValue(QStringLiteral("edtDataLength")), Params(P),
                                     P.Checked(QStringLiteral("chbCutPaper"))));
          })})
          .Beside(QStringLiteral("edtDataLength")),
  };
  // Called when the page's controls change, so the labels follow the newly chosen symbology.
  Spec.OnControlsChanged = Relabel;
  return Spec;
}

}  // namespace

Tfm2DBarcode::Tfm2DBarcode(QWidget* Parent) : TBarcodeFilePage(TwoDBarcodeSpec(), Parent) {}
