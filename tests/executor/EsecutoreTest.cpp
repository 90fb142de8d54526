// The operation executor against the recording bridge: for each code the
// ECU commands in their order, the archive mark, the boxes and the
// follow-up code; the same codes with an ECU the bridge cannot reach; and
// the rows' page refreshes and special cases.
#include <algorithm>
#include <stdexcept>

#include "SupportoEsecutore.h"
#include "core/ConfigIni.h"
#include "mainwindow/GlobaliFinestra.h"
#include "mainwindow/ModBlckImmagine.h"
#include "mainwindow/ProcedureTester.h"

using namespace esectest;
using V = std::vector<int>;
using S = std::vector<std::string>;

namespace {

// Negative entries stand for the read command of block -n.
V risolvi(const V& v) {
  V r;
  for (int c : v) r.push_back(c < 0 ? lettura(static_cast<size_t>(-c)) : c);
  return r;
}

// A prepared write of a block: its current values with the write command.
std::string scrittura(size_t blocco, int comando) {
  std::string dati;
  ModBlck::CodificaBlocco(dati, ModBlck::BlocchiEcu[blocco]);
  return ModBlck::ComponiPacchetto(0x41, 0x02, comando, dati);
}

struct Caso {
  int32_t codice;
  V comandi;        // ECU commands with a reachable ECU
  bool archivia;    // ModificaDaArchiviare set
  int32_t seguito;  // code left pending after a good run
  // With an unreachable ECU: the boxes and the code left pending.
  S scatoleGuasto;
  int32_t seguitoGuasto;
};

const V kScrivi2 = {-2, 0x10, -2};
const V kScrivi3 = {-3, 0x11, -3};
const V kScrivi14 = {-14, 0x63, -14};
const V kScrivi15 = {-15, 0x6F, -15};
const V kCampioni = {0x1B, 0x1C, 0x20, 0x1F};

V unisci(std::initializer_list<V> parti) {
  V r;
  for (const V& p : parti) r.insert(r.end(), p.begin(), p.end());
  return r;
}

const S k29 = {"Entry 29"};
// A map write that met no ECU: no piece named before the ECU can be read
// again, and the map shown as the ECU last confirmed it (the dictionary of
// these tests lacks the texts).
const S kMappaNonPresa = {
    "The link to the ECU was lost: this page shows the map the ECU held before the write, and the map it holds once "
    "it has been read again."};

std::vector<Caso> casi() {
  return {
      {1, unisci({kScrivi2, {0x32, 0x31}, kScrivi14, kScrivi3}), true, 0, S(4, "Entry 29"), 0},
      {2, {-3}, false, 0, {}, 0},
      {4, {0x14, -4}, false, 0, k29, 0},
      {7, kScrivi3, true, 0, k29, 0},
      // The configuration bytes code 1 wrote and read back are known: not sent again.
      {11, unisci({V(5, 0x13), V(5, 0x12)}), true, 0, kMappaNonPresa, 0},
      {14, {0x3D, -6}, true, 0, k29, 0},
      {16, unisci({kScrivi3, {0x3B, -9}}), true, 0, S(2, "Entry 29"), 0},
      {20, {}, false, 1, {}, 1},
      {21, {-12, 0x45, -12}, true, 0, k29, 0},
      {22, {-4}, false, 0, {}, 0},
      // A failed axis write is not followed by the map write.
      {23, {0x4C, 0x4C, 0x4F, 0x4F, 0x4B, 0x4B, 0x4E, 0x4E}, true, 11, {"Entry 9"}, 0},
      {25, unisci({kScrivi2, kScrivi3, kScrivi15}), true, 0, k29, 0},
      {27, kScrivi2, true, 0, k29, 0},
      {28, {0x32, 0x31}, true, 0, k29, 0},
      {29, {-10}, false, 0, k29, 0},
      {30, {0x3F}, false, 0, k29, 0},
      {31, unisci({{0x1D, 0x3F}, kCampioni}), false, 0, S(3, "Entry 29"), 0},
      {32, unisci({{0x1E, 0x40, 0x3F}, kCampioni}), true, 0, S(4, "Entry 29"), 0},
      {33, kCampioni, false, 0, k29, 0},
      {36, unisci({kScrivi3, {0x32, 0x31}, kScrivi2}), true, 0, S(3, "Entry 29"), 0},
      {39, {0x32, 0x31}, true, 0, k29, 0},
      {49, unisci({kScrivi14, kScrivi14}), true, 0, k29, 0},
      {54, kScrivi15, true, 0, k29, 0},
      {56, {0x5C, -15}, false, 54, k29, 0},
      // 57 stops at its first failed write: one box, block 15 left alone.
      {57, unisci({kScrivi3, kScrivi15}), true, 0, S(1, "Entry 9"), 0},
      {59, {0x5C, -15}, false, 0, k29, 0},
      {60, {0x5C, -15}, false, 0, k29, 0},
      {63, {}, false, 0, {}, 0},  // nothing to record without an archive
      {64, {0x65, 0x65}, false, 0, k29, 0},
      {65, {0x64, 0x64}, false, 0, k29, 0},
      {66, {0x67, 0x67}, false, 0, k29, 0},
      {67, {0x66, 0x66}, false, 0, k29, 0},
      {68, {0x87}, false, 0, k29, 0},
      {69, {0x86}, false, 0, k29, 0},
      {70, {0x88}, false, 0, k29, 0},
      {71, {0x84, 0x85}, false, 0, k29, 0},
      {72, {0x68, 0x68, 0x67, 0x67}, false, 0, k29, 0},
      {73, {0x68, 0x68, 0x67, 0x67}, false, 0, k29, 0},
      {74, {0x89, 0x89, 0x65, 0x65}, false, 0, k29, 0},
      {86, unisci({kScrivi14, kScrivi14}), true, 7, k29, 0},
      {87, {-19, 0x93, -19}, true, 0, k29, 0},
      {88, {-18}, false, 0, k29, 0},
      {89, {-19}, false, 0, k29, 0},
      {96, {0x1D}, true, 0, k29, 0},
      {99, {-20, 0x9C, -20}, true, 0, {"Entry 41"}, 0},
      {102, {-12, 0x45, -12, -20, 0x9C, -20}, true, 0, {"Entry 29", "Entry 41"}, 0},
      {103, {}, false, 0, {}, 0},  // the firmware has no selective clearing
      {104, {}, false, 0, {}, 0},
      {3, {}, false, 0, k29, 0},
      {26, {}, false, 0, k29, 0},
      {100, {}, false, 0, k29, 0},
  };
}

// What the pages prepare before queuing: the adaptive tables whole, a
// prepared block-6 frame, and axes that agree with the ECU's vectors.
void prepara(const fintobridge::Ecu& ecu) {
  ModBlck::TabellaTBenzExt = std::string(240, '\x01');
  ModBlck::TabellaTRisultExt = std::string(240, '\x02');
  ModBlck::MascheraCelleBloccate = std::string(30, '\0');
  ModBlck::TramaScritturaBlocco6 = scrittura(6, 0x3D);
  std::copy(ecu.rpm.begin(), ecu.rpm.end(), ModBlck::VettoreRpm.begin());
  std::copy(ecu.tinj.begin(), ecu.tinj.end(), ModBlck::VettoreTInj.begin());
  ASSERT_TRUE(ModBlck::VerificaAssi(ModBlck::VettoreRpm, ModBlck::VettoreTInj, ModBlck::AsseRpm, ModBlck::AsseTInj, true));
}

}  // namespace

