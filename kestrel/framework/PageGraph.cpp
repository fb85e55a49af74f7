/*
 * Holds the wizard's navigation as static tables: PageOrder pairs page classes with caption
 * message ids, and PageGraph lists arrows as page, condition and next page. The lookups search
 * these tables linearly. GoNext and ApplyWorkType both resolve through PageGraphTarget, which
 * throws for an absent arrow instead of returning empty. WorkTypeItems builds the list whose
 * indexes ApplyWorkType interprets.
 */
#include "kestrel/framework/PageGraph.h"

#include <QStringList>

#include "common/text/Intl.h"
#include "kestrel/framework/Controller.h"
#include "kestrel/framework/KestrelError.h"

const std::vector<TPageInfo>& PageOrder() {
  // A function-local static built on the first call. The entry order is the registration order,
  // and several classes share one caption.
  static const std::vector<TPageInfo> Order = {
      {"TfmConnectDevice", N_("Подключите устройство")},
      {"TfmSearchDevice", N_("Поиск устройств")},
      {"TfmSelectWorkType", N_("Выберите тип работы")},
      {"TfmSelectClientType", N_("Выберите тип работы")},
      {"TfmEnterSerial", N_("Введите заводской номер")},
      {"TfmOFDParams", N_("Настройки ОФД")},
      {"TfmUserParams", N_("Настройки места установки ККТ")},
      {"TfmWorkMode", N_("Тип налогообложения и режим работы ККТ")},
      {"TfmINN", N_("Введите ИНН и РНМ ККТ")},
      {"TfmFiscalizationBefore", N_("Регистрация ККТ")},
      {"TfmFiscalizationInfo", N_("Печать чека о фискализации")},
      {"TfmSelectNetType", N_("Выберите тип подключения к ОФД")},
      {"TfmEthernetParams", N_("Параметры Ethernet")},
      {"TfmRNDISParams", N_("Настройки подключения RNDIS")},
      {"TfmWiFiParams", N_("Настройки подключения WiFi")},
      {"TfmCheckRNDIS", N_("Проверка связи по RNDIS")},
      {"TfmOFDExchangeState", N_("Проверка отправки данных в ОФД")},
      {"TfmFinalMessage", N_("Завершение")},
      {"TfmSelectPortType", N_("Выберите тип подключения к ККТ")},
      {"TfmTCPParams", N_("Параметры подключения по TCP")},
      {"TfmCheckEthernet", N_("Проверка связи по Ethernet")},
      {"TfmBeforeCloseFN", N_("Закрытие архива ФН")},
      {"TfmFFD", N_("Версия ФФД")},
      {"TfmCloseFN", N_("Закрытие архива ФН")},
      {"TfmKKTParamsX5", N_("Сохранить параметры ФР (X5)")},
      {"TfmOpenRegParamsX5", N_("Открыть файл с парметрами (X5)")},
      {"TFmCheckStatusBeforeCloseFN", N_("Проверка состояния")},
      {"TfmRegParamsX5", N_("Параметры регистрации (X5)")},
      {"TfmCalculationStateReport", N_("Отчет о текущем состоянии расчетов")},
      {"TFmCheckStatusBeforeRegistration", N_("Проверка состояния")},
      {"TFmCheckStatusBeforeReRegistration", N_("Проверка состояния")},
  };
  return Order;
}

QString PageCaption(const QString& ClassName) {
  for (const TPageInfo& Info : PageOrder())
    if (ClassName == QLatin1String(Info.ClassName)) return Text(_(Info.Caption));
  return {};
}

