/*
 * Receives raw bytes pushed over TCP or UDP and re-emits each arrival as Received, with helpers
 * that turn a chunk into text and count its lines. The constructor wires all four sockets once.
 * Open then binds the chosen protocol's main socket and, for the loopback, its IPv6 companion on
 * the same port. Close shuts everything, so Open can be called again and again. Listening and Port
 * look only at the two main sockets.
 */
#include "tesselbench/pages/CashControl.h"

#include <QNetworkDatagram>
#include <QTcpServer>
#include <QTcpSocket>
#include <QUdpSocket>

#include "common/text/CodePage.h"

int ChunkLineCount(const QString& Text) {
  if (Text.isEmpty()) return 0;
  const int Breaks = static_cast<int>(Text.count(QLatin1Char('\n')));
  // A trailing break adds no line: "a\nb" has one break and gives 2, "a\nb\n" has two breaks and
  // also gives 2.
  return Text.endsWith(QLatin1Char('\n')) ? Breaks : Breaks + 1;
}

QString DecodeChunk(const QByteArray& Bytes, bool Cp866) {
  const std::string_view View(Bytes.constData(), static_cast<std::size_t>(Bytes.size()));
  return QString::fromStdString(Cp866 ? varkon::Cp866ToUtf8(View) : varkon::Cp1251ToUtf8(View));
}

TCashControlListener::TCashControlListener(QObject* Parent)
    : QObject(Parent),
      FTcp(new QTcpServer(this)),
      FUdp(new QUdpSocket(this)),
      FTcp6(new QTcpServer(this)),
      FUdp6(new QUdpSocket(this)) {
  for (QTcpServer* Server : {FTcp, FTcp6}) {
    Server->setMaxPendingConnections(5);
    // Every pending client of the burst is taken. TCP may split one pushed text, so Received can
    // fire several times for it. A client deletes itself once it disconnects.
    connect(Server, &QTcpServer::newConnection, this, [this, Server] {
      while (QTcpSocket* Client = Server->nextPendingConnection()) {
        connect(Client, &QTcpSocket::readyRead, this,
                [this, Client] { emit Received(Client->readAll()); });
        connect(Client, &QTcpSocket::disconnected, Client, &QObject::deleteLater);
      }
    });
  }
  for (QUdpSocket* Socket : {FUdp, FUdp6}) {
    connect(Socket, &QUdpSocket::readyRead, this, [this, Socket] {
      while (Socket->hasPendingDatagrams()) emit Received(Socket->receiveDatagram().data());
    });
  }
}

TCashControlListener::~TCashControlListener() {
  Close();
}

bool TCashControlListener::Open(TProtocol Protocol, quint16 Port, bool LoopbackOnly,
                                QString& Error) {
  Close();
  // All addresses: one dual-stack socket takes IPv4 and IPv6 alike. The
  // loopback alone: 127.0.0.1 and, on the same port, ::1 where the system
  // has IPv6 (a system without it keeps the IPv4 loopback).
  const QHostAddress Address =
      LoopbackOnly ? QHostAddress(QHostAddress::LocalHost) : QHostAddress(QHostAddress::Any);
  if (Protocol == TProtocol::Tcp) {
    if (!FTcp->listen(Address, Port)) {
      Error = FTcp->errorString();
      return false;
    }
    // The IPv6 loopback's result is ignored, so a system without IPv6 still opens. It reuses the
    // port FTcp actually got, which matters when Port is 0.
    if (LoopbackOnly) FTcp6->listen(QHostAddress::LocalHostIPv6, FTcp->serverPort());
  } else {
    if (!FUdp->bind(Address, Port)) {
      Error = FUdp->errorString();
      return false;
    }
    if (LoopbackOnly) FUdp6->bind(QHostAddress::LocalHostIPv6, FUdp->localPort());
  }
  return true;
}

void TCashControlListener::Close() {
  for (QTcpServer* Server : {FTcp, FTcp6}) {
    Server->close();
    // Accepted sockets are children of their server, so aborting them cuts the connections that
    // closing the server alone leaves open.
    for (QTcpSocket* Client : Server->findChildren<QTcpSocket*>()) Client->abort();
  }
  FUdp->close();
  FUdp6->close();
}

bool TCashControlListener::Listening() const {
  return FTcp->isListening() || FUdp->state() == QAbstractSocket::BoundState;
}

quint16 TCashControlListener::Port() const {
  return FTcp->isListening() ? FTcp->serverPort() : FUdp->localPort();
}
