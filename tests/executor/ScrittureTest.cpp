// The pending-edit block writes and the single-purpose procedures against
// the recording bridge: what is written, what the image and the list keep
// after each kind of failure, and the bridge's mode and answer wait.
#include <QTemporaryDir>
#include <fstream>

#include "SupportoEsecutore.h"
#include "core/ModGlobFunct.h"
#include "mainwindow/GlobaliFinestra.h"

using namespace esectest;
using L = std::vector<ParametroScrittura>;

namespace {

// The values a write frame carries, decoded through the block's layout.
std::vector<int32_t> valoriScritti(size_t blocco, const fintobridge::Voce& v) {
  BloccoEcu b = ModBlck::BlocchiEcu[blocco];
  ModBlck::DecodificaBlocco(ModBlck::ComponiRisposta(lettura(blocco), v.payload()), b);
  return b.Valori;
}

std::vector<std::string> payloadIstruzione(const fintobridge::Bridge& b, int istruzione) {
  std::vector<std::string> r;
  for (const auto& v : b.registro)
    if (v.istruzione == istruzione) r.push_back(v.dati);
  return r;
}

}  // namespace

TEST_F(EsecutoreTest, EditsAreAppliedInListOrderAndTheListEmptiesAfterAGoodWrite) {
  ModBlck::ModificheBlocco2 = {{-1, -1, 0}, {0x40, 2, 0}, {1, 2, 0x04}, {0, 2, 0x40}, {7, 3, -5}, {9, -3, 0}};
  EXPECT_EQ(mdi->ScriviBlocco2(), -1);
  const auto scritti = bridge->con(0x10);
  ASSERT_EQ(scritti.size(), 1u);
  const auto v = valoriScritti(2, scritti[0]);
  EXPECT_EQ(v[2], 0x04);  // stored 0x40, bit 0x04 set, bit 0x40 cleared
  EXPECT_EQ(v[3], 7);     // a mask below 1 stores the value whole
  EXPECT_EQ(ModBlck::ModificheBlocco2.size(), 1u);
  EXPECT_EQ(ModBlck::ModificheBlocco2[0].Indice, -1);
  // The image is what the read-back brought.
  EXPECT_EQ(ModBlck::BlocchiEcu[2].Valori[2], 0x04);
  EXPECT_EQ(ModBlck::BlocchiEcu[2].RispostaGrezza, ModBlck::ComponiRisposta(lettura(2), bridge->ecu.blocchi[lettura(2)]));
  // Direct mode around the exchanges, the saved mode given back.
  EXPECT_EQ(payloadIstruzione(*bridge, 4), (std::vector<std::string>{"\x02", std::string(1, '\0')}));
}

TEST_F(EsecutoreTest, AnEmptyListRewritesTheValuesJustRead) {
  EXPECT_EQ(mdi->ScriviBlocco15(), -1);
  EXPECT_EQ(bridge->comandi(), (std::vector<int>{lettura(15), 0x6F, lettura(15)}));
  const auto scritti = bridge->con(0x6F);
  EXPECT_EQ(scritti[0].payload().size(), bridge->ecu.blocchi[lettura(15)].size());
}

TEST_F(EsecutoreTest, AnIndexPastTheBlockWritesNothingAndKeepsTheList) {
  const int32_t oltre = static_cast<int32_t>(ModBlck::BlocchiEcu[12].Valori.size());
  ModBlck::ModificheBlocco12 = {{5, oltre, 0}};
  EXPECT_EQ(mdi->ScriviBlocco12(), 0);
  EXPECT_EQ(bridge->comandi(), std::vector<int>{lettura(12)});
  EXPECT_EQ(ModBlck::ModificheBlocco12.size(), 1u);
  EXPECT_EQ(ModPipe::BancoCorrente, 0);
}

