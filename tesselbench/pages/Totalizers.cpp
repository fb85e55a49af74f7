/*
 * Implements the register pages' arithmetic without widgets: a 32-bit total from two 16-bit
 * halves, the model-dependent pairing of operation registers, and the lookup of cash registers
 * that hold counts.
 */
#include "tesselbench/pages/Totalizers.h"

#include <algorithm>
#include <array>

quint32 PairTotal(qint64 Low, qint64 High) {
  // Casting to quint16 keeps only the low 16 bits, so a value read as -1 counts as 0xFFFF; Low 5
  // with High 1 gives 65541.
  const auto Lo = static_cast<quint32>(static_cast<quint16>(Low));
  const auto Hi = static_cast<quint32>(static_cast<quint16>(High));
  return (Hi << 16) | Lo;
}

TPairRole PairRoleOf(int Register, bool FnModel) {
  const std::array<int, 3> Lows = FnModel ? std::array<int, 3>{185, 196, 198}
                                          : std::array<int, 3>{185, 195, 197};
  for (const int Low : Lows) {
    if (Register == Low) return TPairRole::Low;
    if (Register == Low + 1) return TPairRole::High;
  }
  return TPairRole::None;
}

bool IsCountCashRegister(int Register) {
  static constexpr std::array<int, 27> Counts = {
      4228, 4229, 4230, 4243, 4256, 4269, 4282, 4283, 4285, 4287, 4289, 4291, 4292, 4293,
      4306, 4319, 4332, 4345, 4346, 4348, 4350, 4352, 4354, 4355, 4357, 4359, 4361};
  // binary_search needs Counts in ascending order, which the table keeps; a register added out of
  // order would not be found.
  return std::binary_search(Counts.begin(), Counts.end(), Register);
}

TMoney WholeAmount(qint64 Count) {
  return TMoney::FromUnits(Count * TMoney::kScale);
}
