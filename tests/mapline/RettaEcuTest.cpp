// The line editor and the compensation page against the real bridge and
// the simulated ECU (line mode, seeded with the LPG line template): a point
// step, the default line, the switch back to the map (refused with the key
// on) and the compensation edits reach the ECU, and what the ECU then holds
// is what the page shows; refused writes, a failure half-way through the
// compensation tables and a lost link leave the ECU's data on screen. The
// pictures of the pages connected to the ECU are saved in both languages.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QTest>
#include <filesystem>
#include <fstream>

#include "support/FinestraPagine.h"
#include "mainwindow/NomiSezioni.h"
#include "support/ControlloEcusim.h"
#include "support/AreaDovutaRig.h"
#include "support/DizionarioProdotto.h"
#include "support/FineBridge.h"
#include "support/FinestraSenzaCollegamento.h"
#include "core/ClsLingue.h"
#include "core/MessageBoxSink.h"
#include "core/ModMain.h"
#include "core/ModPipe.h"
#include "ecu/GlobaliProcedure.h"
#include "ecu/ModBlck.h"
#include "ecu/ModBlckImmagine.h"
#include "ecu/ModBlckProcedure.h"
#include "ecu/ModMainModelli.h"
#include "gui/CheckBox.h"
#include "gui/ComboBox.h"
#include "gui/Dictionary.h"
#include "gui/FlexGrid.h"
#include "gui/Frame.h"
#include "gui/Label.h"
#include "gui/ListBox.h"
#include "gui/Slider.h"
#include "integration/BridgeRig.h"
#include "mainwindow/AreaMappaDovuta.h"
#include "mainwindow/GlobaliFinestra.h"
#include "mainwindow/MDIFrm.h"
#include "maps/ModRetta.h"
#include "maps/PuntiRetta.h"
#include "maps/compensation/FrmCompensa.h"
#include "maps/compensation/FrmSelezAlim.h"
#include "maps/line/FrmRetta.h"
#include "platform/Pty.h"
#include "platform/TextFile.h"
#include "support/TestStage.h"

void RegistraPagine_maps(mainwindow::OpzioniMDIFrm& o);
void RegistraPagine_maps_line(mainwindow::OpzioniMDIFrm& o);
void RegistraPagine_maps_compensation(mainwindow::OpzioniMDIFrm& o);

