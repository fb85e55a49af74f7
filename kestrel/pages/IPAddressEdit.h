#pragma once
// An IPv4 address field: four numbers 0 to 255 separated by dots.

#include <QLineEdit>
#include <array>
#include <optional>

class TIPAddressEdit : public QLineEdit {
  Q_OBJECT

 public:
  explicit TIPAddressEdit(QWidget* Parent = nullptr);

  // "%d.%d.%d.%d"
  void SetOctets(const std::array<qint64, 4>& Octets);
  // The four numbers, or nothing when the text is not a whole address.
  std::optional<std::array<int, 4>> Octets() const;
  // The four numbers; the error "Неверный IP адрес: <text>" when the text is
  // not a whole address.
  std::array<int, 4> CheckedOctets() const;
  // The address as "%d.%d.%d.%d" of its numbers.
  QString AddressText() const;
};

// The address of a dotted text, or nothing.
std::optional<std::array<int, 4>> ParseIPv4(const QString& Text);
