// Step 5 on the fake bridge and clock: the set-up and gas request frames,
// the passes cylinder by cylinder, the corrections that close the gap to
// the petrol reference, and every result code.
#include "BancoPassi.h"

namespace {

using namespace ModTaratura;
using banco::BancoPassi;
using banco::Lettura;

class Iniettori : public BancoPassi {
 public:
  void SetUp() override {
    BancoPassi::SetUp();
    PassoCorrente = 5;
    TBenzMin = 2400;
    TBenzMax = 2500;  // the engine's petrol time
    Ecu(3, 1) = 2;
    ModBlck::BlocchiEcu.at(3).Valori = ecu[3];
  }
  // Block 2 as written by the step's writes, in order.
  std::vector<std::vector<int32_t>> ScrittureBlocco2;
  void RegistraScritture() {
    bridge->sostituisci = [this, originale = bridge->sostituisci](const std::string& t) {
      if (static_cast<uint8_t>(t[3]) == 0x10) ScrittureBlocco2.push_back(ModBlck::BlocchiEcu.at(2).Valori);
      return originale(t);
    };
  }
};

TEST_F(Iniettori, SetUpGasRequestAndOnePassPerCylinder) {
  ModelloIniettore m;
  m.ValoreTaratura1 = 3000;  // minimum opening
  m.ValoreB15_0 = 300;       // offset
  ModBlck::TabellaIniettori = {ModelloIniettore{}, m};
  IniettoreTaratura = 1;
  RegistraScritture();
  ASSERT_EQ(TuningTaraIniettori(), kPassoFatto);
  const std::vector<int> c = Comandi();
  // Block 3 with cylinder 1 alone, then the gas request and its three reads.
  const std::vector<int> inizio = {Lettura(3), 0x11, Lettura(3), Lettura(2), 0x10, Lettura(2), Lettura(2), Lettura(2)};
  ASSERT_GE(c.size(), inizio.size());
  EXPECT_EQ(std::vector<int>(c.begin(), c.begin() + 8), inizio);
  ASSERT_FALSE(ScrittureBlocco2.empty());
  EXPECT_EQ(ScrittureBlocco2[0][0], 3);
  EXPECT_EQ(ScrittureBlocco2[0][2] & 0x02, 0x02);
  EXPECT_EQ(ScrittureBlocco2[0][6], 500);  // 3000 - 2500
  EXPECT_EQ(OffsetUgelli, -500);
  // The correction closes the gap to the 600 the engine needs.
  EXPECT_NEAR(Ecu(2, 6), 600, 50);  // 2 % of the mean
  EXPECT_EQ(Ecu(3, 16), 1);
  EXPECT_EQ(Ecu(3, 15), 2);
  const std::vector<std::string> log = Log();
  EXPECT_EQ(log[0], "Tara iniettori");
  EXPECT_EQ(log[1], "Cilindro n. 1");
  EXPECT_NE(std::find(log.begin(), log.end(), "Cilindro n. 2"), log.end());
  // The second cylinder joins with 1, then with 2, each write read back.
  const std::vector<int> senza = Comandi(true);
  const std::vector<int> coda = {Lettura(3), 0x11, Lettura(3), 0x11, Lettura(3)};
  EXPECT_NE(std::search(senza.begin(), senza.end(), coda.begin(), coda.end()), senza.end());
  EXPECT_EQ(pagina.avanzamento, 5);
  EXPECT_EQ(pagina.passo, "A44 71 %");
  EXPECT_EQ(pagina.benzina.front(), 2500);
}

TEST_F(Iniettori, AllCylindersAtOnceMakeOnePass) {
  AttivaTuttiICil = 1;
  Ecu(3, 1) = 4;
  ModBlck::BlocchiEcu.at(3).Valori = ecu[3];
  ASSERT_EQ(TuningTaraIniettori(), kPassoFatto);
  for (size_t k = 0; k < 4; ++k) EXPECT_EQ(Ecu(3, 16 - k), 1);
  int scrittureBlocco3 = 0;
  for (int x : Comandi()) scrittureBlocco3 += x == 0x11;
  EXPECT_EQ(scrittureBlocco3, 1);
  EXPECT_EQ(Log()[1], "Cilindro n. 4");
  EXPECT_EQ(std::count(Log().begin(), Log().end(), std::string("Cilindro n. 1")), 0);
  bool testo = false;
  for (const auto& t : pagina.messaggi) testo |= t == "E26\r\n\r\nE24 100 E51";
  EXPECT_TRUE(testo);
}

TEST_F(Iniettori, CorrectionRowsAndALimitThatEndsThePass) {
  Ecu(3, 1) = 1;
  Ecu(3, 36) = 5000;  // every cylinder's time is below it
  ModBlck::BlocchiEcu.at(3).Valori = ecu[3];
  ASSERT_EQ(TuningTaraIniettori(), kPassoFatto);
  // Measured 3100 at offset 0: the limit wants (5000 - 3100) / 128 = 14.8
  // steps, 15 x 128; written, logged, and the pass ends.
  EXPECT_EQ(Ecu(2, 6), 1920);
  const std::vector<std::string> log = Log();
  ASSERT_EQ(log.size(), 2u + 3u + 1u);
  EXPECT_EQ(log.back().substr(log.back().find('#', 1)), "#3#3100#2400#2500#3100#850#1920");
}

TEST_F(Iniettori, ResultCodes) {
  struct Caso {
    const char* nome;
    std::function<void(Iniettori&)> prepara;
    int32_t atteso;
  };
  const Caso casi[] = {
      {"cancel in the gas request",
       [](Iniettori& t) {
         t.motore.servitoGas = false;
         t.ambiente.aOgniAttesa = [](int n) {
           if (n == 7) AnnullaTaratura = -1;
         };
       },
       kPassoAnnullato},
      {"rpm", [](Iniettori& t) { t.allaLettura1 = [&t](int n) { t.motore.giri = n > 30 ? 0 : 850; }; }, kGiriPersi},
      {"key", [](Iniettori& t) { t.allaLettura1 = [&t](int n) { t.motore.quadro = n <= 30; }; }, kQuadroSpento},
      {"write refused", [](Iniettori& t) { t.bridge->fallisciComando = 0x10; }, kErroreComunicazione},
      {"read refused", [](Iniettori& t) { t.bridge->fallisciAlla = 40; }, kErroreComunicazione},
      {"never in tolerance",
       [](Iniettori&) {
         MassimaCorrezioneInjUs = 1;
         MaxCicliNonInTolleranzaInj = 3;
       },
       kEsitoPasso5},
      {"gas dropped", [](Iniettori& t) { t.allaLettura1 = [&t](int n) { if (n == 30) t.ecu[2][0] = 0; }; },
       kEsitoPasso6},
      {"pressure outside the compensation",
       [](Iniettori& t) {
         std::vector<int32_t>& b9 = t.ecu[9];
         b9[b9.size() - 2] = 1;
         b9[0] = 500;
         b9[28] = 900;
         ModBlck::BlocchiEcu.at(9).Valori = b9;
       },
       kEsitoPasso8},
  };
  for (const Caso& c : casi) {
    TearDown();
    SetUp();
    c.prepara(*this);
    EXPECT_EQ(TuningTaraIniettori(), c.atteso) << c.nome;
  }
  // The gas request is written again until the cancel.
  TearDown();
  SetUp();
  motore.servitoGas = false;
  ambiente.aOgniAttesa = [](int n) {
    if (n == 7) AnnullaTaratura = -1;
  };
  EXPECT_EQ(TuningTaraIniettori(), kPassoAnnullato);
  const std::vector<int> c = Comandi();
  EXPECT_EQ(std::count(c.begin(), c.end(), 0x10), 3);
  // Pressure exactly on the axis ends is accepted.
  TearDown();
  SetUp();
  std::vector<int32_t>& b9 = ecu[9];
  b9[b9.size() - 2] = 1;
  b9[0] = 1000;
  b9[28] = 1000;
  ModBlck::BlocchiEcu.at(9).Valori = b9;
  EXPECT_EQ(TuningTaraIniettori(), kPassoFatto);
}

}  // namespace