namespace {

namespace fs = std::filesystem;
using maps::linea::Pulsante;

const char* kModello = "06 LPG_ZR100-RETTA";

using MDIFrmRettaEcu = kvrtest::MDIFrmSenzaCollegamento;

class RettaEcuTest : public ::testing::Test, public kvrtest::ControlloEcusim {
 protected:
  void SetUp() override {
    msgbox::setSink([this](const msgbox::Request& r) {
      scatole.push_back(r.text);
      return r.buttons == msgbox::Buttons::YesNo ? msgbox::Yes : msgbox::defaultAnswer(r.buttons);
    });
    ModMain::PreparaVarianteEPercorsi(ModMain::Variante::Principale, (rig::Stage() / "bin").string());
    ModMain::SeparatoreDecimale.assign(1, ',');
    ModBlck::CaricaDefinizioniBlocchi((rig::Stage() / "bin" / "SetObd.ini").string());
    ModBlck::DimenticaMappaConfermata();
    ModMain::OperazioneRichiesta = 0;
    ModMain::EcuVerNewMka = -1;
    ModMain::TipoHardware = 1;
    kvrtest::CaricaDizionarioProdotto(diz, rig::Stage().string(), cartella.p);
    diz.SetIdLingua(0);

    avviaEcu(cartella.p, ecu, {"--seed", (rig::Stage() / "lng" / (std::string(kModello) + ".xqn")).string()});
    if (HasFatalFailure()) return;
    ASSERT_EQ(comandi.request("key off").rfind("OK", 0), 0u);
    ASSERT_TRUE(rig::AvviaBridgeSuCom1(cartella.p, ecu.pty));

    mainwindow::OpzioniMDIFrm o;
    o.dizionario = &testi;
    mdi = kvrtest::ApriFinestraCollegata<MDIFrmRettaEcu>(
        {RegistraPagine_maps, RegistraPagine_maps_line, RegistraPagine_maps_compensation}, o, 823, 682, true);
    leggiTutto();
    ModMain::NomiConfigurazioniSistema = {kModello};
    ModMain::IdConfigurazioniSistema = {ModBlck::ValoreBlocco(15, 47)};
    ASSERT_NE(ModBlck::ByteConfigurazione[15] & 0x04, 0) << "the seed puts the ECU in line mode";
    retta = kvrtest::MostraPagina<maps::FrmRetta>(*mdi, 2, "FrmRetta");
    compensa = dynamic_cast<maps::FrmCompensa*>(mdi->Form("FrmCompensa"));
    ASSERT_NE(retta, nullptr);
    ASSERT_NE(compensa, nullptr);
    retta->Ridisponi_TabMod();
  }
  void TearDown() override {
    kvrtest::ChiudiFinestraCollegata(mdi);
    maps::FrmSelezAlim::AllApertura = {};
    ModMain::NomiConfigurazioniSistema.clear();
    ModMain::IdConfigurazioniSistema.clear();
  }
  // The connection's full read of what the pages show.
  void leggiTutto() {
    leggiImmagine({1, 2, 3, 7, 8, 9, 13, 15, 16});
    if (HasFatalFailure()) return;
    ModMain::LeggiRettaDaMatrice(ModBlck::MappaIniezione, ModBlck::VettoreRetta);
    maps::ModRetta::LeggiPuntiRetta(ModBlck::VettoreRetta, maps::ModRetta::PuntiRetta);
    maps::CalcolaPuntiDaTabellaCorrezioni(ModBlck::VettoreRetta, maps::ModRetta::PuntiRetta);
  }
  void esegui() {
    ModMain::StatoConnessione = 2;
    mdi->Timer1_Timer();
  }
  long valoreEcu(const std::string& bv) { return std::stol(dato("get " + bv)); }
  // The line the ECU holds, unpacked from its map area.
  std::vector<int32_t> rettaEcu() {
    const std::string hex = dato("table map");
    std::string byte;
    for (size_t i = 0; i + 1 < hex.size(); i += 2) byte += static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16));
    ModBlck::MappaGas m{};
    ModBlck::TestoInMappa(byte, m);
    std::vector<int32_t> v;
    ModMain::LeggiRettaDaMatrice(m, v);
    return v;
  }
  void passo(Pulsante b) {
    retta->PremiPulsante(b);
    retta->RilasciaPulsante(b);
    ASSERT_TRUE(QTest::qWaitFor([] { return ModMain::OperazioneRichiesta == 24; }, 5000));
  }
  void salva(QWidget* w, const std::string& nome) {
    const QString dove = kvrtest::CartellaFoto();
    EXPECT_TRUE(w->grab().save(dove + "/" + QString::fromStdString(nome)));
  }

  rig::Cartella cartella;
  rig::Ecusim ecu;
  ClsLingue diz;
  gui::DizionarioTexts testi{diz};
  std::vector<std::string> scatole;
  std::unique_ptr<MDIFrmRettaEcu> mdi;
  maps::FrmRetta* retta = nullptr;
  maps::FrmCompensa* compensa = nullptr;
};

