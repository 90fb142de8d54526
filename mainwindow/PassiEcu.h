#pragma once
// The small steps on the ECU image and the link that the main window's
// procedures (link, poll, writes, OBD start, restore) share.
#include <cstddef>
#include <cstdint>
#include <string>

#include "core/ModMain.h"
#include "ecu/ModBlck.h"
#include "ecu/ModBlckProcedure.h"

namespace mainwindow::passi {

// Block n of the image, or null when the block table is shorter.
inline BloccoEcu* blocco(size_t n) { return n < ModBlck::BlocchiEcu.size() ? &ModBlck::BlocchiEcu[n] : nullptr; }

// Value i of block n, 0 where the image has none.
inline int32_t valore(size_t n, size_t i) {
  return ModBlck::ValoreBlocco(static_cast<int>(n), static_cast<int>(i));
}

// Stores a value where the block has it; nothing past its end.
inline void imposta(BloccoEcu& b, size_t i, int32_t v) {
  if (i < b.Valori.size()) b.Valori[i] = v;
}
inline void imposta(size_t n, size_t i, int32_t v) {
  if (BloccoEcu* b = blocco(n)) imposta(*b, i, v);
}

// Reads block n into the image; true when the ECU answered.
inline bool leggi(size_t n) { return ModBlck::LeggiBloccoDaEcu(n) == 0; }

// Sends the block's values with the write command; true when the ECU took it.
inline bool scrivi(const BloccoEcu& b, int32_t comando) {
  std::string dati;
  ModBlck::CodificaBlocco(dati, b);
  return ModBlck::InviaComandoSemplice(comando, dati) == 0;
}

// While the program closes the bridge gets no more instructions: it may be
// gone already.
inline bool bridgeMuto() { return ModMain::RichiestaUscita == 1; }

}  // namespace mainwindow::passi
