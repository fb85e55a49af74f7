/*
 * Keeps one process-wide list of subscriptions guarded by FMutex. Subscribe appends to it,
 * Unsubscribe and Forget erase from it, and Publish walks it under the lock, queuing each matching
 * handler to its receiver's thread. A receiver's destroyed signal calls Forget.
 */
#include "tesselbench/fn/EventBus.h"

#include <QMetaObject>
#include <QPointer>
#include <algorithm>

TEventBus& TEventBus::Instance() {
  static TEventBus Bus;
  return Bus;
}

int TEventBus::Subscribe(const QString& Channel, QObject* Receiver, THandler Handler) {
  int Id = 0;
  {
    std::lock_guard Lock(FMutex);
    Id = FNextId++;
    FSubscriptions.push_back({Id, Channel, Receiver, std::move(Handler)});
  }
  // Each Subscribe adds one more such connection for the same receiver, and Forget erases by
  // pointer, so every subscription of that receiver goes whatever its id.
  QObject::connect(Receiver, &QObject::destroyed, [this, Receiver] { Forget(Receiver); });
  return Id;
}

void TEventBus::Unsubscribe(int Id) {
  std::lock_guard Lock(FMutex);
  std::erase_if(FSubscriptions, [Id](const TSubscription& S) { return S.Id == Id; });
}

void TEventBus::Forget(QObject* Receiver) {
  std::lock_guard Lock(FMutex);
  std::erase_if(FSubscriptions,
                [Receiver](const TSubscription& S) { return S.Receiver == Receiver; });
}

void TEventBus::Publish(const QString& Channel, const QString& Payload) {
  std::lock_guard Lock(FMutex);
  for (const TSubscription& S : FSubscriptions) {
    if (S.Channel != Channel) continue;
    // Queued to the receiver: Qt drops the call if the receiver is gone by then.
    QMetaObject::invokeMethod(
        S.Receiver, [H = S.Handler, Payload] { H(Payload); }, Qt::QueuedConnection);
  }
}
