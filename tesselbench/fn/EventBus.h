#pragma once
// A small event bus: named channels with text payloads. A subscriber names
// the object whose thread receives its events (the UI thread for a page);
// publishing is allowed from any thread and never blocks on the receiver.
// Events to a receiver that has been destroyed are dropped, and so are its
// subscriptions.

#include <QObject>
#include <QString>
#include <functional>
#include <mutex>
#include <vector>

class TEventBus {
 public:
  using THandler = std::function<void(const QString& Payload)>;

  static TEventBus& Instance();

  // Delivers the channel's events to Handler on Receiver's thread; returns an
  // id for Unsubscribe.
  int Subscribe(const QString& Channel, QObject* Receiver, THandler Handler);
  void Unsubscribe(int Id);
  // Queues the payload to every subscriber of the channel.
  void Publish(const QString& Channel, const QString& Payload);

 private:
  struct TSubscription {
    int Id;
    QString Channel;
    QObject* Receiver;
    THandler Handler;
  };
  void Forget(QObject* Receiver);

  std::mutex FMutex;
  std::vector<TSubscription> FSubscriptions;
  int FNextId = 1;
};

// The channel of the FN document reader: the number of each document read.
inline const QString kReadEventChannel = QStringLiteral("ReadEvent");