TEST_F(EsecutoreTest, EveryCodeSendsItsCommandsInOrderAndEndsWithItsFollowUp) {
  for (const Caso& c : casi()) {
    SCOPED_TRACE("code " + std::to_string(c.codice));
    bridge->registro.clear();
    scatole.clear();
    prepara(bridge->ecu);
    ModMain::ModificaDaArchiviare = 0;
    esegui(c.codice);
    EXPECT_EQ(comandi(), risolvi(c.comandi));
    const bool scatolaAttesa = c.codice == 3 || c.codice == 26 || c.codice == 100;
    EXPECT_EQ(testi(), scatolaAttesa ? k29 : S{});
    EXPECT_EQ(ModMain::ModificaDaArchiviare == -1, c.archivia);
    EXPECT_EQ(ModMain::OperazioneRichiesta, c.seguito);
    EXPECT_EQ(ModMain::StatoConnessione, 2);
    EXPECT_EQ(ModPipe::BancoCorrente, 0) << "the bridge's mode given back";
  }
}

TEST_F(EsecutoreTest, WithTheEcuUnreachableEveryFailingStepShowsItsBoxAndNoFollowUpOfSuccess) {
  ecuIrraggiungibile();
  for (const Caso& c : casi()) {
    SCOPED_TRACE("code " + std::to_string(c.codice));
    scatole.clear();
    prepara(bridge->ecu);
    esegui(c.codice);
    EXPECT_EQ(testi(), c.codice == 3 || c.codice == 26 || c.codice == 100 ? k29 : c.scatoleGuasto);
    EXPECT_EQ(ModMain::OperazioneRichiesta, c.seguitoGuasto);
    EXPECT_EQ(ModPipe::BancoCorrente, 0) << "the bridge's mode given back";
  }
}