TEST_F(RettaEcuTest, PointStepDefaultLineAndSwitchToTheMap) {
  auto& punti = maps::ModRetta::PuntiRetta;
  retta->TxtXPos_Click(2);
  const int32_t prima = punti.Rapporto[3];
  passo(prima >= 250 ? Pulsante::Giu : Pulsante::Su);
  esegui();
  EXPECT_TRUE(scatole.empty());
  const int32_t atteso = prima >= 250 ? prima - 1 : prima + 1;
  EXPECT_EQ(rettaEcu()[static_cast<size_t>(punti.Punto[3])], atteso);
  EXPECT_EQ(punti.Rapporto[3], atteso);
  EXPECT_TRUE(retta->get<gui::Frame>("FRM_RetCtrl")->isEnabled());

  // The default line of the template, written and shown.
  ModBlck::MappaGas m{};
  std::vector<int32_t> atteso2;
  const std::string file = maps::linea::FileRettaDefault(ModMain::FileConfigurazioneDefault(), ModMain::EstensioneModelloConfigurazione);
  ASSERT_TRUE(ModMain::LeggiMappeDaFile(file, m, atteso2)) << file;
  retta->CmdReset_Click();
  ASSERT_EQ(ModMain::OperazioneRichiesta, 24);
  esegui();
  const std::vector<int32_t> letta = rettaEcu();
  for (size_t i = 0; i <= 156; ++i) ASSERT_EQ(letta[i], atteso2[i]) << i;
  EXPECT_EQ(punti.Rapporto[3], atteso2[static_cast<size_t>(atteso2[169])]);

  // With the key on the switch is refused and nothing is sent.
  dato("key on");
  ASSERT_EQ(ModBlck::LeggiBloccoDaEcu(1), 0);
  scatole.clear();
  retta->CmdSwitch2Mappa_Click();
  ASSERT_EQ(scatole.size(), 1u);
  EXPECT_EQ(scatole[0], testi.VoceDizionario(0, 17));
  EXPECT_EQ(ModMain::OperazioneRichiesta, 0);
  EXPECT_NE(std::stol(dato("cb 15")) & 0x04, 0);

  dato("key off");
  ASSERT_EQ(ModBlck::LeggiBloccoDaEcu(1), 0);
  dato("set 15:73=320");
  ASSERT_EQ(ModBlck::LeggiBloccoDaEcu(15), 0);
  retta->CmdSwitch2Mappa_Click();
  ASSERT_EQ(ModMain::OperazioneRichiesta, 50);
  esegui();
  const long cb = std::stol(dato("cb 15"));
  EXPECT_EQ(cb & 0x04, 0);
  EXPECT_NE(cb & 0x08, 0);
  EXPECT_EQ(valoreEcu("15:73"), 0);
  EXPECT_EQ(ModMain::SchedaCorrente, 19);
}

