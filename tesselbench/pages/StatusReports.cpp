/*
 * Describes the status reports as data. Each function returns a list of report lines that say
 * which driver property to read, how to format it and under which condition to show it. Nothing
 * here queries the device except the step ReadStatusFacts, which stores facts in the page's report
 * context. A report's button must run that step before the report, or the conditional lines see
 * whatever facts the context already held. The long and short reports share the sub-mode lines and
 * the device flags block, and both build their lists by appending blocks in the order the lines
 * are listed.
 */
#include "tesselbench/pages/StatusReports.h"

#include "common/text/Intl.h"
#include "driver/ByName.h"
#include "tesselbench/shell/Driver.h"

namespace {

// Translates a message id through _ and decodes the UTF-8 result. It is used for placeholders that
// are chosen at run time instead of being stored as ids.
QString Tr(const char* Id) {
  return QString::fromUtf8(_(Id));
}

// Built anew on every call, so each line that uses it gets its own copy of the UnlessFact
// condition on "FN".
const auto NoFN = [] { return UnlessFact(QStringLiteral("FN")); };

// "%d, %s" of a number and its description.
TReportLine NumberAndText(const char* Label, const char* Number, const char* Text) {
  return ValueOf(Label, [Number, Text](const TReportContext& C) -> QVariant {
    // A missing property reads as an invalid QVariant, so the line still appears, as "0, " with an
    // empty text. With number 4 and text "T" it reads "4, T".
    return QStringLiteral("%1, %2").arg(C.Property(Number).toInt()).arg(C.Property(Text).toString());
  });
}

// A text that may be empty, shown with its placeholder then.
TReportLine TextOr(const char* Label, const char* Property, const char* Empty) {
  return ValueOf(Label, [Property, Empty](const TReportContext& C) -> QVariant {
    const QString Text = C.Property(Property).toString();
    // An empty or missing property shows the translated placeholder instead; for example, the
    // serial number line shows "не введен".
    return Text.isEmpty() ? Tr(Empty) : Text;
  });
}

TReportLine Flags(const char* Label, const char* Property, TFormat Format) {
  // Only a shorthand: the same value line as Value, with the given format, which the flags blocks
  // use for hex-and-decimal output.
  return Value(Label, Property).As(Format);
}

}  // namespace

TStep ReadStatusFacts(std::vector<TStatusFact> Facts) {
  // The facts list is moved into the step, so nothing is read when ReadStatusFacts is called. The
  // driver is queried only when the step runs on a page.
  return Do([Facts = std::move(Facts)](TEnginePage& Page) {
    TDriver& D = Driver();
    QVariantMap& Known = Page.ReportContext().Facts;
    // A fact holds only when the parameter is present, is a Bool and is true. A present value of
    // any other type, such as an integer 1, counts as false.
    const auto Flag = [&D](int Param) {
      const std::optional<QVariant> V = D.ReadParamIfPresent(Param);
      return V && V->typeId() == QMetaType::Bool && V->toBool();
    };
    // Each listed fact overwrites its key in the context. Facts not listed keep any value an
    // earlier step left, and a fact listed twice is simply read twice.
    for (TStatusFact Fact : Facts) {
      switch (Fact) {
        case TStatusFact::FN:
          Known[QStringLiteral("FN")] = Flag(71);
          break;
        case TStatusFact::CashCore:
          Known[QStringLiteral("CashCore")] = Flag(28);
          break;
        case TStatusFact::SKNO:
          Known[QStringLiteral("SKNO")] = Flag(57);
          break;
        case TStatusFact::Model254: {
          // Unlike the flags, the model id is read as text and turned into a number. "254" holds;
          // an absent parameter, or any text that is not a number (which becomes 0), does not.
          const std::optional<QVariant> Id = D.ReadParamIfPresent(32);
          Known[QStringLiteral("Model254")] = Id && Id->toString().toInt() == 254;
          break;
        }
        case TStatusFact::LastPrintResult:
          Known[QStringLiteral("LastPrintResult")] = Flag(50);
          break;
      }
    }
  });
}

