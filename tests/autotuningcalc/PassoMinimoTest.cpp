// Step 6 on the fake bridge and clock: the calibration at idle, the Ok, the
// result as a map, a line or in easy mode, the closing writes in order (per
// ECU generation), the centring, and every result code.
#include <QTemporaryDir>
#include <fstream>
#include <map>
#include <regex>
#include <set>

#include "BancoPassi.h"
#include "core/ConfigIni.h"
#include "core/ModMain.h"
#include "ecu/GlobaliProcedure.h"
#include "ecu/ModBlckImmagine.h"
#include "ecu/ModBlckProcedure.h"
#include "ecu/ModMainModelli.h"
#include "maps/ModRetta.h"

namespace {

using namespace ModTaratura;
using banco::BancoPassi;
using banco::Lettura;

class Minimo : public BancoPassi {
 public:
  void SetUp() override {
    BancoPassi::SetUp();
    PassoCorrente = 6;
    SuGas();
    Ecu(2, 6) = 500;
    ModBlck::BlocchiEcu.at(2).Valori = ecu[2];
    TBenzMin = 2500;
    TBenzMax = 2500;
    RpmMassimo = 2500;
    ModMain::EcuVer2ndGen = -1;
    ModMain::NomiConfigurazioniSistema.clear();
    ModMain::IdConfigurazioniSistema.clear();
    ModMain::FileDefaultGpl = dir.filePath("def-MAPPA.xqn").toStdString();
    ModMain::FileCompensazionePressione = dir.filePath("RazuderaCompPress.ini").toStdString();
    ModMain::EstensioneModelloConfigurazione = "xqn";
    ModMain::TabellaCoefficienti.assign(1, ModMain::Coefficienti{});
    ModMain::TabellaCoefficienti[0].id = -1;
    ModBlck::DimenticaMappaConfermata();
    ModMain::VarianteCorrente = ModMain::Variante::Principale;
    // The user presses Ok as soon as it is offered.
    ambiente.aOgniAttesa = [this](int) {
      if (!pagina.ok.empty() && pagina.ok.back()) ConfermaTaratura = -1;
    };
  }
  // The ECU map's cell (ECU column order).
  int Cella(int riga, int colonna) const {
    return static_cast<uint8_t>(bridge->ecu.mappa[static_cast<size_t>(23 * colonna + riga)]);
  }
  // The commands from the first map write on.
  std::vector<int> Chiusura() const {
    const std::vector<int> c = Comandi();
    const auto it = std::find(c.begin(), c.end(), 0x13);
    return std::vector<int>(it, c.end());
  }
  bool Inviato(int comando) const {
    const std::vector<int> c = Comandi();
    return std::find(c.begin(), c.end(), comando) != c.end();
  }
  void TearDown() override {
    ModMain::VarianteCorrente = ModMain::Variante::Principale;
    BancoPassi::TearDown();
  }
  QTemporaryDir dir;
};

TEST_F(Minimo, MapResultAndClosingWritesInOrder) {
  RipristinaBit10Blocco2 = 1;
  RipristinaBit04Blocco2 = 1;
  ASSERT_EQ(TuningTaraAlMinimo(), kPassoFatto);
  // The correction met the 600 the engine needs within the 1 % tolerance.
  EXPECT_NEAR(Ecu(2, 6), 600, 31);
  // The idle cell holds the ratio of petrol + correction, scaled by 110 %
  // on an ECU never auto-tuned, and the whole map moved with it.
  const int32_t u = Pari(Pari((Ecu(2, 6) + 2500) * 128 / 2500.0) * 1.1);
  EXPECT_EQ(Cella(5, 4), u);
  EXPECT_EQ(Cella(0, 0), u);
  // Map pieces and configuration bytes, the learning cleared (second
  // generation), the error memory, the auto-tuned mark, blocks 15 and 2.
  const std::vector<int> c = Chiusura();
  // The zeroed adaptive result goes in two halves and is read back.
  const std::vector<int> pulizia = {0x1E, 0x86, 0x40, 0x68, 0x68, 0x67, 0x67, 0x3F, 0x88, 0x14, 0x2C,
                                    Lettura(2), 0x6F, 0x10, Lettura(2), 0x14};
  ASSERT_GE(c.size(), pulizia.size());
  EXPECT_EQ(std::vector<int>(c.end() - static_cast<long>(pulizia.size()), c.end()), pulizia);
  EXPECT_EQ(std::count(c.begin(), c.end(), 0x13), 5);
  // The error memory cleared by a bare 0x14, the OBD result by 120 zeros.
  EXPECT_EQ(bridge->con(0x14).at(0).dati, ModBlck::ComponiPacchetto(0x41, 0x02, 0x14, ""));
  EXPECT_EQ(bridge->con(0x40).at(0).payload(), std::string(120, '\0'));
  EXPECT_EQ(Ecu(5, 7) & 0x0F, 5);
  EXPECT_EQ(Ecu(2, 2) & 0x03, 0);
  EXPECT_EQ(Ecu(2, 2) & 0x14, 0x14);
  EXPECT_EQ(Ecu(2, 2) & 0x08, 0);
  EXPECT_EQ(pagina.messaggi.back(), "E33\r\nE34\r\nE36\r\nE37 Ok");
  // The run log: heading, then the rows of samples and corrections.
  EXPECT_EQ(Log().front(), "Tara al minimo");
  EXPECT_EQ(pagina.passo, "A44 100 %");
}

// What the page says while the step waits: the engine speed against the
// idle it waits for, each number named; before each cycle's samples what
// the wait is for (the first samples on gas, the corrected gas time, the
// confirmation of a cycle in tolerance), with the cycle counted.
TEST_F(Minimo, TheWaitsSayWhatTheyWaitFor) {
  allaLettura1 = [this](int n) { motore.giri = n <= 3 ? 1500 : 850; };
  // 500 against the 600 the engine needs: the first cycle is corrected to
  // 580, the next three are in tolerance at 3, 2 and 1 %.
  ASSERT_EQ(TuningTaraAlMinimo(), kPassoFatto);
  const auto& m = pagina.messaggi;
  EXPECT_NE(std::find(m.begin(), m.end(), "E28\r\nE58 1500 E51\r\nE59 1200 E51"), m.end());
  const std::regex numeriSoli(R"(\d+ < \d+)");
  const std::regex attesa("E29 - E54 (\\d+)\r\n\r\n(E5[5-7]) \\d+");
  const std::regex campione("E29 - E54 \\d+\r\n\r\nE20");
  std::map<int, std::set<std::string>> attesePerCiclo;
  int campioni = 0;
  for (const std::string& t : m) {
    EXPECT_FALSE(std::regex_search(t, numeriSoli)) << t;
    std::smatch x;
    if (std::regex_match(t, x, attesa)) attesePerCiclo[std::stoi(x[1])].insert(x[2]);
    campioni += std::regex_match(t, campione);
    // The old countdown said only "seconds" under the sampling heading.
    EXPECT_FALSE(t.rfind("E19", 0) == 0 && t.find("E8 ") != std::string::npos) << t;
  }
  const std::map<int, std::set<std::string>> attese = {{1, {"E55"}}, {2, {"E56"}}, {3, {"E57"}}, {4, {"E57"}}};
  EXPECT_EQ(attesePerCiclo, attese);
  EXPECT_GT(campioni, 0);
}

TEST_F(Minimo, FirstGenerationClearsLessAndNoSecondOkWithoutRestores) {
  ModMain::EcuVer2ndGen = 0;
  Ecu(5, 7) = 0x25;  // tuned before: no scale
  ModBlck::BlocchiEcu.at(5).Valori = ecu[5];
  ASSERT_EQ(TuningTaraAlMinimo(), kPassoFatto);
  const std::vector<int> c = Chiusura();
  const std::vector<int> pulizia = {0x1E, 0x40, 0x3F, 0x14, 0x2C, Lettura(2), 0x6F, 0x10, Lettura(2), 0x14};
  EXPECT_EQ(std::vector<int>(c.end() - static_cast<long>(pulizia.size()), c.end()), pulizia);
  EXPECT_EQ(Ecu(5, 7), 0x25);
  EXPECT_EQ(Cella(5, 4), Pari((Ecu(2, 6) + 2500) * 128 / 2500.0));
  EXPECT_EQ(std::count(pagina.ok.begin(), pagina.ok.end(), true), 1);
}

TEST_F(Minimo, ResultsThatCannotBeBuiltStopBeforeAnyResultWrite) {
  // Line mode without a default line file: no reference offsets.
  ModBlck::ByteConfigurazione[15] = 0x04;
  EXPECT_EQ(TuningTaraAlMinimo(), kFermatoConAvviso);
  ASSERT_EQ(ambiente.scatole.size(), 1u);
  EXPECT_EQ(ambiente.scatole[0], "[Frm_AutoTuningEsito]1");
  EXPECT_FALSE(Inviato(0x13));
  EXPECT_FALSE(Inviato(0x32));
  // Map mode with the working point outside the map.
  TearDown();
  SetUp();
  motore.riga = 23;
  EXPECT_EQ(TuningTaraAlMinimo(), kFermatoConAvviso);
  EXPECT_EQ(ambiente.scatole.back(), "[Frm_AutoTuningEsito]3");
  EXPECT_FALSE(Inviato(0x13));
}

TEST_F(Minimo, LineResultFromTheDefaultLineFile) {
  // The default line: every point at 140, offsets 300 + 200.
  std::vector<int32_t> vettore(176, 0);
  maps::DatiRetta p{{0, 19, 38, 57, 76, 95, 114, 133, 156, 0}, {}, 128, 0};
  p.Rapporto.fill(140);
  maps::ModRetta::CalcolaVettoreRetta(vettore, p);
  maps::ModRetta::ScriviRettaInMatrice(ModBlck::MappaIniezione, vettore);
  ModBlck::BlocchiEcu.at(15).Valori[0] = 300;
  ModBlck::BlocchiEcu.at(15).Valori[73] = 200;
  ModBlck::BlocchiEcu.at(15).RispostaGrezza = ModBlck::ComponiRispostaBlocco(ModBlck::BlocchiEcu.at(15), Lettura(15));
  ASSERT_TRUE(ModMain::SalvaMemoriaSuFile(dir.filePath("def-RETTA.xqn").toStdString()));
  ambiente.scatole.clear();  // the empty axes' complaint while saving
  ModBlck::BlocchiEcu.at(15).Valori = ecu[15];
  ModBlck::MappaIniezione = {};
  ModBlck::ByteConfigurazione[15] = 0x04;
  Ecu(5, 7) = 5;
  ModBlck::BlocchiEcu.at(5).Valori = ecu[5];
  ASSERT_EQ(TuningTaraAlMinimo(), kPassoFatto) << (ambiente.scatole.empty() ? "" : ambiente.scatole[0]);
  EXPECT_TRUE(ambiente.scatole.empty());
  EXPECT_EQ(static_cast<uint8_t>(bridge->ecu.cfg[15]) & 0x04, 0x04);
  // Points scaled by correction / 500; the offset lowered by what the line
  // adds at idle.
  const int32_t c6 = Ecu(2, 6);
  const int32_t r = 128 - Pari(static_cast<float>(c6) / 500.0f * -12.0f);
  EXPECT_EQ(ModBlck::VettoreRetta[20], r);
  EXPECT_EQ(Ecu(15, 73), Pari(c6 - (static_cast<float>(r) * 2500.0f / 128.0f - 2500.0f)));
  EXPECT_TRUE(Inviato(0x13));
}

TEST_F(Minimo, EasyModeChoosesTheMultiAirTableAndItsThresholds) {
  TipoRisultatoTaratura = 2;
  Ecu(5, 7) = 5;
  ModBlck::BlocchiEcu.at(5).Valori = ecu[5];
  BloccoEcu b16 = ModBlck::BlocchiEcu.at(16);
  auto riga16 = [&](int32_t primo) {
    b16.Valori.assign(b16.Valori.size(), 0);
    b16.Valori[0] = primo;
    return ecutext::bytesToHex(ModBlck::ComponiRispostaBlocco(b16, Lettura(16)));
  };
  {
    std::ofstream f(ModMain::FileCompensazionePressione, std::ios::binary);
    f << "[COM_MULTIAIR]\r\n#120\r\n" << riga16(11) << "\r\n[COM_MULTIAIR]\r\n#255\r\n" << riga16(22) << "\r\n";
  }
  ModMain::RigheConfigSc = {"[Vacuum Compensazione]", "300|500|800", "[Rpm Compensazione]", "800|1000|1200"};
  ASSERT_EQ(TuningTaraAlMinimo(), kPassoFatto);
  // The idle ratio (above 128) takes the second entry.
  EXPECT_EQ(Ecu(16, 0), 22);
  EXPECT_EQ(Ecu(15, 87), 500);   // 400 + 50 lies under 500
  EXPECT_EQ(Ecu(15, 86), 1000);  // 850 + 100 under 1000
  EXPECT_EQ(Ecu(3, 50) & 0x10, 0x10);
  EXPECT_TRUE(Inviato(0x77));
  // A refused axis write is a communication failure, before the map.
  TearDown();
  SetUp();
  for (size_t i = 0; i < 128; ++i) ModBlck::VettoreRpm[i] = static_cast<uint8_t>(std::min<size_t>(23, i / 5));
  for (size_t i = 0; i < 180; ++i) ModBlck::VettoreTInj[i] = static_cast<uint8_t>(std::min<size_t>(22, i / 6));
  ASSERT_TRUE(ModMain::SalvaMemoriaSuFile(ModMain::FileDefaultGpl));
  bridge->fallisciComando = 0x4C;
  EXPECT_EQ(TuningTaraAlMinimo(), kErroreComunicazione);
  EXPECT_TRUE(Inviato(0x4C));
  EXPECT_FALSE(Inviato(0x13));
  // A refused block-16 write is a communication failure.
  TearDown();
  SetUp();
  TipoRisultatoTaratura = 2;
  bridge->fallisciComando = 0x77;
  EXPECT_EQ(TuningTaraAlMinimo(), kErroreComunicazione);
  EXPECT_FALSE(Inviato(0x13));
}

TEST_F(Minimo, ALimitEndsTheCalibrationWithTheLastCycleMeans) {
  DisabilitaCentraggioCompensazione = 1;
  motore.pressione = 1200;
  std::vector<int32_t>& b9 = ecu[9];
  for (size_t n = 0; n < 15 && 2 * n + 1 < b9.size(); ++n) {
    b9[2 * n] = static_cast<int32_t>(500 + 200 * n);
    b9[2 * n + 1] = n < 3 ? 5 : 0;
  }
  ModBlck::BlocchiEcu.at(9).Valori = b9;
  Ecu(3, 36) = 5000;  // the first correction is replaced by the limit
  ModBlck::BlocchiEcu.at(3).Valori = ecu[3];
  ASSERT_EQ(TuningTaraAlMinimo(), kPassoFatto);
  EXPECT_EQ(PressioneMinimo, 1200);
  EXPECT_GT(TGasCil, 0);
  EXPECT_EQ(pagina.gas.back(), TGasCil);
  // Centred on the idle pressure: the axis moves up by 200.
  const size_t u = b9.size() - 1;
  EXPECT_EQ(Ecu(9, 0), 700);
  EXPECT_EQ(Ecu(9, u), 3);
  EXPECT_EQ(Ecu(9, u - 1), 1);
  const std::vector<int> c = Chiusura();
  EXPECT_EQ(std::vector<int>(c.end() - 2, c.end()), (std::vector<int>{0x3B, Lettura(9)}));
  bool limite = false;
  for (const auto& m : pagina.messaggi) limite |= m.rfind("E31\r\n\r\nE32", 0) == 0;
  EXPECT_TRUE(limite);
}

TEST_F(Minimo, EarlierEditionMovesTheLineOrRebuildsItFromTheRecord) {
  ModMain::VarianteCorrente = ModMain::Variante::EdizionePrecedente;
  ModBlck::ByteConfigurazione[15] = 0x04;
  ModBlck::VettoreRetta.assign(176, 0);
  maps::DatiRetta p{{0, 19, 38, 57, 76, 95, 114, 133, 156, 0}, {}, 128, 0};
  p.Rapporto.fill(128);
  maps::ModRetta::CalcolaVettoreRetta(ModBlck::VettoreRetta, p);
  ASSERT_EQ(TuningTaraAlMinimo(), kPassoFatto);
  // No record: entries 0..156 move so the idle entry (2500 / 128 = 20)
  // gives the petrol time plus the correction; no first-tuning scale.
  const int32_t atteso = Pari((2500.0 + Ecu(2, 6)) * 128.0 / 2500.0);
  EXPECT_EQ(ModBlck::VettoreRetta[20], atteso);
  EXPECT_EQ(ModBlck::VettoreRetta[100], atteso);
  const std::vector<int> c = Comandi();
  for (int x : {0x86, 0x68, 0x88}) EXPECT_EQ(std::count(c.begin(), c.end(), x), 0) << x;

  // With the system's record the points come from its coefficients, and the
  // user is asked to check the line.
  TearDown();
  SetUp();
  ModMain::VarianteCorrente = ModMain::Variante::EdizionePrecedente;
  ModBlck::ByteConfigurazione[15] = 0x04;
  ModMain::Coefficienti& r = ModMain::TabellaCoefficienti[0];
  r.id = 0;
  r.div_fact = 1000;
  r.q_retta.fill(128000);
  r.m_retta.fill(10000);
  r.x_min_retta = 0;
  r.x_max_retta = 5000;
  ASSERT_EQ(TuningTaraAlMinimo(), kPassoFatto);
  ASSERT_EQ(ambiente.scatole.size(), 1u);
  EXPECT_EQ(ambiente.scatole[0], "CONTROLLARE RICALCOLO RETTA");
  const int32_t rapporto = Pari(128.0 + 10.0 * Ecu(2, 6) / 1000.0);
  EXPECT_EQ(ModBlck::VettoreRetta[20], rapporto);
  EXPECT_EQ(Ecu(15, 73), Ecu(2, 6));
}

TEST_F(Minimo, ResultCodes) {
  struct Caso {
    const char* nome;
    std::function<void(Minimo&)> prepara;
    int32_t atteso;
  };
  const Caso casi[] = {
      {"cancel at the Ok",
       [](Minimo& t) {
         t.ambiente.aOgniAttesa = [&t](int) {
           if (!t.pagina.ok.empty() && t.pagina.ok.back()) AnnullaTaratura = -1;
         };
       },
       kPassoAnnullato},
      {"cancel at the last Ok",
       [](Minimo& t) {
         RipristinaBit08Blocco2 = 1;
         t.ambiente.aOgniAttesa = [&t](int) {
           const auto n = std::count(t.pagina.ok.begin(), t.pagina.ok.end(), true);
           if (n == 1 && t.pagina.ok.back()) ConfermaTaratura = -1;
           if (n == 2 && t.pagina.ok.back()) AnnullaTaratura = -1;
         };
       },
       kPassoAnnullato},
      {"rpm lost", [](Minimo& t) { t.allaLettura1 = [&t](int n) { t.motore.giri = n > 40 ? 0 : 850; }; },
       kGiriPersi},
      {"key off", [](Minimo& t) { t.allaLettura1 = [&t](int n) { t.motore.quadro = n <= 40; }; }, kQuadroSpento},
      {"map refused", [](Minimo& t) { t.bridge->fallisciComando = 0x13; }, kErroreComunicazione},
      {"read refused at the Ok",
       [](Minimo& t) {
         t.ambiente.aOgniAttesa = [&t](int) {
           if (!t.pagina.ok.empty() && t.pagina.ok.back()) t.bridge->fallisciComando = Lettura(1);
         };
       },
       kErroreComunicazione},
      {"never in tolerance",
       [](Minimo&) {
         MassimaCorrezioneMinimoUs = 1;
         MaxCicliNonInTolleranzaMinimo = 2;
       },
       kEsitoPasso5},
      {"petrol while settling", [](Minimo& t) { t.ecu[2][0] = 0; }, kEsitoPasso6},
  };
  for (const Caso& c : casi) {
    TearDown();
    SetUp();
    c.prepara(*this);
    EXPECT_EQ(TuningTaraAlMinimo(), c.atteso) << c.nome;
  }
  // Eleven polls too slow are tolerated after a good one, the twelfth is not.
  TearDown();
  SetUp();
  allaLettura1 = [this](int n) { motore.giri = n >= 3 && n < 14 ? 100 : 850; };
  EXPECT_EQ(TuningTaraAlMinimo(), kPassoFatto);
  TearDown();
  SetUp();
  allaLettura1 = [this](int n) { motore.giri = n >= 3 && n < 15 ? 100 : 850; };
  EXPECT_EQ(TuningTaraAlMinimo(), kGiriPersi);
}

}  // namespace