// The bridge gave up on the ECU (link status 0) at each exchange in turn:
// the write fails at that step, the list stays, the mode comes back, and
// the image never shows the edit the ECU did not confirm.
TEST_F(EsecutoreTest, ALinkStatusOtherThanOneIsAFailedWriteAtEveryStep) {
  using P = mainwindow::MDIFrm::PassoFallito;
  const P attesi[3] = {P::PrimaDellInvio, P::Scrittura, P::Rilettura};
  for (int passo = 0; passo < 3; ++passo) {
    SCOPED_TRACE("failing exchange " + std::to_string(passo));
    bridge.reset();  // one stand-in at a time: each unplugs the seam when it goes
    bridge = std::make_unique<fintobridge::Bridge>();
    ModBlck::BlocchiEcu[2].Valori[3] = 0;
    ModBlck::BlocchiEcu[2].RispostaGrezza = "before";
    ModBlck::ModificheBlocco2 = {{77, 3, 0}};
    bridge->fallisciAlla = passo;
    EXPECT_EQ(mdi->ScriviBlocco2(), 0);
    EXPECT_EQ(mdi->UltimaScritturaFallita(), attesi[passo]);
    EXPECT_EQ(ModBlck::ModificheBlocco2.size(), 1u);
    EXPECT_EQ(ModBlck::ModificheBlocco2[0].Valore, 77);
    EXPECT_NE(ModBlck::BlocchiEcu[2].Valori[3], 77);
    EXPECT_EQ(ModBlck::BlocchiEcu[2].RispostaGrezza, "before");
    EXPECT_EQ(payloadIstruzione(*bridge, 4).back(), std::string(1, '\0'));
    EXPECT_EQ(ModPipe::BancoCorrente, 0);
  }
}

TEST_F(EsecutoreTest, ACorruptAnswerIsNeverDecodedIntoTheImage) {
  ModBlck::BlocchiEcu[3].Valori[1] = 4;
  ModBlck::BlocchiEcu[3].RispostaGrezza = "before";
  ModBlck::ModificheBlocco3 = {{6, 1, 0}};
  // The read-back comes with a length byte that lies.
  int letture = 0;
  bridge->sostituisci = [&letture](const std::string& f) -> std::string {
    if (static_cast<uint8_t>(f[3]) != lettura(3) || ++letture < 2) return {};
    return std::string("\x42\x01\x30\x0E\x00\x01\x02", 7);
  };
  EXPECT_EQ(mdi->ScriviBlocco3(), 0);
  EXPECT_EQ(ModBlck::BlocchiEcu[3].RispostaGrezza, "before");
  EXPECT_EQ(ModBlck::ModificheBlocco3.size(), 1u);
}

TEST_F(EsecutoreTest, EditsAddedWhileTheWriteWaitsStayForTheNextWrite) {
  ModBlck::ModificheBlocco14 = {{3, 30, 0}};
  // A page handler runs inside the wait of the write frame and adds an edit.
  bridge->sostituisci = [](const std::string& f) -> std::string {
    if (static_cast<uint8_t>(f[3]) == 0x63) ModBlck::ModificheBlocco14.push_back({4, 31, 0});
    return {};
  };
  EXPECT_EQ(mdi->ScriviBlocco14(), -1);
  ASSERT_EQ(ModBlck::ModificheBlocco14.size(), 1u);
  EXPECT_EQ(ModBlck::ModificheBlocco14[0].Indice, 31);
  EXPECT_EQ(ModBlck::ModificheBlocco14[0].Valore, 4);
  // The next write sends it.
  bridge->sostituisci = nullptr;
  EXPECT_EQ(mdi->ScriviBlocco14(), -1);
  EXPECT_EQ(valoriScritti(14, bridge->con(0x63).back())[31], 4);
  EXPECT_EQ(ModBlck::ModificheBlocco14[0].Indice, -1);
}

TEST_F(EsecutoreTest, AFailedRestoreIsTriedTwiceAndCountsAsFailure) {
  ModBlck::ModificheBlocco20 = {{1, 0, 0}};
  int modi = 0;
  fintobridge::Bridge* b = bridge.get();
  ModPipe::SostitutoBridge = [b, &modi](int32_t istr, const std::string& dati) -> std::string {
    // The second mode switch (the restore) gets a malformed answer.
    if (istr == 4 && ++modi == 2) {
      b->registro.push_back({istr, dati});
      return std::string("\x00\x05\x04", 3);
    }
    return b->servi(istr, dati);
  };
  EXPECT_EQ(mdi->ScriviBlocco20(), 0);
  EXPECT_EQ(payloadIstruzione(*bridge, 4), (std::vector<std::string>{"\x02", std::string(1, '\0'), std::string(1, '\0')}));
  EXPECT_EQ(ModBlck::ModificheBlocco20.size(), 1u);
  EXPECT_EQ(ModBlck::ModificheBlocco20[0].Indice, 0);
}

