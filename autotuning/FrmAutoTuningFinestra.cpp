// What the run needs of the main window around the auto-tuning page: the
// page's texts, the caption, the button strips and the changeover-switch
// panel, the map grids after the read-back and the page of the result.
#include "autotuning/FrmAutoTuning.h"
#include "autotuning/FrmAutoTuningFinestra.h"

#include "core/ModLingue.h"
#include "ecu/ModBlck.h"
#include "gui/Dictionary.h"
#include "mainwindow/MDIFrm.h"

namespace autotuning {

namespace {

mainwindow::MDIFrm* mdi() { return mainwindow::MDIFrm::Istanza(); }

}  // namespace

std::string FinestraTaraturaMDI::Voce(int32_t n) const {
  mainwindow::MDIFrm* m = mdi();
  if (!m) return {};
  const gui::TextSource& d = m->Dizionario();
  int32_t marcatore = 0;
  if (auto* p = dynamic_cast<FrmAutoTuning*>(m->Form("FrmAutoTuning"))) marcatore = p->OffsetLinguaTune;
  else marcatore = gui::findMarker(d, "[Frm_AutoTuning]", 0);
  return d.VoceDizionario(d.IdLingua(), marcatore + n);
}

std::string FinestraTaraturaMDI::VoceAssoluta(int32_t n) const {
  mainwindow::MDIFrm* m = mdi();
  if (!m) return {};
  const gui::TextSource& d = m->Dizionario();
  return d.VoceDizionario(d.IdLingua(), n);
}

std::string FinestraTaraturaMDI::Titolo() const {
  mainwindow::MDIFrm* m = mdi();
  return m ? ModLingue::TestoProdotto(m->windowTitle()) : std::string();
}

void FinestraTaraturaMDI::AbilitaComandi(bool abilitati) {
  mainwindow::MDIFrm* m = mdi();
  if (!m) return;
  for (const char* nome : {"FRM_KVRMenuTopEx", "FRM_KVRMenuTop2", "FrmCommutatore"})
    if (mainwindow::PaginaMDI* f = m->Form(nome)) f->setEnabled(abilitati);
}

void FinestraTaraturaMDI::CaricaMappaNeiControlli() {
  mainwindow::MDIFrm* m = mdi();
  if (!m) return;
  for (const char* nome : {"FrmMatrix", "FRM_KVRCarburazione"})
    if (mainwindow::PaginaMDI* f = m->Form(nome)) f->CaricaMatriceInGriglia();
  if (mainwindow::PaginaMDI* f = m->Form("FRM_KVRCarburazione")) f->CaricaMatriceInTextEasy();
}

int32_t PaginaDelRisultato(const std::array<uint8_t, 16>& byteConfigurazione) {
  if (byteConfigurazione[15] & 0x04) return 2;   // the line editor
  if (byteConfigurazione[15] & 0x08) return 19;  // the small map
  return 12;                                     // the gas map
}

void FinestraTaraturaMDI::MostraPaginaRisultato() {
  mainwindow::MDIFrm* m = mdi();
  if (!m) return;
  if (ModTaratura::EdizionePrecedente()) {
    // That edition's strip has no such button: the ECU's mode picks the page.
    m->SelezioneScheda(PaginaDelRisultato(ModBlck::ByteConfigurazione));
    return;
  }
  if (mainwindow::PaginaMDI* strip = m->Form("FRM_KVRMenuTopEx")) strip->BUT_Menu_Click(2);
}

FinestraTaraturaMDI& FinestraDelProgramma() {
  static FinestraTaraturaMDI f;
  return f;
}

}  // namespace autotuning
