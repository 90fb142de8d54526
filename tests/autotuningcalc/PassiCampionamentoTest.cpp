// Steps 3 and 4 on the fake bridge and clock: what each poll sends, how the
// samples are counted and averaged, the log rows, and every result code.
#include "BancoPassi.h"

namespace {

using namespace ModTaratura;
using banco::BancoPassi;
using banco::Lettura;

class Campionamento : public BancoPassi {};

TEST_F(Campionamento, IdleSamplesAfterTheSettlingTimeAndAveragesThem) {
  NumCampioniMinimo = 2;  // takes three samples
  allaLettura1 = [&](int k) { motore.tempoBenzina = k % 2 == 0 ? 2500 : 2501; };
  EXPECT_EQ(TuningCampionaMinimo(), kPassoFatto);
  // 10 ms waits until the clock is past 1 s, then a sample every 100 ms.
  EXPECT_EQ(ambiente.attese, 101 + 3);
  EXPECT_TRUE(pagina.statoTara);
  EXPECT_EQ(pagina.avanzamento, 3);
  EXPECT_EQ(pagina.passo, "A44 43 %");
  // Every poll reads block 1, then block 2, and nothing else is sent.
  const std::vector<int> c = Comandi();
  ASSERT_EQ(c.size() % 2, 0u);
  for (size_t i = 0; i < c.size(); i += 2) {
    EXPECT_EQ(c[i], Lettura(1));
    EXPECT_EQ(c[i + 1], Lettura(2));
  }
  const std::vector<std::string> log = Log();
  ASSERT_EQ(log.size(), 5u);
  EXPECT_EQ(log[0], "Campiona minimo");
  EXPECT_EQ(log[1], "TimerApi_uSecAuxSampleAuxTBenzTBenzMinTBenzMaxTGasCilAuxRpmCorr");
  // The row holds the running sum; the mean of 7501 over 3 is 2500.
  EXPECT_EQ(TBenzMin, 2500);
  EXPECT_EQ(log[2].substr(log[2].find('#', 1)), "#1#2500#2500#0#0#850#0");
  EXPECT_EQ(log[3].substr(log[3].find('#', 1)), "#2#2501#5001#0#0#850#0");
  EXPECT_EQ(log[4].substr(log[4].find('#', 1)), "#3#2500#7501#0#0#850#0");
  // Once sampling, no countdown is left: the samples are counted.
  EXPECT_EQ(pagina.messaggi.back(), "E19\r\n\r\nE62 3/3");
  EXPECT_EQ(pagina.messaggi.front(), "E19\r\n\r\nE8 1");
}

TEST_F(Campionamento, NoSettlingAndNoExtraSampleCountsAsOne) {
  AttesaMinimoMs = 0;
  NumCampioniMinimo = 0;
  EXPECT_EQ(TuningCampionaMinimo(), kPassoFatto);
  // The reads take no time here: the first pass is at the deadline, not past
  // it; the second samples.
  EXPECT_EQ(ambiente.attese, 2);
  EXPECT_EQ(TBenzMin, 2500);
}

TEST_F(Campionamento, EveryPollFailureEndsTheStepAtOnce) {
  struct Caso {
    const char* nome;
    std::function<void(BancoPassi&, banco::Motore&)> guasto;
    int32_t atteso;
  };
  const Caso casi[] = {
      {"cancel", [](BancoPassi&, banco::Motore&) { AnnullaTaratura = -1; }, kPassoAnnullato},
      {"rpm 0", [](BancoPassi&, banco::Motore& m) { m.giri = 0; }, kGiriPersi},
      {"rpm low", [](BancoPassi&, banco::Motore& m) { m.giri = 150; }, kGiriPersi},
      {"key off", [](BancoPassi&, banco::Motore& m) { m.quadro = false; }, kQuadroSpento},
      {"on gas", [](BancoPassi& b, banco::Motore&) { b.ecu[2][0] = 3; }, kEsitoPasso6},
  };
  for (const Caso& c : casi) {
    TearDown();
    SetUp();
    ambiente.aOgniAttesa = [&](int n) {
      if (n == 50) c.guasto(*this, motore);
    };
    EXPECT_EQ(TuningCampionaMinimo(), c.atteso) << c.nome;
    EXPECT_EQ(ambiente.attese, 50) << c.nome;
  }
  // Engine speed 0 fails even when the minimum is 0.
  TearDown();
  SetUp();
  RpmMinimi = 0;
  motore.giri = 0;
  EXPECT_EQ(TuningCampionaMinimo(), kGiriPersi);
  // A read that fails: communication failure, nothing read after it.
  TearDown();
  SetUp();
  bridge->fallisciAlla = 7;
  EXPECT_EQ(TuningCampionaMinimo(), kErroreComunicazione);
  EXPECT_EQ(Comandi().size(), 8u);
}

TEST_F(Campionamento, SpeedSamplingWithoutASpeedCopiesTheIdleTime) {
  TBenzMin = 2400;
  EXPECT_EQ(TuningCampionaMassimo(), kPassoFatto);
  EXPECT_EQ(TBenzMax, 2400);
  EXPECT_TRUE(Comandi().empty());
  EXPECT_EQ(Log(), std::vector<std::string>{"Campiona massimo =  Campiona minimo"});
  EXPECT_TRUE(pagina.messaggi.empty());
}

TEST_F(Campionamento, SpeedSamplesComeFromOneUnbrokenStretch) {
  RpmMassimo = 2500;
  NumCampioniMassimo = 5;
  TBenzMin = 2500;
  motore.giri = 3000;
  int letture = 0;
  // Two samples in, the speed dips once: all is restarted.
  allaLettura1 = [&](int n) {
    letture = n;
    motore.giri = n == 104 ? 1000 : 3000;
    motore.tempoBenzina = n > 104 ? 4000 : 3000;
  };
  EXPECT_EQ(TuningCampionaMassimo(), kPassoFatto);
  EXPECT_EQ(TBenzMax, 4000);
  EXPECT_EQ(Log().front(), "Campiona massimo");
  EXPECT_EQ(Log().size(), 1u + 2u + 6u);  // heading, two samples before the dip, six after
  EXPECT_EQ(pagina.benzina.front(), 2500);
  EXPECT_EQ(letture, 211);
  bool avviso = false;
  for (const auto& m : pagina.messaggi) avviso |= m == "E22 2600";
  EXPECT_TRUE(avviso);
  EXPECT_EQ(pagina.messaggi.back(), "E23 2600\r\n\r\nE24 2600 E51");
}

}  // namespace