TEST_F(RettaEcuTest, CompensationEditsSwitchSliderThresholdsAndRestore) {
  compensa->Visualizza = 0;
  compensa->Parito = 2;
  mdi->SelezioneScheda(8);
  // A correction cell stepped with the plus key.
  auto* g = compensa->Griglia(1);
  g->setRow(1);
  g->setCol(3);
  compensa->EvidenziaCella(g);
  const long prima = valoreEcu("8:5");
  compensa->Griglia_KeyDown(g, prima >= 100 ? 109 : 107, 0);
  compensa->Griglia_KeyUp(g, 107, 0);
  ASSERT_EQ(ModMain::OperazioneRichiesta, 15);
  esegui();
  const long dopo = prima >= 100 ? prima - 1 : prima + 1;
  EXPECT_EQ(valoreEcu("8:5"), dopo);
  EXPECT_EQ(ModBlck::ValoreBlocco(8, 5), dopo);
  // An enable switch.
  gui::CheckBox* sw = compensa->Interruttore(2);
  const int acceso = sw->Value();
  sw->setValue(acceso ? 0 : 1);
  ASSERT_EQ(ModMain::OperazioneRichiesta, 15);
  esegui();
  EXPECT_EQ(valoreEcu("7:30"), acceso ? 0 : 1);
  // The sensitivity slider, written on a free tick.
  auto* sl = compensa->get<gui::Slider>("SldBadBit");
  sl->setValue(sl->Value() == 17 ? 18 : 17);
  compensa->SldBadBit_Rilascio();
  compensa->RichiediAggiornamentoBlocco3();
  ASSERT_EQ(ModMain::OperazioneRichiesta, 7);
  esegui();
  EXPECT_EQ(valoreEcu("3:48"), sl->Value());
  // A MultiAir rpm threshold.
  ModMain::RigheConfigSc = {"[Rpm Compensazione]", "1000|2000|3000"};
  compensa->RiempiComboSwitch(ModMain::RigheConfigSc);
  auto* rpm = compensa->get<gui::ComboBox>("CmbRpmSoh");
  rpm->setListIndex(1);
  ASSERT_EQ(ModMain::OperazioneRichiesta, 54);
  esegui();
  EXPECT_EQ(valoreEcu("15:86"), 2000);
  ModMain::RigheConfigSc.clear();

  // The restore of the template's tables: five blocks, then the re-read.
  dato("set 8:1=55");
  dato("set 13:1=44");
  maps::FrmSelezAlim::AllApertura = [](maps::FrmSelezAlim& d) {
    EXPECT_EQ(d.CmbAlim()->ListIndex(), 0);
    d.Command1_Click();
  };
  ModMain::PercorsoBase = rig::Stage().string();
  compensa->CmdRipristinaTutto_Click();
  ASSERT_EQ(ModMain::OperazioneRichiesta, 53);
  esegui();
  EXPECT_TRUE(scatole.empty());
  EXPECT_EQ(ModMain::RichiestaConnessione, 1);
  ModMain::RichiestaConnessione = 0;
  const std::string file = (rig::Stage() / "lng" / (std::string(kModello) + ".xqn")).string();
  int32_t v8 = 0, v13 = 0;
  ASSERT_TRUE(ModMain::LeggiSezioneInBlocco(8, file, "[COM_GAS]", 1, v8));
  ASSERT_TRUE(ModMain::LeggiSezioneInBlocco(13, file, "[COM_SMAG]", 1, v13));
  EXPECT_EQ(valoreEcu("8:1"), v8);
  EXPECT_EQ(valoreEcu("13:1"), v13);
  leggiTutto();
  compensa->AggiornaTabelledaVettori();
  EXPECT_EQ(compensa->Griglia(1)->TextMatrix(1, 1), QString::number(v8));
}

TEST_F(RettaEcuTest, ARefusedLineWriteShowsTheEcusLine) {
  auto& punti = maps::ModRetta::PuntiRetta;
  retta->TxtXPos_Click(4);
  const int32_t prima = punti.Rapporto[5];
  dato("fault status=0xFE cmd=0x13 always");
  passo(prima >= 250 ? Pulsante::Giu : Pulsante::Su);
  esegui();
  EXPECT_FALSE(scatole.empty());
  EXPECT_TRUE(retta->get<gui::Frame>("FRM_RetCtrl")->isEnabled());
  EXPECT_EQ(punti.Rapporto[5], prima);
  EXPECT_EQ(rettaEcu()[static_cast<size_t>(punti.Punto[5])], prima);
}

TEST_F(RettaEcuTest, CompensationWriteFailingAtItsSecondTable) {
  compensa->Visualizza = 0;
  mdi->SelezioneScheda(8);
  const long gas = valoreEcu("8:3"), rid = valoreEcu("7:3");
  compensa->Griglia(1)->setTextMatrix(1, 2, QString::number(gas == 9 ? 8 : 9));
  compensa->Griglia(2)->setTextMatrix(1, 2, QString::number(rid == 9 ? 8 : 9));
  compensa->AggiornaVettoridaTabelle();
  dato("fault status=0xFE cmd=0x39 always");
  ModBlck::TabellaCompensazioneScelta = 0;
  ModMain::OperazioneRichiesta = 15;
  esegui();
  EXPECT_FALSE(scatole.empty());
  EXPECT_EQ(valoreEcu("8:3"), gas == 9 ? 8 : 9);
  EXPECT_EQ(ModBlck::ValoreBlocco(8, 3), gas == 9 ? 8 : 9);
  EXPECT_EQ(valoreEcu("7:3"), rid);
  EXPECT_EQ(ModBlck::ValoreBlocco(7, 3), rid);
}

