#pragma once
// The real main window offscreen with the diagnosis page and the wizard,
// the staged dictionary and block definitions, and an executor played by
// the test: each queued operation is recorded and answered from a script
// (block-15 writes taken or refused, test answers, nothing else).
#include <gtest/gtest.h>

#include <QApplication>
#include <QPointer>
#include <QTemporaryDir>
#include <deque>
#include <memory>

#include "core/ClsLingue.h"
#include "core/ConfigIni.h"
#include "core/MessageBoxSink.h"
#include "core/ModMain.h"
#include "core/ModPipe.h"
#include "diagnosis/FRM_KVRDiagnosi.h"
#include "diagnosis/FrmWizard.h"
#include "diagnosis/ModDiagnosi.h"
#include "ecu/GlobaliProcedure.h"
#include "ecu/ModBlck.h"
#include "ecu/ModBlckImmagine.h"
#include "ecu/ModBlckProcedure.h"
#include "gui/KqButton.h"
#include "mainwindow/GlobaliCollegamento.h"
#include "mainwindow/GlobaliFinestra.h"
#include "mainwindow/MDIFrm.h"
#include "platform/TextFile.h"
#include "../obd/DizionarioReale.h"
#include "support/FinestraPagine.h"
#include "support/TestStage.h"
#include "support/ValoreImmagine.h"
#include "support/DefinizioniStage.h"

void RegistraPagine_diagnosis(mainwindow::OpzioniMDIFrm& o);

namespace diagtest {

inline void valore(int blocco, int indice, int32_t v) { kvrtest::ValoreImmagine(blocco, indice, v); }

// A 0x5C answer frame with its check byte.
inline std::string rispostaTest(uint8_t stato, const std::string& dati) {
  std::string t = {'\x42', '\x01', static_cast<char>(dati.size() + 4), '\x5C', static_cast<char>(stato)};
  t += dati;
  char x = 0;
  for (char c : t) x = static_cast<char>(x ^ c);
  return t + x;
}

class BancoDiagnosi : public ::testing::Test, public kvrtest::FinestraPagine {
 protected:
  void SetUp() override {
    Inizia(".");
    RispondiSiNo(risposta);
    diagnosis::SuonaAvviso = [this] { ++beep; };
    kvrtest::CaricaDefinizioniEConfigurazione(kvrtest::CartellaStage());
    // The wizard's error texts come from the program's own dictionary.
    const auto diz = platform::readFileBytes(kvrtest::CartellaStage() + "/lng/dqn.diz");
    salvato = ModMain::Dizionario;
    ModMain::Dizionario.CaricaDaByte(diz.value_or(std::string()));
    ModMain::Dizionario.SetPathAttualeLingua(cartellaLingua.filePath("dqn.con").toStdString());
    ModMain::Dizionario.SetIdLingua(0);
    dizionarioReale().current = 0;
    ModMain::WizardAttivo = 0;
    ModMain::DiagnosiConclusa = 0;
    ModMain::StatoDiagnosi.fill(2);
    ModMain::RispostaTestDiagnosi.clear();
    ModMain::EcuVerNewMka = -1;
    ModMain::StatoConnessione = 2;
    mainwindow::OpzioniMDIFrm o = OpzioniDizionarioReale();
    registraAltre(o);
    Apri({RegistraPagine_diagnosis}, o);
    pagina = kvrtest::MostraPagina<diagnosis::FRM_KVRDiagnosi>(*mdi, 22, "FRM_KVRDiagnosi");
    ASSERT_NE(pagina, nullptr);
    // Warm idling on petrol, four cylinders.
    valore(1, 37, 0x01);
    valore(1, 32, 800);
    valore(2, 1, 0);
    valore(3, 1, 4);
    for (int k = 0; k < 8; ++k) valore(15, 15 + k, k == 0 ? 0 : 2);
    valore(15, 32, 7);
    valore(15, 33, 0x1F);
  }
  void TearDown() override {
    mdi.reset();
    flush();
    Chiudi();
    ModMain::Dizionario = salvato;
    diagnosis::SuonaAvviso = {};
    ModMain::WizardAttivo = 0;
  }
  // Other pages a test needs beside the diagnosis ones.
  virtual void registraAltre(mainwindow::OpzioniMDIFrm& o) { (void)o; }
  static void flush() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

  diagnosis::FrmWizard* wizard() const {
    return dynamic_cast<diagnosis::FrmWizard*>(mdi->FinestraCaricata("FrmWizard"));
  }
  // Starts procedure k (1..6) from the page.
  diagnosis::FrmWizard* avvia(int procedura) {
    pagina->cmd_diagexec_Click(procedura - 1);
    return wizard();
  }
  // The executor's part: each queued code recorded and served by the script.
  void esegui() {
    const int32_t c = ModMain::OperazioneRichiesta;
    if (c == 0) return;
    operazioni.push_back(c);
    if (c == 54) {
      scritture15.push_back(ModBlck::ModificheBlocco15);
      if (rifiuta54 == 0) {
        ModBlck::ApplicaListaAValori(ModBlck::BlocchiEcu[15], ModBlck::ModificheBlocco15);
        ModBlck::ModificheBlocco15 = ModBlck::ListaVuota();
      } else {
        --rifiuta54;
      }
    } else if (c >= 59 && c <= 61 && !risposte.empty()) {
      ModMain::RispostaTestDiagnosi = risposte.front();
      risposte.pop_front();
    }
    ModMain::OperazioneRichiesta = 0;
  }
  // One 100 ms tick of the wizard, then the executor's 50 ms ticks.
  void tick(int n = 1) {
    for (int i = 0; i < n; ++i) {
      if (auto* w = wizard(); w && ModMain::WizardAttivo == -1) w->TMR_Wizard_Proc();
      esegui();
    }
    flush();
  }
  // A click as the user makes it: after the refresh that showed the step.
  void premi(gui::KqButton* b) {
    if (!b->isEnabled()) tick();
    ASSERT_TRUE(b->isEnabled());
    b->Click();
  }
  QString T(int n) const { return gui::dictText(dizionarioReale(), gui::findMarker(dizionarioReale(), "[Frm_Wizard]", 0) + n); }

  QTemporaryDir cartellaLingua;
  ClsLingue salvato;
  msgbox::Answer risposta = msgbox::Yes;
  int beep = 0;
  std::vector<int32_t> operazioni;
  std::vector<std::vector<ParametroScrittura>> scritture15;
  std::deque<std::string> risposte;
  int rifiuta54 = 0;
  diagnosis::FRM_KVRDiagnosi* pagina = nullptr;
};

}  // namespace diagtest