TEST_F(EsecutoreTest, BoxTitlesAreTheProgramsOrEntryZero) {
  ecuIrraggiungibile();
  esegui(7);
  esegui(87);
  esegui(99);
  ASSERT_EQ(scatole.size(), 3u);
  EXPECT_EQ(scatole[0].title, "KVR");
  EXPECT_EQ(scatole[1].title, "KVR Test");
  EXPECT_EQ(scatole[2].title, "KVR Test");
  for (const auto& s : scatole) {
    EXPECT_EQ(s.icon, msgbox::Icon::None);
    EXPECT_EQ(s.buttons, msgbox::Buttons::Ok);
  }
}

TEST_F(EsecutoreTest, FollowUpChainsRunOnLaterTicks) {
  // 20 then 1: the default adaptation set is written by code 1.
  esegui(20);
  EXPECT_EQ(mdi->inizializzazioniObd, 1);
  ASSERT_EQ(ModMain::OperazioneRichiesta, 1);
  bridge->registro.clear();
  mdi->Timer1_Timer();
  EXPECT_EQ(comandi(), risolvi(unisci({kScrivi2, {0x32, 0x31}, kScrivi14, kScrivi3})));
  EXPECT_EQ(ModMain::OperazioneRichiesta, 0);
  const auto scritto = bridge->con(0x63);
  ASSERT_EQ(scritto.size(), 1u);
  // Value 1 of block 14 := element 15 of the default set, as the ECU got it.
  EXPECT_EQ(ModBlck::ValoreBlocco(14, 1), ModMain::DefaultAdattamentoObd[15]);

  // 86 then 7 when the second write went through.
  esegui(86);
  ASSERT_EQ(ModMain::OperazioneRichiesta, 7);
  mdi->Timer1_Timer();
  EXPECT_EQ(ModMain::OperazioneRichiesta, 0);
}

TEST_F(EsecutoreTest, Code86WhoseSecondWriteFailsHasNoFollowUp) {
  // The first write's three frames pass, the second write's first read fails.
  bridge->fallisciAlla = 3;
  esegui(86);
  EXPECT_EQ(ModMain::OperazioneRichiesta, 0);
  EXPECT_EQ(testi(), k29);
}

