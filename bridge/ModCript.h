#pragma once
// The line's byte substitution tables: plain (every byte as it is) or the
// bridge's own scrambling. Header-only so the simulated ECU and the launcher
// use the very same values without linking the bridge.
#include <array>
#include <cstdint>

namespace ModCript {

using Tabella = std::array<uint8_t, 256>;

// Send table of the substituted line: an affine map of the byte (odd
// multiplier, so every byte has exactly one image).
constexpr Tabella TabellaTxSostituita() {
  Tabella t{};
  for (int i = 0; i < 256; ++i) t[static_cast<size_t>(i)] = static_cast<uint8_t>((i * 167 + 89) & 0xFF);
  return t;
}

// Receive table of the substituted line: the inverse of the send table, so
// a peer that answers through the send table is read back plain.
constexpr Tabella TabellaRxSostituita() {
  Tabella tx = TabellaTxSostituita();
  Tabella rx{};
  for (int i = 0; i < 256; ++i) rx[tx[static_cast<size_t>(i)]] = static_cast<uint8_t>(i);
  return rx;
}

constexpr Tabella TabellaPiana() {
  Tabella t{};
  for (int i = 0; i < 256; ++i) t[static_cast<size_t>(i)] = static_cast<uint8_t>(i);
  return t;
}

struct Tabelle {
  Tabella Tx{};  // zeros until the first connection or scan chooses
  Tabella Rx{};

  // True: the substituted tables; false: the plain ones.
  void ImpostaTabelleProtocollo(bool sostituite) {
    Tx = sostituite ? TabellaTxSostituita() : TabellaPiana();
    Rx = sostituite ? TabellaRxSostituita() : TabellaPiana();
  }
};

}  // namespace ModCript
