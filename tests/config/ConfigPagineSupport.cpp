#include "ConfigPagineSupport.h"

#include <gtest/gtest.h>

#include <QDir>

#include "core/ClsLingue.h"
#include "core/ConfigIni.h"
#include "core/ModPipe.h"
#include "core/ModMain.h"
#include "ecu/ModBlck.h"
#include "ecu/ModBlckTipi.h"
#include "mainwindow/GlobaliFinestra.h"
#include "platform/TextFile.h"
#include "platform/Toni.h"
#include "shell/RegistroLingua.h"
#include "support/DizionarioProdotto.h"
#include "support/TestStage.h"
#include "support/ValoreImmagine.h"

void RegistraPagine_pages_config(mainwindow::OpzioniMDIFrm& o);
void RegistraPagine_maps(mainwindow::OpzioniMDIFrm& o);

namespace configtest {

void PaginaTest::Prepara() {
  separatore_ = ModMain::SeparatoreDecimale;
  ModMain::SeparatoreDecimale = ",";
  msgbox::setSink([this](const msgbox::Request& r) {
    scatole.push_back(r);
    return r.buttons == msgbox::Buttons::YesNo ? risposta : msgbox::defaultAnswer(r.buttons);
  });
  platform::Tono = [this](int hz, int ms) { toni.emplace_back(hz, ms); };
  ASSERT_TRUE(cartella_.isValid());
  const std::string stage = kvrtest::CartellaStage();
  ModMain::Dizionario = ClsLingue();
  kvrtest::CaricaDizionarioProdotto(ModMain::Dizionario, stage, cartella_.path().toStdString());
  ModMain::Dizionario.SetIdLingua(0);
  ModMain::RigheConfigSc = platform::readLines(stage + "/lng/ConfigScObd.ini").value_or(std::vector<std::string>{});
  ModBlck::CaricaDefinizioniBlocchi(stage + "/bin/SetObd.ini");
  ModBlck::LeggiTipo_Inj_SensLevel_Lambda(ModMain::RigheConfigSc);
  ModMain::OperazioneRichiesta = 0;
  ModMain::StatoConnessione = 0;
  mainwindow::OpzioniMDIFrm o;
  o.timerReali = false;
  // The map library gives the value-entry dialog.
  RegistraPagine_maps(o);
  RegistraPagine_pages_config(o);
  mdi = crea ? crea(o) : std::make_unique<mainwindow::MDIFrm>(o);
  mdi->resize(1200, 800);
  mdi->MDIForm_Load();
  mdi->show();
  ModMain::OperazioneRichiesta = 0;
}

void PaginaTest::Chiudi() {
  mdi.reset();
  msgbox::setSink({});
  platform::Tono = nullptr;
  ModMain::SeparatoreDecimale = separatore_;
  ModMain::OperazioneRichiesta = 0;
  ModMain::Dizionario = ClsLingue();
}

void PaginaTest::Valore(int blocco, int indice, int32_t v) { kvrtest::ValoreImmagine(blocco, indice, v); }

void PaginaTest::Lingua(int lingua) {
  ModMain::Dizionario.SetIdLingua(static_cast<int16_t>(lingua));
  shell::RegistroLingua::Esegui(shell::RegistroLingua::OrdineImpostazioni(), mdi.get());
}

bool PaginaTest::Fotografa(QWidget* w, const std::string& nome) {
  return kvrtest::Fotografa(w, QString::fromStdString(nome));
}

}  // namespace configtest