TEST_F(EsecutoreTest, Code25StopsAtTheFirstFailedWriteButStillRefreshes) {
  ModMain::SchedaCorrente = 17;
  bridge->fallisciComando = 0x10;
  esegui(25);
  EXPECT_EQ(testi(), k29);
  EXPECT_EQ(bridge->con(0x11).size(), 0u);
  EXPECT_EQ(bridge->con(0x6F).size(), 0u);
  // The page shows the image again (once for the failed write, once by the row).
  const S visto = chiamate({"FRM_KVRCommutazione"});
  EXPECT_FALSE(visto.empty());
  for (const auto& c : visto) EXPECT_EQ(c, "FRM_KVRCommutazione.AggiornaSelezioni(1)");
}

// The ECU kept its axes: the map resampled for the new ones is not written,
// and the image goes back to the ECU's axes (read back) and to the map the
// axis editor left behind.
TEST_F(EsecutoreTest, Code23WhoseTableWriteFailsGoesBackToTheEcusAxesAndWritesNoMap) {
  prepara(bridge->ecu);
  const auto asseEcu = ModBlck::AsseRpm;
  ModBlck::MappaIniezione[0][0] = 7;
  const auto mappaEcu = ModBlck::MappaIniezione;
  ModAssi::PrimaDellaScrittura = {true, ModBlck::VettoreRpm, ModBlck::VettoreTInj, mappaEcu};
  ModBlck::AsseRpm[3] = static_cast<uint8_t>(ModBlck::AsseRpm[3] - 1);
  ModBlck::MappaIniezione[0][0] = 9;  // resampled for the new axes
  bridge->fallisciComando = 0x4C;
  esegui(23);
  EXPECT_EQ(testi(), S{"Entry 9"});
  EXPECT_EQ(ModBlck::AsseRpm, asseEcu);
  EXPECT_EQ(ModBlck::MappaIniezione, mappaEcu);
  EXPECT_FALSE(ModAssi::PrimaDellaScrittura.valida);
  EXPECT_EQ(ModMain::OperazioneRichiesta, 0);
  EXPECT_EQ(bridge->con(0x13).size(), 0u);
  EXPECT_EQ(chiamate({"FrmMatrix", "FRM_KVRCarburazione"}),
            (S{"FrmMatrix.CaricaMatriceInGriglia", "FRM_KVRCarburazione.CaricaMatriceInGriglia",
               "FRM_KVRCarburazione.CaricaMatriceInTextEasy", "FrmMatrix.AbilitaTasti",
               "FRM_KVRCarburazione.AbilitaTasti", "FrmMatrix.CaricaAssiInMatrice",
               "FRM_KVRCarburazione.CaricaAssiInMatrice"}));
}

TEST_F(EsecutoreTest, MapCodesRefreshTheGridsAndSwitchToTheModesPage) {
  ModBlck::ByteConfigurazione[15] = 0x08;
  ModBlck::ByteConfigurazioneScrittura[15] = 0x08;
  esegui(50);
  EXPECT_EQ(ModMain::SchedaCorrente, 19);
  const S griglie = chiamate({"FrmMatrix", "FRM_KVRCarburazione"});
  EXPECT_EQ(S(griglie.begin(), griglie.begin() + 5),
            (S{"FrmMatrix.CaricaMatriceInGriglia", "FRM_KVRCarburazione.CaricaMatriceInGriglia",
               "FRM_KVRCarburazione.CaricaMatriceInTextEasy", "FrmMatrix.AbilitaTasti",
               "FRM_KVRCarburazione.AbilitaTasti"}));
  // Every map piece is sent, then block 15 and the configuration bytes.
  EXPECT_EQ(bridge->con(0x13).size(), 5u);
  EXPECT_EQ(bridge->con(0x6F).size(), 1u);

  ModBlck::ByteConfigurazioneScrittura[15] = 0;
  esegui(58);
  EXPECT_EQ(ModMain::SchedaCorrente, 12);
  esegui(51);
  EXPECT_EQ(ModMain::SchedaCorrente, 2);
}

