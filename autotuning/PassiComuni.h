#pragma once
// Small pieces the measuring and calibration steps share: the line break of
// the page's texts, the run-log rows, and the failure test of an exchange.
#include <cstdint>
#include <functional>
#include <string>

#include "autotuning/CalcoliTaratura.h"
#include "autotuning/ModTaratura.h"
#include "autotuning/RisultatoTaratura.h"
#include "core/ModPipe.h"
#include "ecu/ModBlck.h"

namespace ModTaratura {

inline const std::string kAcapo = "\r\n";

inline BloccoEcu& Blocco(size_t n) { return ModBlck::BlocchiEcu.at(n); }
// A value of the image set when the block holds it.
inline void Imposta(size_t blocco, size_t indice, int32_t v) {
  BloccoEcu& b = Blocco(blocco);
  if (indice < b.Valori.size()) b.Valori[indice] = v;
}
// The result is a line (configuration byte 15 bit 0x04).
inline bool ModoRetta() { return (ModBlck::ByteConfigurazione[15] & 0x04) != 0; }

// The steps' run-log lines also go here while it is set: the step tests
// read them without a run log open.
inline std::function<void(const std::string&)> CopiaLogPassi;
inline void LogPasso(const std::string& riga) {
  ScriviLog(riga);
  if (CopiaLogPassi) CopiaLogPassi(riga);
}

// A run-log row: clock in ms, sample count, sample, the two references, the
// gas sum or mean, engine speed and the offset under calibration.
inline void ScriviRiga(int32_t campioni, int32_t campione, int32_t tGas, int32_t giri) {
  LogPasso(RigaLog({Pari(Seam().Adesso() / 1000.0), campioni, campione, TBenzMin, TBenzMax, tGas, giri,
                     Valore(2, 6)}));
}
// The row of a sample just taken, at the poll's engine speed.
inline void ScriviRigaCampione(int32_t campioni, int32_t campione) {
  ScriviRiga(campioni, campione, TGasCil, Giri());
}

// An exchange of the calibration counts as failed on any error of the link,
// link down included: the steps end with a communication failure at once.
inline bool Fallito(int esito) { return esito != 0 || ModPipe::StatoRisposta != 1; }

}  // namespace ModTaratura