// The switch to the map cut short after the map area went out (the mode
// bytes refused) or half-way through it: the refusal costs the bridge its
// link, the line stays owed and goes back into the ECU's area in the next
// connection's read, so the ECU never reads a map as its line.
TEST_F(RettaEcuTest, ARefusedModeSwitchGivesTheEcuItsLineBack) {
  struct Caso {
    const char* nome;
    const char* guasto;
  };
  for (const Caso& c : {Caso{"mode bytes refused", "fault status=0xFE cmd=0x32 after=1 always"},
                        Caso{"map refused half-way", "fault status=0xFE cmd=0x13 after=2 always"}}) {
    SCOPED_TRACE(c.nome);
    const std::vector<int32_t> linea = rettaEcu();
    scatole.clear();
    mdi->SelezioneScheda(2);
    ModMain::OperazioneRichiesta = 0;
    dato(c.guasto);
    retta->CmdSwitch2Mappa_Click();
    ASSERT_EQ(ModMain::OperazioneRichiesta, 50);
    esegui();
    EXPECT_FALSE(scatole.empty());
    EXPECT_NE(std::stol(dato("cb 15")) & 0x04, 0);
    // The image holds the line again and the line editor shows it.
    std::vector<int32_t> immagine;
    ModMain::LeggiRettaDaMatrice(ModBlck::MappaIniezione, immagine);
    for (size_t i = 0; i <= 156; ++i) ASSERT_EQ(immagine[i], linea[i]) << i;
    EXPECT_NE(ModBlck::ByteConfigurazione[15] & 0x04, 0);
    EXPECT_EQ(ModMain::SchedaCorrente, 2);
    ASSERT_EQ(ModMain::RichiestaConnessione, 1);
    EXPECT_TRUE(mainwindow::AreaMappaDovuta.attiva);

    // The connection's read: the link set up again, the area read, the
    // owed line written back before anything shows it.
    dato("fault clear");
    ModBlck::MappaGas letta{};
    ModBlck::Configurazione16 cfg{};
    ASSERT_TRUE(kvrtest::RicollegaELeggiArea(letta, cfg));
    EXPECT_FALSE(mainwindow::AreaMappaDovuta.attiva);
    const std::vector<int32_t> ecuOra = rettaEcu();
    for (size_t i = 0; i <= 156; ++i) ASSERT_EQ(ecuOra[i], linea[i]) << i;
    EXPECT_EQ(ModBlck::MappaInTesto(letta), ModBlck::MappaInTesto(ModBlck::MappaIniezione));
  }
}

// An owed area is written back only into the ECU that still holds what the
// cut switch left; another map there (or other mode bytes) is left alone.
TEST_F(RettaEcuTest, AnOwedAreaNeverOverwritesAnotherMap) {
  ModBlck::MappaGas letta{};
  ModBlck::Configurazione16 cfg{};
  ASSERT_EQ(ModBlck::LeggiMappa(letta, cfg), 0);
  ModBlck::MappaGas estranea = letta;
  estranea[0][0] = static_cast<uint8_t>(letta[0][0] ^ 0x55);
  for (bool altriByte : {false, true}) {
    mainwindow::AreaMappaDovuta = {true, estranea, estranea, cfg};
    if (altriByte) {
      mainwindow::AreaMappaDovuta.lasciata = letta;
      mainwindow::AreaMappaDovuta.configurazione[15] ^= 0x04;
    }
    ModBlck::MappaGas copia = letta;
    EXPECT_TRUE(mainwindow::RestituisciAreaDovuta(copia, cfg));
    EXPECT_FALSE(mainwindow::AreaMappaDovuta.attiva);
    EXPECT_EQ(copia, letta);
  }
  ModBlck::MappaGas ora{};
  ASSERT_EQ(ModBlck::LeggiMappa(ora, cfg), 0);
  EXPECT_EQ(ora, letta);
}

