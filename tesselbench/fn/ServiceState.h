#pragma once
// Whether a system service is installed and running: the OFD page reports the
// state of the "Kestrel" service. On Linux the service is a systemd unit; the
// query asks systemctl. Tests put a query of their own in place.

#include <QString>
#include <functional>

enum class TServiceState { NotInstalled, Running, Stopped };

using TServiceQuery = std::function<TServiceState(const QString& Name)>;
// Installs a query (null: the systemctl query again).
void SetServiceQuery(TServiceQuery Query);
TServiceState QueryService(const QString& Name);

// The state from the text of "systemctl show --property=LoadState,ActiveState".
TServiceState ServiceStateOfSystemctl(const QString& Output);
// "Служба не установлена", "Служба запущена", "Служба остановлена".
QString ServiceStateText(TServiceState State);
