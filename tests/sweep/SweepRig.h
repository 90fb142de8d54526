#pragma once
// The sweep's rig: the app tests' real main window on the real Linkhop and
// ecusim (which logs every request it gets), made afresh for each run, and
// what a run asks of it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Sweep.h"
#include "SweepEcu.h"
#include "app/FinestraSulBridge.h"

namespace sweep {

class RigFinestra : public apptest::FinestraSulBridge {
 protected:
  void SetUp() override {}
  void TearDown() override { chiudi(); }

  // A fresh rig (the one before, if any, closed): ecusim on the template
  // with its request log, the window with the pages of `pagine`, not
  // connected.
  void apri(const std::vector<kvrtest::RegistraPagine>& pagine, bool conFile);
  void chiudi();
  // The ECU's configuration now, dumped into `nome`.
  Sezioni ecuOra(const std::string& nome) { return ConfigurazioneEcu(*this, cartella(), nome); }
  // The fault cleared (the cable plugged in again after a pull), then the
  // window's ticks until it is connected with nothing asked for: a
  // connection asked for again whenever one gave up.
  void riconnetti(bool staccato);
  // The fault of a run (none: a run without a fault) set on the ECU, and
  // the log marked: the operation starts.
  void avvia(const Prova* p);
  // The requests of a run without a fault, by phase.
  std::vector<Punto> punti(const std::vector<Fase>& fasi) const;
  // The boxes shown since `da`, their texts.
  std::vector<std::string> testiDa(size_t da) const;

  Registro registro;

 private:
  bool aperto_ = false;
  int corse_ = 0;
};

}  // namespace sweep
