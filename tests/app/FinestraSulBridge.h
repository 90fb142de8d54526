#pragma once
// The app tests' real main window on the real Linkhop and ecusim: the
// product's data from the staged tree, the program as it starts with its
// folder and port on the rig, ecusim on the LPG template with the engine
// stopped and the key off. Each test connects the window itself. At the end
// the bridge is ended first, then the window closed.
#include <gtest/gtest.h>

#include <QTest>
#include <filesystem>
#include <string>
#include <vector>

#include "core/ClsLingue.h"
#include "core/ModMain.h"
#include "ecu/GlobaliProcedure.h"
#include "ecu/ModBlck.h"
#include "firmware/FRM_KVRLoadSave.h"
#include "gui/KqButton.h"
#include "gui/ListBox.h"
#include "integration/BridgeRig.h"
#include "mainwindow/GlobaliFinestra.h"
#include "support/ControlloEcusim.h"
#include "support/FineBridge.h"
#include "support/FinestraPagine.h"

namespace apptest {

class FinestraSulBridge : public ::testing::Test, public kvrtest::ControlloEcusim, public kvrtest::FinestraPagine {
 protected:
  void TearDown() override {
    kvrtest::ChiudiBridge();
    Chiudi();
  }

  // The boxes recorded, the product's dictionary in English and its
  // configuration lines.
  void PreparaDati() {
    Inizia();
    ASSERT_TRUE(cartella().isValid());
    kvrtest::CaricaTestiProdotto(cartella().path().toStdString());
    kvrtest::CaricaIniProdotto();
  }

  // The car's own configuration in the ECU's working memory, apart from its
  // template: map cells, a configuration byte, and a value of two blocks.
  void ConfigurazioneDellAuto() {
    dato("map 1,1=9");
    dato("map 20,3=8");
    dato("map 20,22=7");
    dato("cb 3=77");
    dato("set 8:0=" + std::to_string(numero("get 8:0") + 1));
    dato("set 3:27=" + std::to_string(numero("get 3:27") + 1));
  }

  // PreparaDati, the program's state as at its start, ecusim and the bridge
  // on it as COM1, and the main window with the page libraries of `pagine`,
  // not connected. `conFile`: the configuration files' names and
  // extensions, the data folder, the makers' list and the load's backup in
  // the test's folder. `altriEcu`: further ecusim arguments.
  void ApriSulBridge(const std::vector<kvrtest::RegistraPagine>& pagine, bool conFile,
                     const std::vector<std::string>& altriEcu = {}) {
    using namespace ModMain;
    PreparaDati();
    if (HasFatalFailure()) return;
    const std::string stage = kvrtest::CartellaStage();
    const std::string qui = cartella().path().toStdString();
    RichiestaConnessione = RichiestaOffline = RichiestaFirmware = RichiestaUscita = 0;
    SchedaCorrente = 16;
    EcuVerDatiIn = EcuVer2ndGen = -1;
    TipoHardware = 2;
    PrimoAvvioOffline = 0;
    if (conFile) {
      SuffissoTitolo.clear();
      FileConfigurazioneDaCaricare.clear();
      EstensioneFileConfigurazione = "cqn";
      EstensioneModelloConfigurazione = "xqn";
      SuffissoModelloConfigurazione = ".xqn";
      CartellaDati = qui + "/Dati/";
      std::filesystem::create_directories(CartellaDati);
      FileCostruttori = qui + "/Costruttori.txt";
      FileBackupConfigurazione = qui + "/qn.tmp";
    }
    PercorsoBase = stage;
    TitoloProgramma = "CorvidOBD KVR";
    FileDefaultGpl = stage + "/lng/06 LPG_ZR100-MAPPA.xqn";
    FileDefaultMetano = stage + "/lng/02 CNG_ZR200.xqn";
    std::vector<std::string> argomenti = {"--seed", FileDefaultGpl, "--set", "engine=manual", "--set", "key=off"};
    argomenti.insert(argomenti.end(), altriEcu.begin(), altriEcu.end());
    avviaEcuEBridge(rig_, ecu, argomenti);
    if (HasFatalFailure()) return;
    CartellaProgramma = rig_.p.string();
    FilePortaCom = CartellaProgramma + "/PortCom.ini";
    ModBlck::TipoPorta = 2;
    StatoConnessione = 0;
    Apri(pagine);
  }

  // A connection asked for, and the window's ticks until it is made.
  void connetti() {
    ModMain::RichiestaConnessione = 1;
    for (int i = 0; i < 6 && (i == 0 || ModMain::StatoConnessione != 2); ++i) mdi->Timer1_Timer();
    ASSERT_EQ(ModMain::StatoConnessione, 2);
    ModMain::OperazioneRichiesta = 0;
  }

  // The files page as the user opens a file on it: the page, its open
  // button and a click on the one file of the list, which the caller
  // confirms with caricaFile().
  void scegliFile() {
    mdi->SelezioneScheda(21);
    // The page switch after a load queues the installer archive's record;
    // the timer carries it out before the user's next click.
    if (ModMain::OperazioneRichiesta != 0) mdi->Timer1_Timer();
    ASSERT_EQ(ModMain::OperazioneRichiesta, 0);
    auto* f = paginaFile();
    ASSERT_NE(f, nullptr);
    QTest::mouseClick(f->get<gui::KqButton>("CmdApriTutto"), Qt::LeftButton);
    auto* l = f->get<gui::ListBox>("LstFile");
    ASSERT_EQ(l->ListCount(), 1);
    QTest::mouseClick(l->viewport(), Qt::LeftButton, {}, l->visualItemRect(l->item(0)).center());
  }
  // OK on the files page, and the window's next tick, which carries the
  // load out; only the boxes of the load are kept.
  void caricaFile() {
    QTest::mouseClick(paginaFile()->get<gui::KqButton>("CmdOk"), Qt::LeftButton);
    ASSERT_EQ(ModMain::OperazioneRichiesta, 18);
    scatole.clear();
    mdi->Timer1_Timer();
  }
  // The car's configuration file in the data folder.
  static std::string percorso() { return ModMain::CartellaDati + "FIAT_PANDA__.cqn"; }
  firmware::FRM_KVRLoadSave* paginaFile() const {
    return dynamic_cast<firmware::FRM_KVRLoadSave*>(mdi->Form("FRM_KVRLoadSave"));
  }

  // Text `n` after `marcatore` in the dictionary's current language; empty
  // when the dictionary has no such marker.
  static std::string testoDopo(const char* marcatore, int n) {
    const ClsLingue& d = ModMain::Dizionario;
    return d.VoceDizionario(d.IdLingua(), d.TrovaMarcatore(marcatore) + n);
  }

  rig::Cartella rig_;
  rig::Ecusim ecu;
};

}  // namespace apptest
