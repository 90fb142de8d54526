/*
 * Advances two learning loops that turn the engine's fuel trims into table entries. Each finds the
 * current load/rpm cell, waits until the engine has stayed in it long enough, stores a sample for
 * the fuel in use and, where allowed, moves the result by half the gas/petrol difference. Both
 * read their settings from the memory image and write their status bits back to it. A correction
 * clears the gas sample, so the next one needs a fresh reading.
 */
#include "sim/SimLearning.h"

#include <algorithm>
#include <cmath>

namespace sim {

namespace {

// A sample of the trims: rounded, never 0 (0 means "no sample").
int8_t sampleOf(double trim) {
  // A trim of 0.3 rounds to 0 and is stored as 1, -0.3 as -1.
  long s = std::clamp(std::lround(trim), -127L, 127L);
  if (s == 0) s = trim < 0 ? -1 : 1;
  return static_cast<int8_t>(s);
}

// The tables hold signed numbers in unsigned bytes; 0xFF means -1.
int8_t cell(const uint8_t& b) { return static_cast<int8_t>(b); }

}  // namespace

int LearningModel::loadRow() const {
  const int s = img_.bit(3, 33, 0x40) ? 128 : 64;
  // 500 mbar gives 500 / 64 - 1 = row 6, or row 2 with the step of 128.
  return std::clamp(static_cast<int>(eng_.mapMbar()) / s - 1, 0, 14);
}

void LearningModel::step(double dt, bool obdLink) {
  stepObd(dt, obdLink);
  stepMap(dt);
}

void LearningModel::stepObd(double dt, bool obdLink) {
  auto& m = img_.ram;
  const bool warm = eng_.coolant() >= img_.value(9, 31);
  const int row = loadRow();
  const int col = std::clamp(static_cast<int>(eng_.rpm()) / 512 - 1, 0, 7);
  // Excluded only when both column and row lie below their limits.
  const bool idleExcluded = col < m.cb[5] && row < m.cb[11];
  if (!obdLink || !warm || !eng_.closedLoop() || idleExcluded) {
    // Cell -1 matches no real cell, so the hold time starts afresh once the conditions return.
    obd_ = Timer{};
    img_.setBit(2, 5, 0x01, false);
    return;
  }
  const int k = row * 8 + col;
  if (k != obd_.cell) obd_ = Timer{k, 0};
  obd_.held += dt;
  img_.setBit(2, 5, 0x01, true);
  if (obd_.held < std::max(1.0, static_cast<double>(m.cb[12]))) return;
  obd_.held = 0;

  const size_t c = static_cast<size_t>(k);
  const int8_t sample = sampleOf(totalTrim());
  if (eng_.onGas()) m.obd[TGas][c] = static_cast<uint8_t>(sample);
  else if (!img_.bit(2, 5, 0x08)) m.obd[TBenz][c] = static_cast<uint8_t>(sample);
  // Stops at 255 instead of wrapping to 0; it also counts when a locked petrol sample was not
  // stored.
  m.obd[TIsto][c] = static_cast<uint8_t>(std::min(255, m.obd[TIsto][c] + 1));

  if (!img_.bit(2, 2, 0x08)) return;
  const int gas = cell(m.obd[TGas][c]), petrol = cell(m.obd[TBenz][c]);
  if (gas == 0 || petrol == 0) return;
  const int diff = gas - petrol - static_cast<int8_t>(m.cb[13]);
  // Dead band: differences up to this value are left uncorrected.
  if (std::abs(diff) <= img_.value(3, 51)) return;
  const int limit = static_cast<int>(std::clamp<int64_t>(img_.value(3, 49), 0, 127));
  // Gas 12, petrol 4 and offset 0 give a difference of 8, which raises the result by 4.
  int result = cell(m.obd[TRisult][c]) + static_cast<int>(std::lround(diff / 2.0));
  m.obd[TRisult][c] = static_cast<uint8_t>(static_cast<int8_t>(std::clamp(result, -limit, limit)));
  m.obd[TGas][c] = 0;  // sampled again with the new correction
}

void LearningModel::stepMap(double dt) {
  auto& m = img_.ram;
  const double rpm = eng_.rpm();
  // The reference stays put until rpm is more than 100 away, so a slow drift restarts the time as
  // well.
  if (!eng_.running() || std::abs(rpm - rpmRef_) > 100) rpmSteady_ = 0, rpmRef_ = rpm;
  else rpmSteady_ += dt;
  const int row = loadRow();
  const int r = static_cast<int>(rpm);
  // Columns are 256 rpm wide below 2816 and 512 above; both formulas give column 8 at the seam.
  const int col = std::clamp(r >= 2816 ? r / 512 + 3 : r / 256 - 2, 0, 15);
  const int k = row * 16 + col;
  if (k != map_.cell) map_ = Timer{k, 0};
  else map_.held += dt;

  int flags = 0;
  if (eng_.coolant() >= img_.value(9, 31)) flags |= 0x01;
  if (rpmSteady_ >= 1) flags |= 0x02;
  if (map_.held >= 1) flags |= 0x04;
  if (eng_.closedLoop()) flags |= 0x08;
  // Written on every step, whether or not sampling is on.
  img_.setValue(1, 52, flags);

  const bool sampling = img_.bit(2, 5, 0x10) || img_.bit(2, 5, 0x04);
  // Closed loop is reported in the flags but is not part of this test.
  const bool stable = (flags & 0x07) == 0x07 && eng_.running();
  img_.setBit(2, 5, 0x02, sampling && stable);
  if (!sampling || !stable || map_.held < 1 + std::max(1.0, static_cast<double>(m.cb[12]))) return;
  // Keeps the settling second, so the stable flag stays set: with cb[12] = 5 the first sample
  // comes after 6 seconds and later ones every 5.
  map_.held = 1;

  const size_t c = static_cast<size_t>(k);
  const int8_t sample = sampleOf(totalTrim());
  // The petrol samples stay as they are while they are locked (2:5[0x08]).
  if (eng_.onGas()) m.ext[TGasExt][c] = static_cast<uint8_t>(sample);
  else if (!img_.bit(2, 5, 0x08)) m.ext[TBenzExt][c] = static_cast<uint8_t>(sample);
  m.ext[TIstoExt][c] = static_cast<uint8_t>(std::min(255, m.ext[TIstoExt][c] + 1));

  // The result is learnt only where it also acts: the gas time adds it while
  // 2:5[0x04], and the adaptation itself runs while 2:2[0x20] as well.
  const bool correcting = img_.bit(2, 5, 0x04) && img_.bit(2, 2, 0x20);
  // One bit per cell, lowest first: cell 50 is bit 2 of byte 6.
  const bool locked = (m.lockMask[c / 8] >> (c % 8)) & 1;
  if (!correcting || locked) return;
  const int gas = cell(m.ext[TGasExt][c]), petrol = cell(m.ext[TBenzExt][c]);
  if (gas == 0 || petrol == 0) return;
  const int diff = gas - petrol - static_cast<int8_t>(m.cb[13]);
  if (std::abs(diff) <= img_.value(3, 51)) return;
  // At least 1, so a row limit of 0 still lets the result move.
  const int stepLimit = static_cast<int>(std::clamp<int64_t>(img_.value(14, 30 + row), 1, 127));
  const int limit = static_cast<int>(std::clamp<int64_t>(img_.value(3, 49), 0, 127));
  int stepBy = std::clamp(static_cast<int>(std::lround(diff / 2.0)), -stepLimit, stepLimit);
  int result = std::clamp(cell(m.ext[TRisultExt][c]) + stepBy, -limit, limit);
  m.ext[TRisultExt][c] = static_cast<uint8_t>(static_cast<int8_t>(result));
  m.ext[TGasExt][c] = 0;
}

}  // namespace sim