TReportLine ModeLine() {
  // Two spaces lead this line. The short status builds its own copy with one space, so a change of
  // format has to be made in both places.
  return RawLine([](const TReportContext& C) {
    return QStringLiteral("  %1, %2")
        .arg(C.Property(DRIVER_NAME("ECRMode")).toInt())
        .arg(C.Property(DRIVER_NAME("ECRModeDescription")).toString());
  });
}

std::vector<TReportLine> SubModeLines() {
  // Shared by the long and the short status, each of which appends these lines before its own
  // device-state values.
  return {NumberAndText(N_("Подрежим"), DRIVER_NAME("ECRAdvancedMode"),
                        DRIVER_NAME("ECRAdvancedModeDescription")),
          Value(N_("Статус режима"), DRIVER_NAME("ECRModeStatus"))};
}

std::vector<TReportLine> DeviceFlagLines() {
  // Only the two EKLZ lines carry a condition, so on an FN model this block keeps all its other
  // lines.
  return {
      Separator(),
      Flags(N_("Флаги"), DRIVER_NAME("ECRFlags"), TFormat::Hex4AndInt).WithSuffix("KKT"),
      Separator(),
      BoolLine(N_("Увеличенная точность количества"), DRIVER_NAME("QuantityPointPosition")),
      BoolLine(N_("Бумага на выходе из накопителя"), DRIVER_NAME("PresenterOut")),
      BoolLine(N_("Бумага на входе в накопитель"), DRIVER_NAME("PresenterIn")),
      BoolLine(N_("ЭКЛЗ почти заполнена"), DRIVER_NAME("IsEKLZOverflow")).If(NoFN()),
      BoolLine(N_("Денежный ящик открыт"), DRIVER_NAME("IsDrawerOpen")),
      BoolLine(N_("Крышка корпуса поднята"), DRIVER_NAME("LidPositionSensor")),
      BoolLine(N_("Рычаг термоголовки чека опущен"), DRIVER_NAME("ReceiptRibbonLever")),
      BoolLine(N_("Рычаг термоголовки журнала опущен"), DRIVER_NAME("JournalRibbonLever")),
      BoolLine(N_("Оптический датчик чека"), DRIVER_NAME("ReceiptRibbonOpticalSensor")),
      BoolLine(N_("Оптический датчик журнала"), DRIVER_NAME("JournalRibbonOpticalSensor")),
      BoolLine(N_("ЭКЛЗ есть"), DRIVER_NAME("EKLZIsPresent")).If(NoFN()),
      BoolLine(N_("2 знака после запятой в цене"), DRIVER_NAME("PointPosition")),
      BoolLine(N_("Нижний датчик ПД"), DRIVER_NAME("SlipDocumentIsPresent")),
      BoolLine(N_("Верхний датчик ПД"), DRIVER_NAME("SlipDocumentIsMoving")),
      BoolLine(N_("Рулон чековой ленты"), DRIVER_NAME("ReceiptRibbonIsPresent")),
      BoolLine(N_("Рулон контрольной ленты"), DRIVER_NAME("JournalRibbonIsPresent")),
  };
}

std::vector<TReportLine> LongStatusHead() {
  // The head is assembled from four pieces so that the shared sub-mode lines sit in the middle and
  // the flags block at the end. Reordering the appends reorders the report.
  std::vector<TReportLine> L = {
      Blank(),
      Separator(),
      Title(N_(" Запрос состояния:")),
      Separator(),
      Title(N_(" Режим: ")),
      ModeLine(),
      Separator(),
      Value(N_("Версия ПО"), DRIVER_NAME("ECRSoftVersion")),
      Value(N_("Сборка ПО"), DRIVER_NAME("ECRBuild")),
      Value(N_("Дата ПО"), DRIVER_NAME("ECRSoftDate")),
      Separator().If(NoFN()),
      Value(N_("Версия ПО ФП"), DRIVER_NAME("FMSoftVersion")).If(NoFN()),
      Value(N_("Сборка ПО ФП"), DRIVER_NAME("FMBuild")).If(NoFN()),
      Value(N_("Дата ПО ФП"), DRIVER_NAME("FMSoftDate")).If(NoFN()),
      Separator(),
  };
  for (const TReportLine& Line : SubModeLines()) L.push_back(Line);
  const std::vector<TReportLine> Rest = {
      Value(N_("Номер ККМ в зале"), DRIVER_NAME("LogicalNumber")),
      Value(N_("Номер документа"), DRIVER_NAME("OpenDocumentNumber")),
      Value(N_("Интерфейс подключения"), DRIVER_NAME("PortNumber")).Coded(InterfaceTypeTable()),
      Value(N_("Количество фискализаций"), DRIVER_NAME("RegistrationNumber")).If(NoFN()),
      Value(N_("Осталось фискализаций"), DRIVER_NAME("FreeRegistration")).If(NoFN()),
      Value(N_("Последняя закрытая смена"), DRIVER_NAME("SessionNumber")),
      Value(N_("Свободных записей в ФП"), DRIVER_NAME("FreeRecordInFM")).If(NoFN()),
      Value(N_("Дата"), DRIVER_NAME("Date")),
      Value(N_("Время"), DRIVER_NAME("Time")),
      TextOr(N_("Заводской номер"), DRIVER_NAME("SerialNumber"), N_("не введен")),
      TextOr(N_("ИНН"), DRIVER_NAME("INN"), N_("не задан")),
  };
  L.insert(L.end(), Rest.begin(), Rest.end());
  for (const TReportLine& Line : DeviceFlagLines()) L.push_back(Line);
  return L;
}