TEST_F(RettaEcuTest, LinkLostWhileAButtonIsHeld) {
  retta->TxtXPos_Click(1);
  retta->PremiPulsante(Pulsante::Su);
  dato("unplug");
  QTest::qWait(300);
  retta->RilasciaPulsante(Pulsante::Su);
  EXPECT_FALSE(retta->PulsantePremuto());
  ASSERT_TRUE(QTest::qWaitFor([] { return ModMain::OperazioneRichiesta == 24; }, 5000));
  esegui();
  EXPECT_FALSE(scatole.empty());
  EXPECT_TRUE(retta->get<gui::Frame>("FRM_RetCtrl")->isEnabled());
  EXPECT_EQ(ModMain::OperazioneRichiesta, 0);
}

TEST_F(RettaEcuTest, PicturesInBothLanguages) {
  dato("key on");
  dato("engine start");
  for (int lingua2 : {0, 1}) {
    diz.SetIdLingua(static_cast<int16_t>(lingua2));
    const std::string sfx = lingua2 == 0 ? "-en" : "-it";
    mdi->SelezioneScheda(2);
    retta->CaricaLingua();
    retta->setGeometryTwips(0, 0, 12000, 7005);
    retta->Ridisponi_TabMod();
    retta->TxtXPos_Click(3);
    for (int i = 0; i < 16; ++i) {
      ASSERT_EQ(ModBlck::LeggiBloccoDaEcu(1), 0);
      ASSERT_EQ(ModBlck::LeggiBloccoDaEcu(2), 0);
      retta->VisualizzaPuntoInjTimeMod();
      QTest::qWait(30);
    }
    salva(retta, "line-page" + sfx + ".png");
    for (int vista : {0, 2, 3}) {
      compensa->Visualizza = vista;
      compensa->Parito = 2;
      mdi->SelezioneScheda(8);
      compensa->VisualizzaPuntoTabella();
      QApplication::processEvents();
      salva(compensa, "compensation-" + std::string(vista == 0 ? "tables" : vista == 2 ? "acceleration" : "sensitivity") +
                          sfx + ".png");
    }
    maps::FrmSelezAlim::AllApertura = [this, sfx](maps::FrmSelezAlim& d) {
      QApplication::processEvents();
      salva(&d, "fuel-feed" + sfx + ".png");
      d.CmdAnnulla_Click();
    };
    compensa->CmdRipristinaTutto_Click();
    mdi->SelezioneScheda(2);
  }
}

}  // namespace