TEST_F(EsecutoreTest, Block19ReadOnlySendsNoWriteAndKeepsItsEdits) {
  ModBlck::ModificheBlocco19 = {{1, 20, 0}};
  EXPECT_EQ(mdi->ScriviBlocco19(-1), -1);
  EXPECT_EQ(bridge->comandi(), std::vector<int>{lettura(19)});
  EXPECT_EQ(ModBlck::ModificheBlocco19.size(), 1u);
  EXPECT_EQ(ModBlck::ModificheBlocco19[0].Indice, 20);
  EXPECT_FALSE(ModBlck::BlocchiEcu[19].RispostaGrezza.empty());
}

TEST_F(EsecutoreTest, Block3WriteSetsTheRpmFactorAndRefreshesTheVisiblePage) {
  // The ECU reads back 4 cylinders (value 1) and divisor 2 (value 0).
  bridge->sostituisci = [](const std::string& f) -> std::string {
    if (static_cast<uint8_t>(f[3]) != lettura(3)) return {};
    BloccoEcu b = ModBlck::BlocchiEcu[3];
    b.Valori[0] = 2;
    b.Valori[1] = 4;
    return ModBlck::ComponiRispostaBlocco(b, lettura(3));
  };
  ModMain::SchedaCorrente = 3;
  EXPECT_EQ(mdi->ScriviBlocco3(), -1);
  EXPECT_FLOAT_EQ(ModBlck::FattoreRpm, ModBlck::CalcolaFattoreRpm(4, 2));
  EXPECT_EQ(chiamate({"FrmInjSetPopUp", "FRM_KVRCommutazione"}),
            (std::vector<std::string>{"FrmInjSetPopUp.AggiornaSelezioni(1)", "FRM_KVRCommutazione.AggiornaSelezioni(1)"}));
}

// ---- Single-purpose procedures ----

TEST_F(EsecutoreTest, SaveToFlashLengthensTheWaitAroundTheSaveOnly) {
  ModBlck::AttesaGlobaleUsec = 250000;
  ModBlck::MolAttesaGlobale = 20;
  EXPECT_EQ(mdi->SalvaInFlashELeggiBlocco5(ModBlck::ComponiPacchetto(0x41, 0x02, 0x2C, std::string(4, '\1'))), -1);
  EXPECT_EQ(payloadIstruzione(*bridge, 8),
            (std::vector<std::string>{std::string("\x88\x13\x00\x00", 4), std::string("\xFA\x00\x00\x00", 4)}));
  EXPECT_EQ(bridge->comandi(), (std::vector<int>{0x2C, 0x15, lettura(5)}));
  EXPECT_EQ(payloadIstruzione(*bridge, 4).back(), std::string(1, '\0'));
}

TEST_F(EsecutoreTest, AFailedSaveGivesTheNormalWaitThenTheModeBack) {
  ModBlck::AttesaGlobaleUsec = 250000;
  ModBlck::MolAttesaGlobale = 20;
  ModBlck::BlocchiEcu[5].RispostaGrezza = "before";
  bridge->fallisciComando = 0x15;
  EXPECT_EQ(mdi->SalvaInFlashELeggiBlocco5(ModBlck::ComponiPacchetto(0x41, 0x02, 0x2C, std::string(4, '\1'))), 0);
  ASSERT_GE(bridge->registro.size(), 2u);
  const auto& penultima = bridge->registro[bridge->registro.size() - 2];
  const auto& ultima = bridge->registro.back();
  EXPECT_EQ(penultima.istruzione, 8);
  EXPECT_EQ(penultima.dati, std::string("\xFA\x00\x00\x00", 4));
  EXPECT_EQ(ultima.istruzione, 4);
  EXPECT_EQ(ModBlck::BlocchiEcu[5].RispostaGrezza, "before");

  // A good save whose block-5 read fails: block 5 keeps its content.
  bridge.reset();
  bridge = std::make_unique<fintobridge::Bridge>();
  bridge->fallisciComando = lettura(5);
  EXPECT_EQ(mdi->SalvaInFlashELeggiBlocco5(ModBlck::ComponiPacchetto(0x41, 0x02, 0x2C, std::string(4, '\1'))), 0);
  EXPECT_EQ(ModBlck::BlocchiEcu[5].RispostaGrezza, "before");
}