std::vector<TReportLine> LongStatusLines() {
  std::vector<TReportLine> L = LongStatusHead();
  // The CashCore lines need only that fact. The three lines that also need the absence of an FN
  // use CashCoreNoFN, which reads both facts from the context.
  const auto CashCore = WhenFact(QStringLiteral("CashCore"));
  const auto CashCoreNoFN = [](const TReportContext& C) {
    return C.Fact(QStringLiteral("CashCore")) && !C.Fact(QStringLiteral("FN"));
  };
  const std::vector<TReportLine> Rest = {
      Separator().If(NoFN()),
      Flags(N_("Флаги ФП"), DRIVER_NAME("FMFlags"), TFormat::Hex2AndInt).If(NoFN()),
      Separator().If(NoFN()),
      BoolLine(N_("24 часа в ФП кончились"), DRIVER_NAME("IsFM24HoursOver")).If(NoFN()),
      BoolLine(N_("Смена в ФП открыта"), DRIVER_NAME("IsFMSessionOpen")).If(NoFN()),
      BoolLine(N_("Последняя запись в ФП повреждена"), DRIVER_NAME("IsLastFMRecordCorrupted"))
          .If(NoFN()),
      ValueOf(N_("Батарея ФП заряжена более 80 %"),
              [](const TReportContext& C) -> QVariant {
                // The label asks whether the battery is charged, so the driver's low-battery flag
                // is inverted: IsBatteryLow false shows as true.
                return !C.Property(DRIVER_NAME("IsBatteryLow")).toBool();
              })
          .As(TFormat::Bool)
          .If(NoFN()),
      BoolLine(N_("Переполнение ФП"), DRIVER_NAME("FMOverflow")).If(NoFN()),
      BoolLine(N_("ФП2 есть"), DRIVER_NAME("FM2IsPresent")).If(NoFN()),
      BoolLine(N_("ФП1 есть"), DRIVER_NAME("FM1IsPresent")).If(NoFN()),
      Separator().If(CashCore),
      BoolLine(N_("Режим АСПД"), DRIVER_NAME("IsASPDMode")).If(CashCore),
      BoolLine(N_("Блокировка ККТ по неверному паролю НИ"),
               DRIVER_NAME("IsBlockedByWrongTaxPassword"))
          .If(CashCore),
      BoolLine(N_("Повреждены 3 или более записей"), DRIVER_NAME("IsCorruptedFMRecords"))
          .If(CashCoreNoFN),
      BoolLine(N_("Повреждена запись фискализации"), DRIVER_NAME("IsCorruptedFiscalizationInfo"))
          .If(CashCoreNoFN),
      Value(N_("Тип последней записи ФП"), DRIVER_NAME("LastFMRecordType"))
          .Coded(FMRecordTypeTable())
          .As(TFormat::Text)
          .If(CashCoreNoFN),
      Separator(),
      BitLines(N_("Статус СКНО:"), DRIVER_NAME("SKNOStatus"), SKNOStatusBits())
          .If(WhenFact(QStringLiteral("SKNO"))),
  };
  // Rest contains an unconditional separator, so every long status shows it even when the SKNO
  // bits are hidden.
  L.insert(L.end(), Rest.begin(), Rest.end());
  return L;
}

