#include "tesselbench/pages/CashControl.h"

#include <QNetworkDatagram>
#include <QTcpServer>
#include <QTcpSocket>
#include <QUdpSocket>

#include "common/text/CodePage.h"

int ChunkLineCount(const QString& Text) {
  if (Text.isEmpty()) return 0;
  const int Breaks = static_cast<int>(Text.count(QLatin1Char('\n')));
  return Text.endsWith(QLatin1Char('\n')) ? Breaks : Breaks + 1;
}

QString DecodeChunk(const QByteArray& Bytes, bool Cp866) {
  const std::string_view View(Bytes.constData(), static_cast<std::size_t>(Bytes.size()));
  return QString::fromStdString(Cp866 ? varkon::Cp866ToUtf8(View) : varkon::Cp1251ToUtf8(View));
}

TCashControlListener::TCashControlListener(QObject* Parent)
    : QObject(Parent), FTcp(new QTcpServer(this)), FUdp(new QUdpSocket(this)) {
  FTcp->setMaxPendingConnections(5);
  connect(FTcp, &QTcpServer::newConnection, this, [this] {
    while (QTcpSocket* Client = FTcp->nextPendingConnection()) {
      connect(Client, &QTcpSocket::readyRead, this,
              [this, Client] { emit Received(Client->readAll()); });
      connect(Client, &QTcpSocket::disconnected, Client, &QObject::deleteLater);
    }
  });
  connect(FUdp, &QUdpSocket::readyRead, this, [this] {
    while (FUdp->hasPendingDatagrams()) emit Received(FUdp->receiveDatagram().data());
  });
}

TCashControlListener::~TCashControlListener() {
  Close();
}

bool TCashControlListener::Open(TProtocol Protocol, quint16 Port, bool LoopbackOnly,
                                QString& Error) {
  Close();
  const QHostAddress Address =
      LoopbackOnly ? QHostAddress(QHostAddress::LocalHost) : QHostAddress(QHostAddress::AnyIPv4);
  if (Protocol == TProtocol::Tcp) {
    if (FTcp->listen(Address, Port)) return true;
    Error = FTcp->errorString();
  } else {
    if (FUdp->bind(Address, Port)) return true;
    Error = FUdp->errorString();
  }
  return false;
}

void TCashControlListener::Close() {
  FTcp->close();
  for (QTcpSocket* Client : FTcp->findChildren<QTcpSocket*>()) Client->abort();
  FUdp->close();
}

bool TCashControlListener::Listening() const {
  return FTcp->isListening() || FUdp->state() == QAbstractSocket::BoundState;
}

quint16 TCashControlListener::Port() const {
  return FTcp->isListening() ? FTcp->serverPort() : FUdp->localPort();
}