TEST_F(EsecutoreTest, ACodeStoredDirectlyDuringAWaitDoesNotChangeTheRow) {
  // The mini-map stores 104 while a map piece is on its way.
  bridge->sostituisci = [](const std::string& f) -> std::string {
    if (static_cast<uint8_t>(f[3]) == 0x13) ModMain::OperazioneRichiesta = 104;
    return {};
  };
  ModBlck::ByteConfigurazioneScrittura[15] = 0x08;
  esegui(50);
  EXPECT_EQ(bridge->con(0x6F).size(), 1u);
  EXPECT_EQ(ModMain::SchedaCorrente, 19);
  EXPECT_EQ(ModMain::OperazioneRichiesta, 0);
}

TEST_F(EsecutoreTest, FileCodesEmptyTheirNameAfterSuccessAndFailure) {
  ModMain::FileConfigurazioneDaCaricare = "/nonexistent/file.cqn";
  esegui(17);
  const S dopoCarica = testi();
  EXPECT_EQ(std::count(dopoCarica.begin(), dopoCarica.end(), "Entry 29"), 1);
  EXPECT_TRUE(ModMain::FileConfigurazioneDaCaricare.empty());
  EXPECT_EQ(ModMain::RichiestaConnessione, 0) << "a failed load reads nothing again";
  ModMain::FileConfigurazioneDaSalvare = "/nonexistent/dir/out.cqn";
  esegui(8);
  const S t = testi();
  // The save's own box, naming the file it did not save.
  ASSERT_EQ(t.size(), dopoCarica.size() + 1);
  EXPECT_NE(t.back().find("/nonexistent/dir/out.cqn"), std::string::npos) << t.back();
  EXPECT_TRUE(ModMain::FileConfigurazioneDaSalvare.empty());
}

TEST_F(EsecutoreTest, Code1RefreshesTheObdPageInItsOrder) {
  ModMain::SchedaCorrente = 7;
  esegui(1);
  EXPECT_EQ(chiamate({"FrmObd"}),
            (S{"FrmObd.AggiornaSelezioniObd",  // block 3's own refresh
               "FrmObd.AzzeraRiferimenti", "FrmObd.AggiornaVisualizzazioni(1)", "FrmObd.AggiornaParametriObd",
               "FrmObd.AggiornaSelezioniObd", "FrmObd.Form_Resize"}));
}

TEST_F(EsecutoreTest, Code12WritesTheEcuButLeavesNoArchiveMark) {
  esegui(12);
  EXPECT_EQ(ModMain::ModificaDaArchiviare, 0);
  ecuIrraggiungibile();
  esegui(7);
  EXPECT_EQ(ModMain::ModificaDaArchiviare, -1) << "marked also when the write fails";
}

TEST_F(EsecutoreTest, Code63RecordsTheTuningTypeOnceAndWritesBlock17) {
  std::vector<int32_t> tipi;
  ModArchivioDatiInstallatore::RegistraIntervento = [&tipi](int32_t tipo) -> int16_t {
    tipi.push_back(tipo);
    return tipi.size() == 1 ? -1 : 0;
  };
  ModMain::TaraturaDaArchiviare = -1;
  esegui(63);
  esegui(63);
  EXPECT_EQ(tipi, (std::vector<int32_t>{1, 0}));
  EXPECT_EQ(ModMain::TaraturaDaArchiviare, 0);
  EXPECT_EQ(comandi(), risolvi({-17, 0x52, -17}));
}

TEST_F(EsecutoreTest, Code48ClearsTheSlotAndRefreshesTheOpenArchiveWindow) {
  mdi->Finestra("FrmArchivioDatiInstallatore");
  int32_t slot = -5;
  ModArchivioDatiInstallatore::CancellaIntervento = [&slot](int32_t s) -> int16_t {
    slot = s;
    return -1;
  };
  ModMain::RecordArchivioDaCancellare = 3;
  esegui(48);
  EXPECT_EQ(slot, 3);
  EXPECT_EQ(chiamate({"FrmArchivioDatiInstallatore"}), S{"FrmArchivioDatiInstallatore.AggiornaInfo"});
  mwtest::Registro().clear();
  ecuIrraggiungibile();
  esegui(48);
  EXPECT_EQ(testi(), S{"Entry 9"});
  EXPECT_TRUE(chiamate({"FrmArchivioDatiInstallatore"}).empty());
}

