/*
 * Builds the agent page and sends its tags through the driver. Each row of the two tag tables
 * yields a checkbox "chk<tag>" and an edit "edt<tag>". Fields reads both controls back into
 * TTagField values for SendAgentTags, which sends them inside composite tag 1223 or 1224. The mode
 * combo decides, on every send, whether tags are bound to the current operation (index 0) or to
 * the document. OnControlsChanged and RestoreRunState keep the supplier's INN and name controls
 * enabled only in position mode, while SendForPosition always sends bound to the operation,
 * whatever the combo shows.
 */
#include "tesselbench/fn/fmuFNAgent.h"

#include <QPushButton>

#include "common/text/Intl.h"
#include "driver/ByName.h"
#include "tesselbench/fn/FnOperationLists.h"
#include "tesselbench/shell/Driver.h"

namespace {

// The agent-data tags in the order they are sent; "*" fields may hold
// several telephone numbers separated by commas.
struct TAgentTag {
  // The tag number also names the row's controls: 1075 gives "chk1075" and "edt1075".
  int Tag;
  const char* Label;
  // Passed on as the last member of each TTagField.
  bool Multi;
};
// The row order here is both the sending order and the layout order of the controls.
constexpr TAgentTag kAgentTags[] = {
    {1075, N_("Тел. оператора перевода*:"), true},
    {1044, N_("Опер. плат. агента:"), false},
    {1073, N_("Тел. плат. агента*:"), true},
    {1074, N_("Тел. опер. по приему плат.*:"), true},
    {1026, N_("Наим. операт. перевода:"), false},
    {1005, N_("Адр. операт. перевода:"), false},
    {1016, N_("ИНН операт. перевода:"), false},
};
// SupplierFields drops the last entry in document mode, so 1225 has to stay last.
constexpr TAgentTag kSupplierTags[] = {
    {1171, N_("Тел. поставщика*:"), true},
    {1225, N_("Наим. поставщика:"), false},
};

QString Box(int Tag) {
  return QStringLiteral("chk%1").arg(Tag);
}
QString Field(int Tag) {
  return QStringLiteral("edt%1").arg(Tag);
}

// Index 0 is the first combo item, position mode; any other index means document mode.
bool PositionMode(TEnginePage& P) {
  return P.Index(QStringLiteral("cbMode")) == 0;
}

// Gives one entry per table row, in table order, with its checkbox state and raw edit text;
// unchecked rows are included too.
std::vector<TTagField> Fields(TEnginePage& P, std::span<const TAgentTag> Tags) {
  std::vector<TTagField> Out;
  for (const TAgentTag& T : Tags)
    Out.push_back({T.Tag, P.Checked(Box(T.Tag)), P.Text(Field(T.Tag)), T.Multi});
  return Out;
}

// The supplier's name goes only with the position.
std::vector<TTagField> SupplierFields(TEnginePage& P) {
  std::vector<TTagField> Out = Fields(P, kSupplierTags);
  // Removes the trailing 1225 entry, so in document mode only 1171 is sent.
  if (!PositionMode(P)) Out.pop_back();
  return Out;
}

void SendSign(TEnginePage& P, bool Position) {
  // The same mask value goes as tag 1222 bound to the operation in position mode, or as tag 1057
  // to the document otherwise.
  Driver()->SetTagNumber(Position ? 1222 : 1057);
  Driver()->SetTagType(0);
  Driver()->SetTagValueInt(P.MaskValue(QStringLiteral("bmAgentSign")));
  Check(Position ? Driver()->FNSendTagOperation() : Driver()->FNSendTag());
}

void AddTagControls(std::vector<TControlSpec>& Controls, std::span<const TAgentTag> Tags,
                    const char* Group, bool NewColumn = false) {
  // Only the first tag's checkbox opens the group and, when asked, a new column; the others follow
  // it.
  bool First = true;
  for (const TAgentTag& T : Tags) {
    TControlSpec B = CheckField({.Name = Box(T.Tag), .Caption = T.Label});
    if (First) B.InGroup(Group);
    if (First && NewColumn) B.InNewColumn();
    First = false;
    Controls.push_back(B);
    // The edit sits to the right of its checkbox and takes the tag's label as its name.
    Controls.push_back(EditField({.Name = Field(T.Tag)}).AtRight().Named(T.Label));
  }
}

}  // namespace