TEST_F(EsecutoreTest, SingleBlockReadsLeaveTheImageOnFailure) {
  ModBlck::BlocchiEcu[10].RispostaGrezza = "ten";
  ModBlck::BlocchiEcu[18].RispostaGrezza = "eighteen";
  ecuIrraggiungibile();
  EXPECT_NE(mdi->LeggiBlocco10(), 0);
  EXPECT_EQ(mdi->LeggiBlocco18(), 0);
  EXPECT_EQ(ModBlck::BlocchiEcu[10].RispostaGrezza, "ten");
  EXPECT_EQ(ModBlck::BlocchiEcu[18].RispostaGrezza, "eighteen");
  EXPECT_TRUE(payloadIstruzione(*bridge, 4).empty()) << "read in the bridge's present mode";
}

TEST_F(EsecutoreTest, Block21IsKeptOnlyWithItsListBit) {
  ModBlck::BlocchiEcu[21].RispostaGrezza = "old";
  bridge->ecu.blocchi[lettura(21)][0] = 0x00;
  EXPECT_EQ(mdi->LeggiOBDInfoError(), -1);
  EXPECT_EQ(ModBlck::BlocchiEcu[21].RispostaGrezza, "old");
  bridge->ecu.blocchi[lettura(21)][0] = 0x08;
  EXPECT_EQ(mdi->LeggiOBDInfoError(), -1);
  EXPECT_NE(ModBlck::BlocchiEcu[21].RispostaGrezza, "old");
  EXPECT_EQ(ModBlck::BlocchiEcu[21].Valori[0] & 0x08, 0x08);
}

// ---- The adaptive result table of a file (code 38) ----

class TabellaDaFileTest : public EsecutoreTest {
 protected:
  std::string file(const std::vector<std::string>& righe) {
    const std::string p = dir.filePath("t.cqn").toStdString();
    std::ofstream f(p, std::ios::binary);
    for (const auto& r : righe) f << r << "\r\n";
    return p;
  }
  // The hex line of an answer to 0x20 with the given cells.
  static std::string riga(const std::string& celle, uint8_t comando = 0x20) {
    std::string f = ModBlck::ComponiRisposta(comando, std::string(1, '\0') + celle);
    return ModGlobFunct::StringaInHex(f);
  }
  QTemporaryDir dir;
};

TEST_F(TabellaDaFileTest, ASoundLineSetsTheBitsThenWritesTheTable) {
  const std::string celle(120, '\x07');
  ModMain::FileConfigurazioneDaCaricare = file({"[INFO]", "x", "[TRisult]", riga(celle), "[TIsto]", "00"});
  ModMain::OperazioneRichiesta = 38;
  EXPECT_EQ(mdi->LeggiMappeVcmRpmDafileEScarica(ModMain::FileConfigurazioneDaCaricare), 0);
  // Block 2 and the table read back after the last write.
  EXPECT_EQ(bridge->comandi(), (std::vector<int>{lettura(2), 0x10, lettura(2), 0x1E, 0x40, 0x3F, lettura(2), 0x20}));
  EXPECT_EQ(bridge->con(0x40)[0].payload(), celle);
  const auto v = valoriScritti(2, bridge->con(0x10)[0]);
  EXPECT_EQ(v[2] & 0x28, 0x08);
  EXPECT_EQ(ModBlck::ModificheBlocco2[0].Indice, -1);
  EXPECT_EQ(payloadIstruzione(*bridge, 4).back(), std::string(1, '\0'));
}

