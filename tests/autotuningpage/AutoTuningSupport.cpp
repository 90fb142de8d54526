#include "AutoTuningSupport.h"

#include <gtest/gtest.h>

#include <QDir>

#include "core/ClsLingue.h"
#include "core/ConfigIni.h"
#include "core/ModMain.h"
#include "core/ModPipe.h"
#include "ecu/ModBlck.h"
#include "ecu/ModBlckTipi.h"
#include "mainwindow/GlobaliFinestra.h"
#include "platform/TextFile.h"
#include "shell/RegistroLingua.h"
#include "support/TestStage.h"
#include "support/ValoreImmagine.h"

void RegistraPagine_autotuning(mainwindow::OpzioniMDIFrm& o);
void RegistraPagine_maps(mainwindow::OpzioniMDIFrm& o);
void RegistraPagine_maps_line(mainwindow::OpzioniMDIFrm& o);
void RegistraPagine_pages_config(mainwindow::OpzioniMDIFrm& o);
void RegistraPagine_pages_changeover(mainwindow::OpzioniMDIFrm& o);

namespace autotuningtest {

void FinestraTaraturaTest::Prepara() {
  separatore_ = ModMain::SeparatoreDecimale;
  ModMain::SeparatoreDecimale = ",";
  msgbox::setSink([this](const msgbox::Request& r) {
    scatole.push_back(r);
    return msgbox::defaultAnswer(r.buttons);
  });
  ASSERT_TRUE(cartella_.isValid());
  const std::string stage = kvrtest::CartellaStage();
  ModMain::Dizionario = ClsLingue();
  ModMain::Dizionario.SetPathDizionario(stage + "/lng/dqn.diz");
  const std::string con = cartella_.filePath("dqn.con").toStdString();
  ASSERT_TRUE(platform::writeFileBytes(con, "0\r\n"));
  ModMain::Dizionario.SetPathAttualeLingua(con);
  ModMain::Dizionario.LoadDizionario();
  ModMain::Dizionario.SetIdLingua(0);
  ModMain::RigheConfigSc = platform::readLines(stage + "/lng/ConfigScObd.ini").value_or(std::vector<std::string>{});
  ModBlck::CaricaDefinizioniBlocchi(stage + "/bin/SetObd.ini");
  ModBlck::LeggiTipo_Inj_SensLevel_Lambda(ModMain::RigheConfigSc);
  ModMain::OperazioneRichiesta = 0;
  ModMain::StatoConnessione = 0;
  ModMain::RichiestaAutoTuning = 0;
  ModTaratura::PassoCorrente = 0;
  ModTaratura::AnnullaTaratura = 0;
  ModTaratura::ConfermaTaratura = 0;
  ModTaratura::TipoRisultatoTaratura = 255;
  mainwindow::OpzioniMDIFrm o;
  o.timerReali = false;
  RegistraPagine_maps(o);
  RegistraPagine_maps_line(o);
  RegistraPagine_pages_config(o);
  RegistraPagine_pages_changeover(o);
  RegistraPagine_autotuning(o);
  mdi = crea ? crea(o) : std::make_unique<mainwindow::MDIFrm>(o);
  mdi->resize(1200, 800);
  mdi->MDIForm_Load();
  mdi->show();
  ModMain::OperazioneRichiesta = 0;
}

void FinestraTaraturaTest::Chiudi() {
  mdi.reset();
  ModTaratura::ImpostaSeam(nullptr);
  msgbox::setSink({});
  ModMain::SeparatoreDecimale = separatore_;
  ModMain::OperazioneRichiesta = 0;
  ModMain::RichiestaAutoTuning = 0;
  ModMain::RichiestaUscita = 0;
  ModMain::StatoConnessione = 0;
  ModTaratura::PassoCorrente = 0;
  ModTaratura::AnnullaTaratura = 0;
  ModMain::Dizionario = ClsLingue();
}

void FinestraTaraturaTest::Valore(int blocco, int indice, int32_t v) { kvrtest::ValoreImmagine(blocco, indice, v); }

void FinestraTaraturaTest::Lingua(int lingua) {
  ModMain::Dizionario.SetIdLingua(static_cast<int16_t>(lingua));
  shell::RegistroLingua::Esegui(shell::RegistroLingua::OrdineImpostazioni(), mdi.get());
}

bool FinestraTaraturaTest::Fotografa(QWidget* w, const std::string& nome) {
  return kvrtest::Fotografa(w, QString::fromStdString(nome));
}

}  // namespace autotuningtest
