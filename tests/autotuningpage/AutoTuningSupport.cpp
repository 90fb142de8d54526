#include "AutoTuningSupport.h"

#include "app/RegistroModuli.h"
#include "shell/RegistroForm.h"

void RegistraPagine_autotuning(mainwindow::OpzioniMDIFrm& o);
void RegistraPagine_maps(mainwindow::OpzioniMDIFrm& o);
void RegistraPagine_maps_line(mainwindow::OpzioniMDIFrm& o);
void RegistraPagine_pages_config(mainwindow::OpzioniMDIFrm& o);
void RegistraPagine_pages_changeover(mainwindow::OpzioniMDIFrm& o);

namespace autotuningtest {

namespace {
void AzzeraTaratura() {
  ModMain::RichiestaAutoTuning = 0;
  ModTaratura::PassoCorrente = 0;
  ModTaratura::AnnullaTaratura = 0;
}
}  // namespace

void FinestraTaraturaTest::Prepara() {
  AzzeraTaratura();
  ModTaratura::ConfermaTaratura = 0;
  ModTaratura::TipoRisultatoTaratura = 255;
  if (tuttoIlProgramma) {
    FinestraPagine::Prepara({shell::RegistraForm, ModMain::RegistraModuliPagine});
    return;
  }
  FinestraPagine::Prepara({RegistraPagine_maps, RegistraPagine_maps_line, RegistraPagine_pages_config,
                           RegistraPagine_pages_changeover, RegistraPagine_autotuning});
}

void FinestraTaraturaTest::Chiudi() {
  FinestraPagine::Chiudi();
  ModTaratura::ImpostaSeam(nullptr);
  ModMain::RichiestaUscita = 0;
  AzzeraTaratura();
}

}  // namespace autotuningtest
