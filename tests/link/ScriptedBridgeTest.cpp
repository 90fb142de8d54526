// The link procedures against a scripted bridge: the order of the ports the
// search tries, the pause between rounds, and answers whose link status says
// the exchange failed.
#include <QTimer>

#include "LinkRig.h"
#include "core/DevLister.h"
#include "core/ModMain.h"
#include "core/ModPipe.h"
#include "ecu/ModBlck.h"
#include "mainwindow/GlobaliFinestra.h"
#include "platform/TextFile.h"
#include "gui/FormTimer.h"
#include "gui/Label.h"
#include "shell/FRM_KVRPortSearch.h"
#include "shell/RegistroForm.h"
#include "support/CaseNames.h"

namespace linkrig {
namespace {

// Answers the link procedures from a function in place of the bridge process, so a test picks the
// link status of every exchange and records which ports are tried. Answers are built as an
// eight-byte header, whose first two bytes give the total length high byte first, followed by the
// data: two data bytes make a length of 10. The fixture installs the function before it loads the
// window, whose loading raises the connect request, so the first tick runs a whole search. A
// search over failing ports goes on until RichiestaOffline is set, by the script or by a timer.
std::string Pacchetto(int istruzione, int stato, const std::string& dati) {
  const size_t n = dati.size() + 8;
  std::string p;
  p += static_cast<char>(n >> 8);
  p += static_cast<char>(n & 0xFF);
  p += static_cast<char>(istruzione);
  p += static_cast<char>(stato);
  p += '\0';
  p += '\0';
  p += '\1';
  p += '\0';
  return p + dati;
}

class ScriptedLinkTest : public LinkTest {
 protected:
  void SetUp() override {
    LinkTest::SetUp();
    platform::writeLines((bin / "PortMap.ini").string(), {"[COM1]", "/dev/null", "[COM2]", "/dev/null"});
    // Every port fails: the connect answer reports link status 0.
    ModPipe::SostitutoBridge = [this](int32_t istruzione, const std::string& dati) {
      if (istruzione == 3) {
        // The first data byte of a connect request is the port number.
        porte.push_back(static_cast<uint8_t>(dati[0]));
        // The list has at least one entry here, so a fermaDopo of 0 never stops the search from
        // inside an exchange.
        if (porte.size() == fermaDopo) ModMain::RichiestaOffline = 1;
        return Pacchetto(3, 0, dati.substr(0, 1) + " ");
      }
      return Pacchetto(istruzione, 1, dati);
    };
    // Has to be set before CreaFinestra, which uses it while loading the window.
    registra = [](mainwindow::OpzioniMDIFrm& o) { shell::RegistraFormNavigazione(o); };
    CreaFinestra();
  }
  std::vector<int> porte;
  size_t fermaDopo = 0;
};

struct CasoPorte {
  const char* nome;
  std::vector<std::string> portCom;  // empty: no file
  size_t fermaDopo;                   // 0: STOP pressed during the first pause
  std::vector<int> attese;
};

class PortOrder : public ScriptedLinkTest, public ::testing::WithParamInterface<CasoPorte> {};

TEST_P(PortOrder, PreferredPortThenEveryListedPortWithAPauseBetweenRounds) {
  const CasoPorte& c = GetParam();
  if (!c.portCom.empty()) platform::writeLines((bin / "PortCom.ini").string(), c.portCom);
  fermaDopo = c.fermaDopo;
  // A timer only fires while the search serves events: in the pause after a
  // round, never inside the scripted exchanges.
  if (c.fermaDopo == 0) QTimer::singleShot(0, [] { ModMain::RichiestaOffline = 1; });
  // This single tick lasts for the whole search and returns after the STOP.
  ASSERT_FALSE(Tick());
  ASSERT_GE(ModMain::ListaPorte.size(), 3u);
  EXPECT_EQ(ModMain::ListaPorte[0].Numero, 0);
  EXPECT_EQ(porte, c.attese);
  // The STOP ends in offline mode.
  EXPECT_EQ(ModMain::StatoConnessione, 4);
}

std::string CaseName(const CasoPorte& c) { return c.nome; }
void PrintTo(const CasoPorte& c, std::ostream* os) { *os << CaseName(c); }

// With " 2 " the blanks are ignored: six tries of port 2, then the round 0, 1, 2, whose last try
// is the ninth and stops the search. With "7", which is not listed, the preferred tries are
// skipped; a full round and two ports of the next make five. A missing, empty or non-numeric entry
// also leads straight to the round of all ports.
INSTANTIATE_TEST_SUITE_P(
    Link, PortOrder,
    ::testing::Values(CasoPorte{"preferred_six_times", {"2"}, 0, {2, 2, 2, 2, 2, 2}},
                      CasoPorte{"then_every_port", {" 2 "}, 9, {2, 2, 2, 2, 2, 2, 0, 1, 2}},
                      CasoPorte{"no_file", {}, 0, {0, 1, 2}},
                      CasoPorte{"empty_line", {""}, 0, {0, 1, 2}},
                      CasoPorte{"not_a_number", {"COM2"}, 0, {0, 1, 2}},
                      CasoPorte{"port_not_listed", {"7"}, 5, {0, 1, 2, 0, 1}}),
    casenames::ByCaseName());

TEST_F(ScriptedLinkTest, AnAnswerWithLinkStatusOtherThanOneIsNeverDecoded) {
  // Poses as connected with no request pending, so the cyclic read can be called without a search.
  ModMain::StatoConnessione = 2;
  ModMain::RichiestaConnessione = 0;
  BloccoEcu& b1 = ModBlck::BlocchiEcu[1];
  ASSERT_GT(b1.Valori.size(), 40u);
  // The block holds 1 everywhere and the answer will carry 2, so any decoding shows.
  for (auto& v : b1.Valori) v = 1;
  b1.RispostaGrezza = "before";
  BloccoEcu altro = b1;
  for (auto& v : altro.Valori) v = 2;
  // A well-formed answer, so only the link status can be the reason for refusing it.
  const std::string frame = ModBlck::ComponiRispostaBlocco(altro, 0x0C);
  for (int stato : {0, 2, 7}) {
    ModPipe::SostitutoBridge = [&](int32_t istruzione, const std::string&) {
      return Pacchetto(istruzione, stato, frame);
    };
    mdi->LeggiDatiCiclici();
    EXPECT_EQ(b1.RispostaGrezza, "before") << stato;
    EXPECT_EQ(b1.Valori[40], 1) << stato;
  }
  // The same answer with link status 1 is taken.
  ModPipe::SostitutoBridge = [&](int32_t istruzione, const std::string&) { return Pacchetto(istruzione, 1, frame); };
  mdi->LeggiDatiCiclici();
  // Shows that the frame was acceptable all along, which gives the refusals above their meaning.
  EXPECT_EQ(b1.RispostaGrezza, frame);
}

TEST_F(ScriptedLinkTest, TheStripShowsThePortTriedAndItsStopEndsTheSearch) {
  platform::writeLines((bin / "PortCom.ini").string(), {"2"});
  auto* striscia = dynamic_cast<shell::FRM_KVRPortSearch*>(mdi->Form("FRM_KVRPortSearch"));
  ASSERT_NE(striscia, nullptr);
  QString testo;
  // Each starts at the opposite of what is expected, so the test fails if the timer never fires.
  bool mostrata = false, timer = false, cruscotto = true;
  // Pressed while the search waits between two rounds.
  QTimer::singleShot(0, [&] {
    testo = striscia->LAB_MSG()->Caption();
    mostrata = !striscia->isHidden();
    timer = striscia->TMR()->Enabled();
    cruscotto = !mdi->Form("FRM_KVRDashBoard")->isHidden();
    striscia->BUT_STOP_Click();
  });
  EXPECT_FALSE(Tick());
  EXPECT_EQ(testo, QStringLiteral("E48E452"));
  EXPECT_TRUE(mostrata);
  EXPECT_TRUE(timer);
  EXPECT_FALSE(cruscotto);
  // Six tries and no more: the STOP took effect in the first pause, before the round of all ports.
  EXPECT_EQ(porte, (std::vector<int>{2, 2, 2, 2, 2, 2}));
  EXPECT_TRUE(striscia->isHidden());
  EXPECT_FALSE(striscia->TMR()->Enabled());
  EXPECT_FALSE(mdi->Form("FRM_KVRDashBoard")->isHidden());
  EXPECT_EQ(ModMain::StatoConnessione, 4);
}

TEST_F(ScriptedLinkTest, WithoutABridgeTheSearchGoesOffline) {
  ModPipe::SostitutoBridge = nullptr;
  // With the scripted function removed as well, nothing is left to answer, and the search must end
  // by itself instead of waiting for a STOP.
  ModPipe::TerminaBridge();
  EXPECT_FALSE(Tick());
  EXPECT_EQ(ModMain::StatoConnessione, 4);
  EXPECT_TRUE(porte.empty());
}

}  // namespace
}  // namespace linkrig