TEST_F(EsecutoreTest, ScanToolRowsGiveTheWindowBack) {
  mainwindow::PaginaMDI* tester = mdi->Finestra("FrmTester");
  tester->setEnabled(false);
  mainwindow::PaginaMDI* visto = nullptr;
  ModTester::LeggiFreezeFrame = [&visto](mainwindow::PaginaMDI* f) { visto = f; };
  esegui(90);
  EXPECT_EQ(visto, tester);
  EXPECT_TRUE(tester->isEnabled());
  esegui(93);
  EXPECT_EQ(chiamate({"FrmObd"}), S{"FrmObd.AggiornaElencoErroriSelettiviOBD"});
}

TEST_F(EsecutoreTest, Code103ReadsBlock21OnlyWithSelectiveClearing) {
  ModMain::FunzioneCancErrSel = -1;
  esegui(103);
  EXPECT_EQ(comandi(), risolvi({-21}));
}

TEST_F(EsecutoreTest, Code41ClearsTheEmulationBitWhenTheEmulationIsOff) {
  // The ECU answers block 2 with the emulation bit on and block 3 with no
  // emulation (value 38 = 0); the image already shows the bit.
  ModBlck::BlocchiEcu[2].Valori[2] = 0x10;
  bridge->sostituisci = [](const std::string& f) -> std::string {
    const int cmd = static_cast<uint8_t>(f[3]);
    if (cmd != lettura(2) && cmd != lettura(3)) return {};
    BloccoEcu b = ModBlck::BlocchiEcu[cmd == lettura(2) ? 2 : 3];
    if (cmd == lettura(2))
      b.Valori[2] = 0x10;
    else
      b.Valori[38] = 0;
    return ModBlck::ComponiRispostaBlocco(b, cmd);
  };
  esegui(41);
  const auto scritto = bridge->con(0x10);
  ASSERT_EQ(scritto.size(), 1u);
  BloccoEcu b = ModBlck::BlocchiEcu[2];
  // The write's payload is block 2 encoded: decode it back through a frame.
  ModBlck::DecodificaBlocco(ModBlck::ComponiRisposta(lettura(2), scritto[0].payload()), b);
  EXPECT_EQ(b.Valori[2] & 0x10, 0);
  EXPECT_EQ(ModBlck::ModificheBlocco2[0].Indice, -1);
}

TEST_F(EsecutoreTest, APrepareFrameForTheSaveToFlashIsSentFirst) {
  ModBlck::AttesaGlobaleUsec = 250000;
  ModBlck::MolAttesaGlobale = 20;
  ModBlck::TramaScritturaBlocco5 = scrittura(5, 0x2C);
  esegui(19);
  EXPECT_EQ(comandi(), risolvi({0x2C, 0x15, -5}));
  EXPECT_TRUE(scatole.empty());
}

// A procedure that breaks off with an exception: the box, then the code cleared.
TEST_F(EsecutoreTest, ARunTimeFailureShowsTheGenericBoxAndClearsTheCode) {
  ModTester::LeggiFreezeFrame = [](mainwindow::PaginaMDI*) { throw std::runtime_error("grid missing"); };
  esegui(90);
  EXPECT_EQ(testi(), k29);
  EXPECT_EQ(ModMain::OperazioneRichiesta, 0);
  EXPECT_EQ(ModMain::StatoConnessione, 2);
  ModArchivioDatiInstallatore::RegistraIntervento = [](int32_t) -> int16_t { throw std::bad_alloc(); };
  esegui(63);
  EXPECT_EQ(testi(), S(2, "Entry 29"));
  EXPECT_EQ(ModMain::OperazioneRichiesta, 0);
}
