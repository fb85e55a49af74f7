#pragma once
// The text listener of "CashControl": text that a cash register pushes over
// the network, by TCP (any number of clients) or UDP, on all local addresses
// (IPv4 and IPv6) or on the loopback addresses alone. Each received chunk is decoded from
// CP866 (or, with that option off, from Windows-1251) and handed on with the
// number of text lines it holds.

#include <QHostAddress>
#include <QObject>
#include <QString>

class QTcpServer;
class QUdpSocket;

// The number of text lines of a chunk: its line breaks, and one more for
// text after the last break ("a\nb\nc" and "a\nb\nc\n" hold 3).
int ChunkLineCount(const QString& Text);
// A received chunk as text.
QString DecodeChunk(const QByteArray& Bytes, bool Cp866);

class TCashControlListener : public QObject {
  Q_OBJECT
 public:
  enum class TProtocol { Tcp, Udp };

  explicit TCashControlListener(QObject* Parent = nullptr);
  ~TCashControlListener() override;

  // Closes whatever listens, then listens with the protocol on the port;
  // false and the socket's error text when it cannot.
  bool Open(TProtocol Protocol, quint16 Port, bool LoopbackOnly, QString& Error);
  void Close();
  bool Listening() const;
  // The port actually bound (the one asked for, or the system's choice for 0).
  quint16 Port() const;

 signals:
  void Received(const QByteArray& Bytes);

 private:
  QTcpServer* FTcp;
  QUdpSocket* FUdp;
  // The IPv6 loopback beside the IPv4 one, when listening on the loopback alone.
  QTcpServer* FTcp6;
  QUdpSocket* FUdp6;
};
