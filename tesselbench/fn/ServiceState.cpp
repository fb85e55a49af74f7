/*
 * Finds a service's state either through an installed query or by running systemctl and parsing
 * its output, and names each state for display; the installed query is shared process-wide through
 * one static.
 */
#include "tesselbench/fn/ServiceState.h"

#include <QProcess>

#include "common/text/Intl.h"

namespace {

TServiceQuery& Installed() {
  static TServiceQuery Query;
  return Query;
}

TServiceState SystemctlQuery(const QString& Name) {
  QProcess P;
  P.start(QStringLiteral("systemctl"), {QStringLiteral("show"),
                                        QStringLiteral("--property=LoadState,ActiveState"),
                                        Name + QStringLiteral(".service")});
  // A timeout, a crash or a failed start counts as not installed; the process is killed and
  // briefly awaited so it does not outlive P.
  if (!P.waitForFinished(3000) || P.exitStatus() != QProcess::NormalExit) {
    P.kill();
    P.waitForFinished(1000);
    return TServiceState::NotInstalled;
  }
  return ServiceStateOfSystemctl(QString::fromUtf8(P.readAllStandardOutput()));
}

}  // namespace

void SetServiceQuery(TServiceQuery Query) {
  Installed() = std::move(Query);
}

TServiceState QueryService(const QString& Name) {
  return Installed() ? Installed()(Name) : SystemctlQuery(Name);
}

TServiceState ServiceStateOfSystemctl(const QString& Output) {
  QString Load, Active;
  for (const QString& Line : Output.split(QLatin1Char('\n'))) {
    if (Line.startsWith(QStringLiteral("LoadState="))) Load = Line.mid(10).trimmed();
    if (Line.startsWith(QStringLiteral("ActiveState="))) Active = Line.mid(12).trimmed();
  }
  // A unit that is not loaded is not installed; a loaded one counts as running only when active,
  // so "activating" shows as stopped.
  if (Load != QStringLiteral("loaded")) return TServiceState::NotInstalled;
  return Active == QStringLiteral("active") ? TServiceState::Running : TServiceState::Stopped;
}

QString ServiceStateText(TServiceState State) {
  switch (State) {
    case TServiceState::Running:
      return QString::fromUtf8(_("Служба запущена"));
    case TServiceState::Stopped:
      return QString::fromUtf8(_("Служба остановлена"));
    default:
      return QString::fromUtf8(_("Служба не установлена"));
  }
}
