#pragma once
// The program's tables that turn device codes into words: FN error texts, FN
// document types, connection interfaces, fiscal-memory record types, the FN
// key update and the bits of the control unit (СКНО) status. Pages and report
// lines share them; texts are message ids, translated when looked up.

#include <QString>
#include <initializer_list>
#include <utility>
#include <vector>

// A code table: listed codes and their texts, and the text of every other code.
class TCodeTable {
 public:
  TCodeTable(std::initializer_list<std::pair<int, const char*>> Items, const char* Other);
  // The translated text of the code.
  QString Text(int Code) const;
  const std::vector<std::pair<int, const char*>>& Items() const { return FItems; }

 private:
  std::vector<std::pair<int, const char*>> FItems;
  const char* FOther;
};

// A table of bits: the label of bit 0, 1, ...
using TBitLabels = std::vector<const char*>;

const TCodeTable& FNErrorTable();
const TCodeTable& FNFindDocumentTypeTable();
const TCodeTable& FNStatusDocumentTypeTable();
const TCodeTable& InterfaceTypeTable();
const TCodeTable& FMRecordTypeTable();
const TBitLabels& SKNOStatusBits();

QString GetFNErrorDescription(int Code);
QString FNFindDocumentTypeToStr(int Code);
QString FNStatusDocumentTypeToStr(int Code);
// "0, RS-232": the number, a comma, a blank and the interface's text.
QString InterfaceTypeText(int PortNumber);

// The FN key update: the keys updated are the status shifted right by 2.
int UpdatedKeyCount(int Status);
// 0 "ОБНОВЛЕНО КЛЮЧЕЙ: n, ОШИБОК НЕТ", 254 and 255 their texts, else the FN
// error text of the code.
QString UpdateKeysResultText(int ResultCode, int Status);
// Bit 1 "Требуется срочное обновление", else bit 0 "Требуется обновление",
// else empty.
QString UpdateKeysStatusText(int Status);
