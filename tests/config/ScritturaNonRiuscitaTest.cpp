// A page's edit that does not reach the ECU, end to end: the real main
// window with its own connection, the real strips and sensors page, the
// real Linkhop and the simulated ECU. The user picks another pressure
// sensor in the list; the ECU refuses the write, the cable is pulled
// before it, or the ECU takes it and its answer is lost. Each time the box
// says the change did not take (or is not known to) and why, the list
// shows the value read before it at once, and what the ECU holds after the
// connection that follows.
#include <gtest/gtest.h>

#include <QTest>
#include <string>
#include <vector>

#include "core/FirmwareImage.h"
#include "core/ModGlobFunct.h"
#include "core/ModMain.h"
#include "ecu/GlobaliProcedure.h"
#include "ecu/ModBlck.h"
#include "ecu/ModBlckTipi.h"
#include "gui/ComboBox.h"
#include "gui/KqButton.h"
#include "integration/BridgeRig.h"
#include "mainwindow/GlobaliFinestra.h"
#include "mainwindow/MDIFrm.h"
#include "pages/config/FRM_KVRSensori.h"
#include "platform/TextFile.h"
#include "shell/BarraPulsanti.h"
#include "shell/FRM_KVRMenu.h"
#include "shell/RegistroForm.h"
#include "support/ControlloEcusim.h"
#include "support/FineBridge.h"
#include "support/FinestraPagine.h"
#include "support/ProgrammaSulRig.h"
#include "support/SceltaElenco.h"

void RegistraPagine_pages_config(mainwindow::OpzioniMDIFrm& o);

namespace {

class ScritturaNonRiuscitaTest : public ::testing::Test, public kvrtest::ControlloEcusim, public kvrtest::FinestraPagine {
 protected:
  void SetUp() override {
    using namespace ModMain;
    // The program's own decimal point, not the page tests' comma.
    Inizia(".");
    ASSERT_TRUE(cartella().isValid());
    RichiestaConnessione = RichiestaOffline = RichiestaFirmware = RichiestaUscita = 0;
    SchedaCorrente = 16;
    PrimoAvvioOffline = 0;
    TipoHardware = 2;
    kvrtest::CaricaTestiProdotto(cartella().path().toStdString());
    kvrtest::CaricaIniProdotto();
    for (BloccoEcu& b : ModBlck::BlocchiEcu) b.RispostaGrezza.clear();
    kvrtest::ProgrammaSulRig(rigCartella.p);
    // The firmware the program carries: nothing sends the user elsewhere.
    avviaEcuEBridge(rigCartella, ecu,
                    {"--seed", FileDefaultGpl, "--set", "ident=" + ModGlobFunct::StringaInHex(LeggiIdFirmware(2))},
                    {"[NumResend]", "2"});
    if (HasFatalFailure()) return;
    StatoConnessione = 0;
    Apri({shell::RegistraForm, RegistraPagine_pages_config});
    RichiestaConnessione = 1;
    mdi->Timer1_Timer();
    ASSERT_EQ(StatoConnessione, 2);
    ASSERT_EQ(SchedaCorrente, 16);
    scatole.clear();
  }
  void TearDown() override {
    mdi.reset();
    kvrtest::ChiudiBridge();
    Chiudi();
    ModMain::RichiestaConnessione = ModMain::RichiestaOffline = ModMain::RichiestaUscita = 0;
  }

