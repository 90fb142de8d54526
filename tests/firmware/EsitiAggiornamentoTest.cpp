// End to end through the real main window, the real Linkhop and ecusim on a
// pseudo-terminal, clicked as a user clicks: every way an update ends says
// what the ECU answers and holds, read so. A cut right after the end of the
// programming is no "no working firmware", and the next update writes the
// vehicle's configuration back without a question; a kept backup is asked
// about only for changes made on the ECU since, and the question's default
// changes nothing; an ECU that refuses the programming mode gets its OBD
// adaptation back, read so; another ECU on the cable than the one read, a
// file load cut half way and a restore cut after its save are each said
// with their true cause.
#include <gtest/gtest.h>

#include <QTest>
#include <QTimer>
#include <filesystem>
#include <functional>

#include "PagineSupporto.h"
#include "core/ModLingue.h"
#include "core/ModMain.h"
#include "ecu/ModBlck.h"
#include "firmware/FrmFirmware.h"
#include "firmware/ModFirmware.h"
#include "gui/KqButton.h"
#include "gui/Label.h"
#include "mainwindow/NomiSezioni.h"
#include "platform/TextFile.h"

namespace {

namespace fs = std::filesystem;

class EsitiAggiornamentoTest : public fwtest::RigAggiornamentoSeriale {
 protected:
  // The update's pauses, each after `prima` has seen its length.
  void nellePause(std::function<void(double)> prima) {
    ModBlck::PausaProcedura = [prima](double us) {
      prima(us);
      ModLingue::AttendiMicrosecondi(us);
    };
  }
  std::string sezioniUtente(const std::vector<std::string>& s) const {
    return mainwindow::ElencoSezioniUtente(mdi->Dizionario(), s);
  }
};

// ---- A cut right after the end of the programming ----

class FineProgrammazioneTest : public EsitiAggiornamentoTest, public ::testing::WithParamInterface<int> {};

TEST_P(FineProgrammazioneTest, ACutRightAfterTheFlashEndIsToldAsItIsAndTheNextUpdateWritesTheVehicleBack) {
  const bool italiano = GetParam() == 1;
  const std::string lingua = italiano ? "-it" : "";
  veicolo();
  connetti();
  if (HasFatalFailure()) return;
  if (italiano) this->lingua(1);
  const auto prima = configurazione();
  // The end of the programming is carried out and its answer lost: the
  // cable is pulled as the ECU restarts on the new firmware.
  dato("fault lost-answer cmd=0x0A always");
  int lampeggi = 0;
  nellePause([&, this](double) {
    if (avanzamento() == t(12) && ++lampeggi == 10) QTimer::singleShot(150, [this] { comandi.request("unplug"); });
  });
  ASSERT_EQ(aggiorna(), firmware::Esito::ClasseA);
  ModBlck::PausaProcedura = nullptr;
  ASSERT_TRUE(QTest::qWaitFor([this] { return dato("status").rfind("RUN", 0) == 0; }, 10000));

  // Not heard since its flash was written: nothing is said it runs, or not.
  EXPECT_EQ(firmware()->Messaggio(), "\n" + t(82) + "\n" + t(83) + "\n" + t(84));
  EXPECT_FALSE(firmware()->Messaggio().contains(t(17)));
  EXPECT_TRUE(ModMain::EcuSenzaFirmware);
  fotografa(firmware(), "firmware-cut-after-flash" + lingua);

  // Back on the cable, the ECU answers as the new firmware with the
  // configuration it came with; the page says so and keeps the advice.
  ASSERT_NO_FATAL_FAILURE(riattacca());
  annullaERicollega();
  if (HasFatalFailure()) return;
  EXPECT_FALSE(ModMain::EcuSenzaFirmware);
  EXPECT_EQ(dato("image-check"), "0 differences");
  EXPECT_NE(dato("map 4,5"), "201");
  const QString m = firmware()->Messaggio();
  const QString avviso = "\n" + t(23) + "\n\n" + t(98) + "\n" + t(99) + "\n";
  ASSERT_TRUE(m.startsWith(avviso)) << m.toStdString();
  const std::string copia = ModLingue::TestoProdotto(m.mid(avviso.size()));
  EXPECT_EQ(fs::path(copia).parent_path().string() + "/", ModMain::CartellaDati);
  EXPECT_TRUE(fs::exists(copia));
  fotografa(firmware(), "firmware-backup-waiting" + lingua);
  clic(mdi->Form("FRM_KVRConnected")->get<gui::KqButton>("BUT_HOME"));
  sezione(5);
  EXPECT_EQ(firmware()->Messaggio(), m);

  // Update, every box answered by its default: nothing is asked, the
  // vehicle's configuration is back, and the advice is gone with its backup.
  scatole.clear();
  ASSERT_EQ(aggiorna(), firmware::Esito::Riuscito) << firmware()->Messaggio().toStdString();
  EXPECT_EQ(testi(), std::vector<std::string>{});
  EXPECT_EQ(firmware()->Messaggio(), "\n" + t(21) + "\n" + t(47));
  EXPECT_EQ(differenze(configurazione(), prima), std::vector<std::string>{});
  EXPECT_FALSE(fs::exists(sospeso()));
  ricollega();
  if (HasFatalFailure()) return;
  clic(mdi->Form("FRM_KVRConnected")->get<gui::KqButton>("BUT_HOME"));
  sezione(5);
  EXPECT_EQ(firmware()->Messaggio(), "\n" + t(23));
}

INSTANTIATE_TEST_SUITE_P(Lingue, FineProgrammazioneTest, ::testing::Values(0, 1),
                         [](const ::testing::TestParamInfo<int>& i) { return i.param == 0 ? "English" : "Italian"; });

// ---- The question about a kept backup ----

TEST_F(EsitiAggiornamentoTest, AKeptBackupIsAskedAboutOnlyForChangesMadeSinceAndTheDefaultChangesNothing) {
  veicolo();
  connetti();
  if (HasFatalFailure()) return;
  // A restore cut half way: the backup stays kept for this ECU.
  dato("fault drop-after=1 cmd=0x13 mode=silent");
  ASSERT_EQ(aggiorna(), firmware::Esito::ClasseC);
  ASSERT_NO_FATAL_FAILURE(riattacca());
  annullaERicollega();
  if (HasFatalFailure()) return;
  const std::string kept = sospeso();
  const std::string vecchio = platform::readFileBytes(kept).value_or("");
  ASSERT_FALSE(vecchio.empty());

  struct Caso {
    const char* nome;
    int risposta;  // -1: the box's own default
  };
  const Caso casi[] = {{"default", -1}, {"Cancel", msgbox::Cancel}, {"Yes", msgbox::Yes}, {"No", msgbox::No}};
  int cambio = 10;
  for (const Caso& c : casi) {
    SCOPED_TRACE(c.nome);
    if (!fs::exists(kept)) {
      ASSERT_TRUE(platform::writeFileBytes(kept, vecchio));
    }
    // A change made on the ECU since: one of the map settings' bytes.
    dato("cb 4=" + std::to_string(++cambio));
    const auto ecuPrima = configurazione();
    const int programmazioni = richieste(0x06), scritture = richieste(0x10);
    scatole.clear();
    risposta = c.risposta;
    const firmware::Esito e = aggiorna();
    risposta = -1;
    ASSERT_EQ(scatole.size(), 1u);
    const msgbox::Request& q = scatole[0];
    EXPECT_EQ(q.buttons, msgbox::Buttons::YesNoCancel);
    EXPECT_EQ(q.preselected, msgbox::Cancel);
    EXPECT_EQ(q.text.rfind(t8(62) + " ", 0), 0u) << q.text;
    EXPECT_NE(q.text.find(t8(72) + " " + kept), std::string::npos) << q.text;
    EXPECT_NE(q.text.find(t8(65) + " " + sezioniUtente({"[BLK_5]"}) + "."), std::string::npos) << q.text;
    EXPECT_NE(q.text.find(t8(68)), std::string::npos) << q.text;
    if (c.risposta == -1 || c.risposta == msgbox::Cancel) {
      // Stopped before anything that changes the ECU went out.
      EXPECT_EQ(e, firmware::Esito::ClasseA);
      EXPECT_EQ(firmware()->Messaggio(), "\n" + t(76));
      EXPECT_EQ(richieste(0x06), programmazioni);
      EXPECT_EQ(richieste(0x10), scritture);
      EXPECT_EQ(differenze(configurazione(), ecuPrima), std::vector<std::string>{});
      EXPECT_EQ(platform::readFileBytes(kept).value_or(""), vecchio);
      annullaERicollega();
    } else {
      ASSERT_EQ(e, firmware::Esito::Riuscito) << firmware()->Messaggio().toStdString();
      EXPECT_FALSE(fs::exists(kept));
      if (c.risposta == msgbox::Yes) {
        // The ECU keeps what it held, change included; the backup is a dated copy.
        EXPECT_EQ(firmware()->Messaggio(), "\n" + t(21));
        EXPECT_EQ(differenze(configurazione(), ecuPrima), std::vector<std::string>{});
        // A copy in the user's folder holds the backup's settings.
        bool obd = false;
        std::string config;
        bool copiata = false;
        const auto righe = [](const std::string& testo) {
          std::vector<std::string> r;
          for (size_t a = 0; a < testo.size();) {
            const size_t b = std::min(testo.find("\r\n", a), testo.size());
            r.push_back(testo.substr(a, b - a));
            a = b + 2;
          }
          return r;
        };
        // The retired backup's bytes read as the program reads a pending one.
        const std::string seriale = firmware::SerialeProduzione(ModBlck::BlocchiEcu[5].RispostaGrezza);
        ASSERT_EQ(firmware::FileInSospeso(seriale), kept);
        ASSERT_TRUE(platform::writeFileBytes(kept, vecchio));
        ASSERT_TRUE(firmware::LeggiInSospeso(seriale, obd, config));
        fs::remove(kept);
        for (const std::string& k : firmware::CopieDellEcu(seriale))
          copiata |= firmware::ImpostazioniVeicolo(platform::readLines(k).value_or(std::vector<std::string>{})) ==
                     firmware::ImpostazioniVeicolo(righe(config));
        EXPECT_TRUE(copiata);
      } else {
        EXPECT_EQ(firmware()->Messaggio(), "\n" + t(21) + "\n" + t(47));
        EXPECT_EQ(dato("map 4,5"), "201");
        EXPECT_NE(dato("cb 4"), std::to_string(cambio));
      }
      ricollega();
    }
    if (HasFatalFailure()) return;
  }
}

// ---- The request into programming mode refused ----

TEST_F(EsitiAggiornamentoTest, AnEcuThatRefusesTheProgrammingModeGetsItsObdAdaptationBackReadSo) {
  veicolo();
  connetti();
  if (HasFatalFailure()) return;
  struct Caso {
    const char* nome;
    std::vector<const char*> guasti;
    int stato;  // the entry that says what the ECU is after the stop
    bool italiano;
  };
  const Caso casi[] = {
      {"OBD flag given back", {"status=0xFE cmd=0x06 always"}, 78, false},
      {"OBD flag given back, in Italian", {"status=0xFE cmd=0x06 always"}, 78, true},
      // The first block-2 write (the flag off) passes; giving it back is refused.
      {"OBD flag refused", {"status=0xFE cmd=0x06 always", "status=0xFE cmd=0x10 after=1 always"}, 79, false},
  };
  for (const Caso& c : casi) {
    SCOPED_TRACE(c.nome);
    const auto prima = configurazione();
    ASSERT_EQ(dato("get 2:2"), "5");
    for (const char* g : c.guasti) dato(std::string("fault ") + g);
    if (c.italiano) lingua(1);
    EXPECT_EQ(aggiorna(), firmware::Esito::ClasseA);
    EXPECT_EQ(firmware()->Messaggio(), "\n" + t(77) + "\n" + t(c.stato));
    EXPECT_EQ(dato("status").rfind("RUN", 0), 0u);
    EXPECT_EQ(richieste(0x07), 0);
    if (c.stato == 78) {
      fotografa(firmware(), c.italiano ? "firmware-programming-refused-it" : "firmware-programming-refused");
      EXPECT_EQ(differenze(configurazione(), prima), std::vector<std::string>{});
      // The ECU holds what it held: the backup made for this update is
      // retired, and nothing waits on the way out.
      EXPECT_FALSE(fs::exists(sospeso()));
      EXPECT_FALSE(ModMain::EcuSenzaFirmware);
    } else {
      EXPECT_EQ(dato("get 2:2"), "1");
    }
    if (c.italiano) lingua(0);
    dato("fault clear");
    annullaERicollega();
    if (HasFatalFailure()) return;
    dato("set 2:2=5");
  }
}

// ---- True causes ----

// Each in either language, with a picture of the page as the user then sees it.
class CauseInLinguaTest : public EsitiAggiornamentoTest, public ::testing::WithParamInterface<int> {
 protected:
  void SetUp() override {
    EsitiAggiornamentoTest::SetUp();
    if (GetParam() == 1) lingua(1);
  }
  std::string foto(const std::string& nome) const { return nome + (GetParam() == 1 ? "-it" : ""); }
};

// While the page waits for OK (the update state polls nothing), the ECU is
// swapped for another car's: the cable out, another ECU in.
TEST_P(CauseInLinguaTest, AnotherEcuOnTheCableThanTheOneReadIsSaidAndNothingIsSentToIt) {
  veicolo();
  connetti();
  if (HasFatalFailure()) return;
  clic("CmdUpdate");
  mdi->Timer1_Timer();
  ASSERT_EQ(ModMain::StatoConnessione, 6);
  dato("unplug");
  dato("set 5:0=2222");
  dato("map 4,5=111");
  dato("replug");
  const auto altra = configurazione();
  clic("CmdOk");
  EXPECT_EQ(firmware()->UltimoEsito(), firmware::Esito::ClasseA);
  EXPECT_EQ(firmware()->Messaggio(), "\n" + t(74) + "\n" + t(75));
  fotografa(firmware(), foto("firmware-another-ecu"));
  EXPECT_EQ(richieste(0x10), 0);
  EXPECT_EQ(richieste(0x06), 0);
  EXPECT_EQ(differenze(configurazione(), altra), std::vector<std::string>{});
  // Cancel reads the ECU on the cable; its update keeps its own configuration.
  annullaERicollega();
  if (HasFatalFailure()) return;
  ASSERT_EQ(aggiorna(), firmware::Esito::Riuscito) << firmware()->Messaggio().toStdString();
  EXPECT_EQ(dato("map 4,5"), "111");
}

// A load of the backup's copy from the files page, as the page advises after
// a cut restore, is cut half way in its turn.
TEST_F(EsitiAggiornamentoTest, ALoadCutHalfWayNamesTheFileTheCauseAndTheBackupKept) {
  veicolo();
  connetti();
  if (HasFatalFailure()) return;
  dato("fault drop-after=1 cmd=0x13 mode=silent");
  ASSERT_EQ(aggiorna(), firmware::Esito::ClasseC);
  const std::string copia = copiaNominata();
  ASSERT_FALSE(copia.empty()) << firmware()->Messaggio().toStdString();
  ASSERT_NO_FATAL_FAILURE(riattacca());
  annullaERicollega();
  if (HasFatalFailure()) return;
  const std::string kept = sospeso();
  ASSERT_TRUE(fs::exists(kept));

  apriDallaPaginaFile(fs::path(copia).filename().string());
  if (HasFatalFailure()) return;
  dato("fault drop-after=1 cmd=0x13 mode=silent");
  scatole.clear();
  mdi->Timer1_Timer();
  auto voce = [](int n) { return fwtest::TestoDopo("[MDIFrm_CaricamentoInterrotto]", n); };
  ASSERT_FALSE(scatole.empty());
  // What the ECU runs on, the cause, the file, and the backup kept.
  const std::string& t = scatole[0].text;
  EXPECT_EQ(t.rfind(fwtest::TestoDopo("[MDIFrm_Verifica]", 28), 0), 0u) << t;
  EXPECT_NE(t.find(fwtest::TestoDopo("[MDIFrm_Verifica]", 25)), std::string::npos) << t;
  EXPECT_NE(t.find("\r\n" + voce(1) + "\r\n"), std::string::npos) << t;
  EXPECT_NE(t.find("\r\n" + fwtest::TestoDopo("[MDIFrm_Verifica]", 2) + " " + copia + "\r\n"), std::string::npos) << t;
  EXPECT_EQ(t.substr(t.size() - (voce(3) + "\r\n" + kept).size()), voce(3) + "\r\n" + kept) << t;
  EXPECT_TRUE(fs::exists(kept));
}

// The restore is cut right after its save to the ECU's flash was answered,
// and the cable is back while the program reads the ECU afterwards.
TEST_P(CauseInLinguaTest, ARestoreCutAfterItsSaveReadsTheEcuAndSaysWhatItHolds) {
  veicolo();
  connetti();
  if (HasFatalFailure()) return;
  bool tagliato = false;
  int tentativi = 0;
  nellePause([&, this](double us) {
    if (avanzamento() != t(13)) return;
    // The pause after the load, whose save was answered.
    if (!tagliato && us == 50000) {
      tagliato = comandi.request("fault drop-after=0 cmd=0x10 mode=silent").rfind("OK", 0) == 0;
    } else if (tagliato && us == 100000 && ++tentativi == 1) {
      comandi.request("fault clear");
      comandi.request("replug");
    }
  });
  ASSERT_EQ(aggiorna(), firmware::Esito::ClasseC);
  ModBlck::PausaProcedura = nullptr;
  ASSERT_TRUE(tagliato);
  EXPECT_EQ(firmware()->Messaggio(), "\n" + t(90));
  fotografa(firmware(), foto("firmware-restore-cut-after-save"));
  // Read back whole, block 2 given its last writes: the backup is done with.
  EXPECT_FALSE(fs::exists(sospeso()));
  EXPECT_EQ(dato("get 2:2"), "5");
  dato("power-cycle");
  EXPECT_EQ(dato("map 4,5"), "201");
  EXPECT_EQ(dato("cb 3"), "77");
}

INSTANTIATE_TEST_SUITE_P(Lingue, CauseInLinguaTest, ::testing::Values(0, 1),
                         [](const ::testing::TestParamInfo<int>& i) { return i.param == 0 ? "English" : "Italian"; });

}  // namespace