void TfmFNAgent::SendForPosition() {
  // A zero mask sends no sign at all.
  if (MaskValue(QStringLiteral("bmAgentSign")) != 0) SendSign(*this, true);
  SendAgentTags(Driver(), 1223, Fields(*this, kAgentTags), true);
  // The INN is trimmed, and an empty one is skipped.
  const QString Inn = Text(QStringLiteral("edtSupplierINN")).trimmed();
  if (!Inn.isEmpty()) Driver().SendTagStrOperation(1226, Inn);
  // Uses the full supplier table, so 1225 is included here whatever the combo shows.
  SendAgentTags(Driver(), 1224, Fields(*this, kSupplierTags), true);
}

void TfmFNAgent::RestoreRunState() {
  // The base state is restored first, so this enabling is applied on top of it.
  TEnginePage::RestoreRunState();
  Button(QStringLiteral("btnSendSupplierINN"))->setEnabled(PositionMode(*this));
}

TPageSpec FNAgentSpec() {
  TPageSpec Spec;
  Spec.ObjectName = QStringLiteral("fmFNAgent");
  Spec.Caption = N_("Агент");
  // The two modes are a pair of radio buttons by nature; the engine has no
  // radio-group kind, so a combo box with the two choices stands for them.
  Spec.Controls = {
      ComboField({.Name = "cbMode", .Caption = N_("Режим:"),
                  .Items = {N_("Передавать теги в составе позиции"),
                            N_("Передавать теги в составе документа")}}),
      BitMaskField("bmAgentSign", N_("Признак агента"),
                   {N_("Банк. пл. агент"), N_("Банк. пл. субагент"), N_("Пл. агент"),
                    N_("Пл. субагент"), N_("Поверенный"), N_("Комиссионер"), N_("Агент")})};
  // The agent data starts a new column; the phones note follows it, then the supplier group.
  AddTagControls(Spec.Controls, kAgentTags, N_("Данные агента"), true);
  Spec.Controls.push_back(
      NoteField({.Name = "lblPhones", .Text = N_("* Можно указать несколько телефонных номеров, "
                                                 "разделив их запятой")}));
  AddTagControls(Spec.Controls, kSupplierTags, N_("Данные поставщика"));
  Spec.Controls.push_back(EditField({.Name = "edtSupplierINN", .Caption = N_("ИНН поставщика:")}));
  Spec.Buttons = {
      Button("btnSendAgentSign", N_("Передать признак агента")).Running([](TEnginePage& P) {
        SendSign(P, PositionMode(P));
      }),
      Button("btnSendAgentData", N_("Передать данные агента")).Running([](TEnginePage& P) {
        SendAgentTags(Driver(), 1223, Fields(P, kAgentTags), PositionMode(P));
      }),
      Button("btnSendSupplierINN", N_("Передать ИНН поставщика")).Running([](TEnginePage& P) {
        // In document mode the press does nothing; unlike SendForPosition, an empty trimmed INN is
        // still sent here.
        if (!PositionMode(P)) return;
        Driver().SendTagStrOperation(1226, P.Text(QStringLiteral("edtSupplierINN")).trimmed());
      }),
      Button("btnSendSupplierData", N_("Передать данные поставщика")).Running([](TEnginePage& P) {
        SendAgentTags(Driver(), 1224, SupplierFields(P), PositionMode(P));
      })};
  Spec.ButtonsBelow = true;
  Spec.ButtonColumns = 2;
  // The supplier's INN and name belong to a position only.
  Spec.OnControlsChanged = [](TEnginePage& P) {
    const bool Position = PositionMode(P);
    P.SetControlEnabled(QStringLiteral("edtSupplierINN"), Position);
    if (auto* B = P.Button(QStringLiteral("btnSendSupplierINN"))) B->setEnabled(Position);
    P.SetControlEnabled(Box(1225), Position);
    P.SetControlEnabled(Field(1225), Position);
  };
  return Spec;
}