  // The sensors page as the user reaches it: Parametri on the home page,
  // then the sensors button of the parameter strip.
  config::FRM_KVRSensori* sensori() {
    auto* menu = dynamic_cast<shell::FRM_KVRMenu*>(mdi->Form("FRM_KVRMenu"));
    QTest::mouseClick(menu->BUT_Round(0), Qt::LeftButton);
    auto* strip = dynamic_cast<shell::BarraPulsanti*>(mdi->Form("FRM_KVRMenuTopEx"));
    QTest::mouseClick(strip->BUT_Menu(1), Qt::LeftButton);
    EXPECT_EQ(ModMain::SchedaCorrente, 18);
    return dynamic_cast<config::FRM_KVRSensori*>(mdi->Form("FRM_KVRSensori"));
  }
  // The ECU's configuration blocks as a dump of its memory holds them.
  std::vector<std::string> configurazioneEcu(const std::string& nome) {
    const std::string file = cartella().path().toStdString() + "/" + nome;
    chiedi("dump-ram " + file);
    const auto righe = platform::readLines(file);
    std::vector<std::string> v;
    if (!righe) return v;
    for (size_t i = 0; i + 1 < righe->size(); ++i)
      for (const char* s : {"[BLK_2]", "[BLK_3]", "[BLK_5]", "[BLK_6]", "[MAP_0]"})
        if ((*righe)[i] == s) v.push_back((*righe)[i] + (*righe)[i + 1]);
    return v;
  }
  std::string testo(int n) const {
    const gui::TextSource& d = mdi->Dizionario();
    return d.VoceDizionario(0, gui::findMarker(d, "[MDIFrm_ScritturaFallita]", 0) + n);
  }
  // The list shows the sensor the ECU holds.
  void mostraIlSensoreDellEcu(gui::ComboBox* c) {
    const int32_t ecu = numero("get 3:47");
    const int i = c->ListIndex();
    ASSERT_GE(i, 0);
    ASSERT_LT(static_cast<size_t>(i), ModBlck::ElencoVociCombo.size());
    EXPECT_EQ(ModBlck::ElencoVociCombo[static_cast<size_t>(i)].Valore, ecu) << c->currentText().toStdString();
  }

  rig::Cartella rigCartella;
  rig::Ecusim ecu;
};

// One sequence, three ways for the write to fail. Each row: the fault set
// before the choice (or the cable pulled right after it), the box's text,
// what the list shows at once, what is done before the connection that
// follows, and what the ECU then holds (the choice after all, when the ECU
// took the write and only its answer was lost).
TEST_F(ScritturaNonRiuscitaTest, AChoiceThatDoesNotTakeIsToldWithItsCauseAndTheListFollowsTheEcu) {
  config::FRM_KVRSensori* s = sensori();
  ASSERT_NE(s, nullptr);
  gui::ComboBox* c = s->Combo("CmbTipoSensMap");
  struct Caso {
    const char* nome;
    const char* guasto;   // ecusim fault before the choice, "" for none
    const char* scelta;
    bool stacca;          // the cable pulled after the choice, before the write
    int testo;            // the entry after "[MDIFrm_ScritturaFallita]"
    const char* poi;      // the control command before the connection that follows
    const char* ecuDopo;  // what the list shows once the ECU is read again
  };
  const Caso casi[] = {
      {"refused", "fault status=0xFE cmd=0x11 always", "6 bar", false, 2, "fault clear", "4 bar"},
      {"cable pulled", "", "10 bar", true, 1, "replug", "4 bar"},
      {"answer lost", "fault lost-answer cmd=0x11 always", "6 bar", false, 2, "fault clear", "6 bar"},
  };
  for (const Caso& k : casi) {
    SCOPED_TRACE(k.nome);
    ASSERT_EQ(c->currentText().toStdString(), "4 bar");
    const auto prima = configurazioneEcu("prima.cqn");
    ASSERT_FALSE(prima.empty());
    if (*k.guasto) dato(k.guasto);
    scatole.clear();
    kvrtest::ScegliVoce(c, k.scelta);
    ASSERT_EQ(ModMain::OperazioneRichiesta, 7);
    if (k.stacca) dato("unplug");
    mdi->Timer1_Timer();
    ASSERT_EQ(scatole.size(), 1u);
    EXPECT_EQ(scatole[0].text, ModMain::Dizionario.VoceDizionario(0, 29) + "\r\n" + testo(k.testo));
    // At once the list shows the value read before the change.
    EXPECT_EQ(c->currentText().toStdString(), "4 bar");

    // The failure took the link down: the next tick connects again and
    // reads the ECU whole; the list shows what the ECU holds.
    dato(k.poi);
    ASSERT_EQ(ModMain::RichiestaConnessione, 1);
    mdi->Timer1_Timer();
    ASSERT_EQ(ModMain::StatoConnessione, 2);
    EXPECT_EQ(ModMain::SchedaCorrente, 18);
    EXPECT_EQ(c->currentText().toStdString(), k.ecuDopo);
    mostraIlSensoreDellEcu(c);
    if (std::string(k.ecuDopo) == "4 bar") {
      EXPECT_EQ(configurazioneEcu("dopo.cqn"), prima);
    }
  }
}

}  // namespace