const std::vector<TPageEdge>& PageGraph() {
  // Conditions are matched as whole strings: "1,2 X5Mode" is one condition name, not a list.
  // Callers must pass the exact spelling. The first matching page and condition pair wins, so a
  // duplicate pair would hide the later arrow.
  static const std::vector<TPageEdge> Graph = {
      {"TfmConnectDevice", "", "TfmSelectPortType"},
      {"TfmSelectPortType", "COM-порт", "TfmSearchDevice"},
      {"TfmSelectPortType", "TCP (Ethernet, WiFi, RNDIS)", "TfmTCPParams"},
      {"TfmSearchDevice", "", "TfmSelectWorkType"},
      {"TfmTCPParams", "", "TfmSelectWorkType"},
      {"TfmSelectWorkType", "0", "TFmCheckStatusBeforeRegistration"},
      {"TfmSelectWorkType", "1,2 X5Mode", "TfmKKTParamsX5"},
      {"TfmSelectWorkType", "1,2 !X5Mode", "TFmCheckStatusBeforeReRegistration"},
      {"TfmSelectWorkType", "3", "TfmCalculationStateReport"},
      {"TfmSelectWorkType", "4", "TFmCheckStatusBeforeCloseFN"},
      {"TfmSelectWorkType", "5", "TfmOFDParams"},
      {"TFmCheckStatusBeforeRegistration", "", "TfmEnterSerial"},
      {"TfmEnterSerial", "X5Mode", "TfmKKTParamsX5"},
      {"TfmEnterSerial", "!X5Mode", "TfmSelectClientType"},
      {"TFmCheckStatusBeforeReRegistration", "", "TfmSelectClientType"},
      {"TfmSelectClientType", "", "TfmFFD"},
      {"TfmFFD", "", "TfmOFDParams"},
      {"TfmOFDParams", "IsOFDSettingMode", "TfmSelectNetType"},
      {"TfmOFDParams", "!IsOFDSettingMode", "TfmUserParams"},
      {"TfmUserParams", "", "TfmINN"},
      {"TfmINN", "", "TfmWorkMode"},
      {"TfmWorkMode", "", "TfmFiscalizationBefore"},
      {"TfmKKTParamsX5", "saved", "TfmOpenRegParamsX5"},
      {"TfmOpenRegParamsX5", "read", "TfmRegParamsX5"},
      {"TfmRegParamsX5", "", "TfmFiscalizationBefore"},
      {"TfmFiscalizationBefore", "registered", "TfmFiscalizationInfo"},
      {"TfmFiscalizationInfo", "", "TfmFinalMessage"},
      {"TfmCalculationStateReport", "", "TfmSelectWorkType"},
      {"TFmCheckStatusBeforeCloseFN", "", "TfmBeforeCloseFN"},
      {"TfmBeforeCloseFN", "", "TfmCloseFN"},
      {"TfmCloseFN", "", "TfmSelectWorkType"},
      {"TfmSelectNetType", "Ethernet", "TfmEthernetParams"},
      {"TfmSelectNetType", "WiFi", "TfmWiFiParams"},
      {"TfmSelectNetType", "RNDIS", "TfmRNDISParams"},
      {"TfmEthernetParams", "", "TfmCheckEthernet"},
      {"TfmRNDISParams", "", "TfmCheckRNDIS"},
      {"TfmWiFiParams", "", ""},
      {"TfmCheckEthernet", "", "TfmOFDExchangeState"},
      {"TfmCheckRNDIS", "", "TfmOFDExchangeState"},
      {"TfmOFDExchangeState", "", "TfmFinalMessage"},
      {"TfmFinalMessage", "", "TfmConnectDevice"},
  };
  return Graph;
}

// Page and condition must both match exactly. The default "" matches only unconditional arrows.
// For example, PageGraphTarget("TfmSelectNetType") throws, because every arrow from that page is
// conditional.
QString PageGraphTarget(const char* Page, const char* Condition) {
  for (const TPageEdge& E : PageGraph())
    if (qstrcmp(E.Page, Page) == 0 && qstrcmp(E.Condition, Condition) == 0)
      return QString::fromLatin1(E.Next);
  // The condition is decoded as UTF-8, because conditions such as "COM-порт" contain Cyrillic.
  throw EKestrelError(Text(_("Нет перехода со страницы %1 (%2)"))
                          .arg(QString::fromLatin1(Page), QString::fromUtf8(Condition)));
}

void GoNext(const char* Page, const char* Condition) {
  // The lookup throws before anything is assigned, so a missing arrow leaves NextPageClass as it
  // was.
  Controller().NextPageClass = PageGraphTarget(Page, Condition);
}

bool IsKnownPageClass(const QString& ClassName) {
  for (const TPageInfo& Info : PageOrder())
    if (ClassName == QLatin1String(Info.ClassName)) return true;
  return false;
}

QStringList WorkTypeItems(bool OFDEnabled) {
  QStringList Items = {
      Text(_("Регистрация новой ККТ")), Text(_("Перерегистрация ККТ без замены ФН")),
      Text(_("Перерегистрация ККТ с заменой ФН")), Text(_("Отчет о текущем состоянии расчетов")),
      Text(_("Закрытие архива ФН"))};
  // Index 5 exists only when OFDEnabled is true, matching case 5 of ApplyWorkType.
  if (OFDEnabled) Items << Text(_("Настройка связи с ОФД"));
  return Items;
}

bool ApplyWorkType(TController& C, int Index) {
  // Reset before the switch, so every choice, including a refused index, leaves OFD-setting mode
  // off unless case 5 sets it again.
  C.IsOFDSettingMode = false;
  // The job run is begun before the arrow is looked up.
  if (Index >= 0 && Index <= 5) C.BeginJobRun();
  const auto Go = [&C](const char* Condition) {
    C.NextPageClass = PageGraphTarget("TfmSelectWorkType", Condition);
  };
  switch (Index) {
    case 0:
      C.RegParams.FirstTime = true;
      Go("0");
      return true;
    case 1:
    case 2:
      C.RegParams.FirstTime = false;
      // Item 1 is re-registration without FN replacement and item 2 with replacement, so NewFN is
      // true only for 2.
      C.RegParams.NewFN = Index == 2;
      // For example, choice 2 with X5Mode set goes to TfmKKTParamsX5; without X5Mode it goes to
      // TFmCheckStatusBeforeReRegistration.
      Go(C.X5Mode ? "1,2 X5Mode" : "1,2 !X5Mode");
      return true;
    case 3:
      Go("3");
      return true;
    case 4:
      Go("4");
      return true;
    case 5:
      C.IsOFDSettingMode = true;
      Go("5");
      return true;
    // A negative index or one above 5 touches neither RegParams nor NextPageClass.
    default:
      return false;
  }
}
