#pragma once
// The main window for the end-to-end page tests: the test connects it to the
// bridge itself, and nothing polls, checks the firmware or starts the OBD
// link behind the test's back.
#include <string>

#include "core/ModPipe.h"
#include "mainwindow/MDIFrm.h"

namespace kvrtest {

class MDIFrmSenzaCollegamento : public mainwindow::MDIFrm {
 public:
  using mainwindow::MDIFrm::MDIFrm;
  void CercaPortaEConnetti() override { ModMain::StatoConnessione = 2; }
  void VerificaVersioneFirmware(const std::string&, const std::string&) override {}
  void LeggiDatiCiclici() override {}
  void RinviaRisultatiTuning() override {}
  void InizializzaObd() override {}
};

}  // namespace kvrtest
