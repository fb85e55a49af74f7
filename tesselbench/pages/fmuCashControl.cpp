/*
 * Runs the CashControl page. Its buttons open and close a TCP or UDP listener on the typed port,
 * clear the memo and save it to a file. The constructor connects the listener's Received signal to
 * Receive, which appends decoded text and keeps a running packet count. The open and close buttons
 * swap, so only the one that fits the listener's state is enabled.
 */
#include "tesselbench/pages/fmuCashControl.h"

#include <QPlainTextEdit>
#include <QPushButton>
#include <QSaveFile>
#include <QTextCursor>

#include "common/text/Intl.h"
#include "tesselbench/shell/Dialogs.h"
#include "tesselbench/shell/TextValues.h"

namespace {

const QString kMemo = QStringLiteral("memData");

QString Tr(const char* Id) {
  return QString::fromUtf8(_(Id));
}

// Spec lambdas get the page as TEnginePage; the cast holds because CashControlSpec is used only by
// TfmCashControl's constructor.
TfmCashControl& Page(TEnginePage& P) {
  return static_cast<TfmCashControl&>(P);
}

void SwapButtons(TEnginePage& P, bool Open) {
  P.Button(QStringLiteral("btnOpenPort"))->setEnabled(!Open);
  P.Button(QStringLiteral("btnClosePort"))->setEnabled(Open);
  // Focus goes to the button left enabled, since the one just pressed is disabled.
  P.Button(Open ? QStringLiteral("btnClosePort") : QStringLiteral("btnOpenPort"))->setFocus();
}

TPageSpec CashControlSpec() {
  TPageSpec Spec;
  Spec.ObjectName = QStringLiteral("fmCashControl");
  Spec.Caption = N_("CashControl");
  Spec.Controls = {
      ComboField("cbProtocol", N_("Протокол:"), {QStringLiteral("TCP"), QStringLiteral("UDP")})
          .LiteralItems(),
      EditField("edtPort", N_("Порт:"), QStringLiteral("4000")),
      CheckField("chbShowData", N_("Отображать данные"), true),
      CheckField("chbCP866", N_("Кодировка CP866"), true),
      CheckField("chbLoopbackOnly", N_("Только с этого компьютера (127.0.0.1)")),
      OutputField("edtPacketCount", N_("Количество пакетов:")),
      MemoField(kMemo, "").Named(N_("CashControl")),
  };
  Spec.Buttons = {
      Button("btnOpenPort", N_("Открыть порт")).WithoutProtocol().Running([](TEnginePage& P) {
        bool Ok = false;
        const uint Port = P.Text(QStringLiteral("edtPort")).trimmed().toUInt(&Ok);
        // toUInt fails on empty or non-numeric text, and a value above 65535 does not fit a
        // quint16 port. Both are refused before the listener is touched, so 70000 gives the
        // message.
        if (!Ok || Port > 65535) {
          throw EUserError(QStringLiteral("%1 \"%2\"")
                               .arg(Tr("Некорректное значение в поле"), QStringLiteral("Порт")));
        }
        // The counter is reset before the open is tried, so it also reads 0 when the open fails.
        Page(P).SetText(QStringLiteral("edtPacketCount"), QStringLiteral("0"));
        QString Error;
        // Combo index 1 is UDP; any other index selects TCP.
        const auto Protocol = P.Index(QStringLiteral("cbProtocol")) == 1
                                  ? TCashControlListener::TProtocol::Udp
                                  : TCashControlListener::TProtocol::Tcp;
        if (!Page(P).Listener().Open(Protocol, static_cast<quint16>(Port),
                                     P.Checked(QStringLiteral("chbLoopbackOnly")), Error)) {
          throw EUserError(Error);
        }
        SwapButtons(P, true);
      }),
      Button("btnClosePort", N_("Закрыть порт")).WithoutProtocol().Running([](TEnginePage& P) {
        Page(P).Listener().Close();
        SwapButtons(P, false);
      }),
      Button("btnClear", N_("Очистить")).WithoutProtocol().Running([](TEnginePage& P) {
        P.SetText(kMemo, QString());
      }),
      Button("btnSave", N_("Сохранить")).WithoutProtocol().Running([](TEnginePage& P) {
        const QString Name = Dialogs().SaveFileNameAs(
            &P, Tr("Текстовые файлы (*.txt);;Все файлы (*)"), QStringLiteral("cashcontrol.txt"));
        // An empty name ends the button without writing anything.
        if (Name.isEmpty()) return;
        QSaveFile File(Name);
        // QSaveFile replaces the target only on commit, so a failed open, write or commit leaves
        // any existing file unchanged.
        if (!File.open(QIODevice::WriteOnly | QIODevice::Text) ||
            File.write(P.Text(kMemo).toUtf8()) < 0 || !File.commit()) {
          throw EUserError(Tr("Не удалось записать файл \"%1\": %2").arg(Name, File.errorString()));
        }
      }),
  };
  Spec.OnInitialize = [](TEnginePage& P) { SwapButtons(P, false); };
  return Spec;
}

}  // namespace

TfmCashControl::TfmCashControl(QWidget* Parent)
    : TEnginePage(CashControlSpec(), Parent), FListener(new TCashControlListener(this)) {
  // With the block limit set, the memo drops its oldest lines once kMemoLines is passed.
  qobject_cast<QPlainTextEdit*>(Control(kMemo))->setMaximumBlockCount(kMemoLines);
  qobject_cast<QPlainTextEdit*>(Control(kMemo))->setReadOnly(true);
  Button(QStringLiteral("btnClosePort"))->setEnabled(false);
  connect(FListener, &TCashControlListener::Received, this, &TfmCashControl::Receive);
}

void TfmCashControl::Receive(const QByteArray& Bytes) {
  const QString Chunk = DecodeChunk(Bytes, Checked(QStringLiteral("chbCP866")));
  if (Checked(QStringLiteral("chbShowData"))) {
    auto* M = qobject_cast<QPlainTextEdit*>(Control(kMemo));
    QTextCursor End(M->document());
    End.movePosition(QTextCursor::End);
    End.insertText(Chunk);  // unchanged, no separator added
  }
  // The count is read back from its own field and the chunk's line count is added, even when
  // display is off; a field with non-numeric text counts as 0.
  const qint64 Packets =
      Text(QStringLiteral("edtPacketCount")).toLongLong() + ChunkLineCount(Chunk);
  SetText(QStringLiteral("edtPacketCount"), QString::number(Packets));
}