// The table written is read back after the last write, as every
// configuration write: an ECU that gives back other cells, or a request of
// the open that met a silent ECU (a restart may have taken the table and
// every edit not saved), is told; the page shows what the ECU holds.
TEST_F(TabellaDaFileTest, ATableTheEcuDoesNotGiveBackOrARestartOnTheWayIsTold) {
  const std::string celle(120, '\x07');
  struct Caso {
    const char* nome;
    bool altreCelle;   // the ECU answers the table's read with other cells
    int silenzioAlla;  // the request, by index, that met a silent ECU
  };
  // Requests: block 2 read, its write, its read-back, 0x1E, 0x40, 0x3F, then
  // the read-back of block 2 and of the table.
  const Caso casi[] = {
      {"other cells read back", true, -1},
      {"a silence at the clear after the table", false, 5},
      {"a silence at the table's read-back", false, 7},
  };
  for (const Caso& c : casi) {
    SCOPED_TRACE(c.nome);
    bridge->registro.clear();
    bridge->silenzioAlla = c.silenzioAlla < 0 ? -1 : bridge->RichiesteEcu() + c.silenzioAlla;
    bridge->sostituisci = [&c](const std::string& f) {
      if (!c.altreCelle || static_cast<uint8_t>(f[3]) != 0x20) return std::string();
      return fintobridge::frameRisposta(0x20, std::string(1, '\0') + std::string(120, '\x09'));
    };
    scatole.clear();
    ModMain::FileConfigurazioneDaCaricare = file({"[INFO]", "x", "[TRisult]", riga(celle), "[TIsto]", "00"});
    esegui(38);
    EXPECT_EQ(bridge->con(0x40).size(), 1u);
    EXPECT_EQ(scatole.size(), 1u);
    EXPECT_EQ(mdi->UltimaVerificaBlocco().riavvio, c.silenzioAlla >= 0);
    bridge->sostituisci = nullptr;
    bridge->silenzioAlla = -1;
  }
  // Without either, the open is done and says nothing.
  bridge->registro.clear();
  scatole.clear();
  esegui(38);
  EXPECT_TRUE(scatole.empty());
}

TEST_F(TabellaDaFileTest, AnUnsoundLineIsRefusedBeforeAnyTraffic) {
  const std::string buona = riga(std::string(120, '\x07'));
  std::string xorErrato = buona;
  xorErrato.back() = xorErrato.back() == '0' ? '1' : '0';
  std::string lunghezzaErrata = buona;
  lunghezzaErrata.replace(4, 2, "7C");
  const std::vector<std::pair<std::string, std::string>> guaste = {
      {"odd length", buona.substr(1)},
      {"not hex", "ZZ" + buona.substr(2)},
      {"wrong head", "43" + buona.substr(2)},
      {"wrong command", riga(std::string(120, '\x07'), 0x1F)},
      {"length byte", lunghezzaErrata},
      {"xor", xorErrato},
      {"short table", riga(std::string(60, '\x07'))},
      {"shorter than its head", "4201"},
  };
  for (const auto& [nome, r] : guaste) {
    SCOPED_TRACE(nome);
    bridge->registro.clear();
    scatole.clear();
    ModBlck::ModificheBlocco2 = ModBlck::ListaVuota();
    ModMain::FileConfigurazioneDaCaricare = file({"[TRisult]", r});
    esegui(38);
    EXPECT_TRUE(bridge->registro.empty());
    EXPECT_EQ(testi(), std::vector<std::string>{"Entry 29"});
    EXPECT_EQ(ModBlck::ModificheBlocco2[0].Indice, -1);
    EXPECT_FALSE(ModMain::FileConfigurazioneDaCaricare.empty()) << "code 38 keeps its file";
  }
}

TEST_F(TabellaDaFileTest, NoTableLineMeansNothingToWrite) {
  for (const auto& righe : {std::vector<std::string>{"[INFO]", "x"}, std::vector<std::string>{"[TRisult]", ""},
                            std::vector<std::string>{"[TRisult]"}, std::vector<std::string>{" [TRisult]", "4201"}}) {
    bridge->registro.clear();
    EXPECT_EQ(mdi->LeggiMappeVcmRpmDafileEScarica(file(righe)), 0);
    EXPECT_TRUE(bridge->registro.empty());
  }
  EXPECT_NE(mdi->LeggiMappeVcmRpmDafileEScarica("/nonexistent/t.cqn"), 0) << "a file that cannot be read is no success";
}

TEST_F(TabellaDaFileTest, AFailedBlock2WriteStopsWithResult4AndDropsOnlyItsOwnBits) {
  ModBlck::ModificheBlocco2 = {{5, 3, 0}};
  bridge->fallisciComando = 0x10;
  EXPECT_EQ(mdi->LeggiMappeVcmRpmDafileEScarica(file({"[TRisult]", riga(std::string(120, '\x01'))})), 4);
  EXPECT_TRUE(bridge->con(0x1E).empty());
  ASSERT_EQ(ModBlck::ModificheBlocco2.size(), 1u);
  EXPECT_EQ(ModBlck::ModificheBlocco2[0].Indice, 3);
  EXPECT_EQ(payloadIstruzione(*bridge, 4).back(), std::string(1, '\0'));
}