std::vector<TReportLine> ShortStatusLines() {
  // The three key-update lines show only when ReadStatusFacts found the model id to be 254.
  const auto Model254 = WhenFact(QStringLiteral("Model254"));
  std::vector<TReportLine> L = {
      Blank(),
      Separator(),
      Title(N_(" Краткий запрос состояния:")),
      Separator(),
      Title(N_(" Режим: ")),
      RawLine([](const TReportContext& C) {
        return QStringLiteral(" %1, %2")
            .arg(C.Property(DRIVER_NAME("ECRMode")).toInt())
            .arg(C.Property(DRIVER_NAME("ECRModeDescription")).toString());
      }),
      Separator(),
  };
  for (const TReportLine& Line : SubModeLines()) L.push_back(Line);
  const std::vector<TReportLine> Rest = {
      Value(N_("Количество операций в чеке"), DRIVER_NAME("QuantityOfOperations")),
      Value(N_("Напряжение батареи, В"), DRIVER_NAME("BatteryVoltage")).As(TFormat::Fixed2),
      Value(N_("Напряжение источника, В"), DRIVER_NAME("PowerSourceVoltage")).As(TFormat::Fixed2),
      Value(N_("Предыдущий режим ККТ"), DRIVER_NAME("PreviousECRMode")),
      Value(N_("Температура ТПГ"), DRIVER_NAME("PrinterHeadTemperature")),
      ValueOf(N_("Код ошибки при обновлении ключей"),
              [](const TReportContext& C) -> QVariant {
                // The result text depends on both the code and the key-update status, so this one
                // line reads both properties.
                const int Code = C.Property(DRIVER_NAME("UpdateKeysResultCode")).toInt();
                const int Status = C.Property(DRIVER_NAME("UpdateKeysStatus")).toInt();
                return QStringLiteral("%1, %2").arg(Code).arg(UpdateKeysResultText(Code, Status));
              })
          .If(Model254),
      ValueOf(N_("Статус обновления ключей"),
              [](const TReportContext& C) -> QVariant {
                const int Status = C.Property(DRIVER_NAME("UpdateKeysStatus")).toInt();
                return QStringLiteral("%1, %2").arg(Status).arg(UpdateKeysStatusText(Status));
              })
          .If(Model254),
      ValueOf(N_("Кол-во обновленных ключей"),
              [](const TReportContext& C) -> QVariant {
                return UpdatedKeyCount(C.Property(DRIVER_NAME("UpdateKeysStatus")).toInt());
              })
          .If(Model254),
      Value(N_("Результат последней печати"), DRIVER_NAME("LastPrintResult"))
          .If(WhenFact(QStringLiteral("LastPrintResult"))),
  };
  L.insert(L.end(), Rest.begin(), Rest.end());
  for (const TReportLine& Line : DeviceFlagLines()) L.push_back(Line);
  // The short status ends with a separator after the shared flags block; the long status instead
  // goes on to its FM, CashCore and SKNO lines.
  L.push_back(Separator());
  return L;
}

std::vector<TReportLine> DeviceMetricsLines() {
  // The same width is given to every value line of this block.
  constexpr int W = 20;
  return {
      Blank(),
      Separator(),
      Title(N_(" Параметры принтера:")),
      Separator(),
      NumberAndText(N_("Кодовая страница"), DRIVER_NAME("UCodePage"), DRIVER_NAME("UCodePageText"))
          .Wide(W),
      Value(N_("Описание устройства"), DRIVER_NAME("UDescription")).Wide(W),
      Value(N_("Версия протокола"), DRIVER_NAME("UMajorProtocolVersion")).Wide(W),
      Value(N_("Подверсия протокола"), DRIVER_NAME("UMinorProtocolVersion")).Wide(W),
      Value(N_("Тип устройства"), DRIVER_NAME("UMajorType")).Wide(W),
      Value(N_("Подтип устройства"), DRIVER_NAME("UMinorType")).Wide(W),
      Value(N_("Модель устройства"), DRIVER_NAME("UModel")).Wide(W),
  };
}