namespace {

// A compensation edit the ECU acks but does not keep: a restart meets the
// read of the block after its write, so the ECU comes back on its flash
// copy. The box says so and that this change did not take, and the page
// shows the ECU's value before the box does: the sensitivity slider
// (block 3) and the MultiAir rpm threshold (block 15) alike.
TEST_F(RettaEcuTest, ACompensationEditTheEcuDoesNotKeepIsToldAndThePageShowsTheEcusValue) {
  compensa->Visualizza = 0;
  compensa->Parito = 2;
  mdi->SelezioneScheda(8);
  ModMain::RigheConfigSc = {"[Rpm Compensazione]", "1000|2000|3000"};
  compensa->RiempiComboSwitch(ModMain::RigheConfigSc);
  auto* sl = compensa->get<gui::Slider>("SldBadBit");
  auto* rpm = compensa->get<gui::ComboBox>("CmbRpmSoh");
  // What the page shows when the box comes.
  std::string mostrato;
  std::function<std::string()> leggiPagina;
  msgbox::setSink([&](const msgbox::Request& r) {
    scatole.push_back(r.text);
    mostrato = leggiPagina ? leggiPagina() : std::string();
    return msgbox::defaultAnswer(r.buttons);
  });
  auto voce = [this](int n) { return gui::textAfterMarker(testi, "[MDIFrm_ScritturaFallita]", n); };

  // The slider, taken with the mouse and moved one step with the arrow key.
  ASSERT_TRUE(sl->isVisible());
  const long primaSl = valoreEcu("3:48");
  dato("fault reset=500 cmd=0x0E after=1");
  QTest::mouseClick(sl, Qt::LeftButton, {}, sl->rect().center());
  QTest::keyClick(sl, sl->value() < sl->maximum() ? Qt::Key_Right : Qt::Key_Left);
  ASSERT_NE(sl->Value(), primaSl);
  compensa->RichiediAggiornamentoBlocco3();
  ASSERT_EQ(ModMain::OperazioneRichiesta, 7);
  scatole.clear();
  leggiPagina = [sl] { return std::to_string(sl->Value()); };
  esegui();
  EXPECT_EQ(valoreEcu("3:48"), primaSl);
  EXPECT_EQ(sl->Value(), primaSl);
  EXPECT_EQ(mostrato, std::to_string(primaSl));
  ASSERT_EQ(scatole.size(), 1u);
  EXPECT_NE(scatole[0].find(voce(6)), std::string::npos) << scatole[0];
  EXPECT_NE(scatole[0].find(voce(7) + " " + mainwindow::NomeSezioneUtente(testi, "[BLK_3]")), std::string::npos)
      << scatole[0];

  // The MultiAir rpm threshold, chosen in its list.
  if (!rpm->isVisible()) {
    dato("set 3:50=" + std::to_string(valoreEcu("3:50") | 0x10));
    dato("set 15:5=" + std::to_string(valoreEcu("15:5") & ~0x40));
    leggiTutto();
    // Away from the page and back: it lays out its views again.
    mdi->SelezioneScheda(16);
    mdi->SelezioneScheda(8);
  }
  // The installer archive's record the page switch queued after a write.
  if (ModMain::OperazioneRichiesta == 63) esegui();
  ASSERT_TRUE(rpm->isVisible());
  const long primaRpm = valoreEcu("15:86");
  const QString altro = primaRpm == 2000 ? QStringLiteral("3000") : QStringLiteral("2000");
  dato("fault reset=500 cmd=0x6E after=1");
  // The list opened with a click and the other threshold taken with the keys.
  const int da = rpm->ListIndex(), a = rpm->findText(altro);
  ASSERT_GE(a, 0);
  QTest::mouseMove(rpm, rpm->rect().center());
  QTest::mouseClick(rpm, Qt::LeftButton, {}, rpm->rect().center());
  ASSERT_TRUE(rpm->view()->isVisible());
  for (int i = da; i != a; i += a > da ? 1 : -1) QTest::keyClick(rpm->view(), a > da ? Qt::Key_Down : Qt::Key_Up);
  QTest::keyClick(rpm->view(), Qt::Key_Return);
  ASSERT_EQ(ModMain::OperazioneRichiesta, 54) << rpm->currentText().toStdString();
  scatole.clear();
  leggiPagina = [rpm] { return rpm->currentText().toStdString(); };
  esegui();
  EXPECT_EQ(valoreEcu("15:86"), primaRpm);
  EXPECT_NE(mostrato, altro.toStdString());
  EXPECT_NE(rpm->currentText(), altro);
  ASSERT_EQ(scatole.size(), 1u);
  EXPECT_NE(scatole[0].find(voce(7) + " " + mainwindow::NomeSezioneUtente(testi, "[BLK_6]")), std::string::npos)
      << scatole[0];
  ModMain::RigheConfigSc.clear();
}

}  // namespace
