// The fault sweep over the update's restore: the vehicle's configuration
// (two map cells, a configuration byte, the OBD adaptation on) saved before
// the reflash and written back after it, on an ECU that came back from the
// new firmware on the template. Only the restore's requests meet the faults:
// its reads of what the ECU holds, its writes, the read-back, the save to
// flash, its two block-2 writes after the save and the read-back after them.
// Either the page says the update completed, the backup is no longer
// pending, and the ECU holds the vehicle's configuration (in its flash with
// the OBD adaptation off); or it says what the ECU runs on (the
// configuration the firmware came with, the vehicle's, or which of the
// vehicle's settings it holds until the key is turned off), and that is what
// the ECU holds; once connected again the pages show it.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "Sweep.h"
#include "SweepEcu.h"
// The firmware tests' rig, compiled into this program too.
#include "firmware/PagineSupporto.cpp"
#include "firmware/PagineSupporto.h"
#include "support/CaseNames.h"

namespace {

namespace fs = std::filesystem;
using sweep::Sezioni;

// The update up to the restore (its reads, the backup, the programming, the
// identification and production data written back), then the restore's own
// phases; block 2's two writes after the save come before the last read-back.
const std::vector<sweep::Fase>& fasiRipristino() {
  static const std::vector<sweep::Fase> f = {
      {"Update", {}},
      {"Before", sweep::Dopo(0x2C)},
      {"Writes", sweep::Comando({0x10})},
      {"Close", sweep::Comando({0x1E})},
      {"ReadBack", sweep::Dopo(0x1A)},
      {"Save", sweep::Comando({0x15})},
      {"AfterSave", sweep::Dopo(0x15)},
      {"ReadBackAfterSave", sweep::Dopo(0x10, 2)},
  };
  return f;
}

// Each kind of request of the restore, with the requests of its command
// before its first one (the update reads the ECU whole before the reflash).
const std::vector<sweep::Tipo>& tipiRipristino() {
  static const std::vector<sweep::Tipo> t = sweep::Tipi({
      {"Before", 0x0D, 1}, {"Before", 0x0E, 1}, {"Before", 0x6E, 1}, {"Before", 0x51, 1}, {"Before", 0x67, 0},
      {"Before", 0x65, 0}, {"Before", 0x85, 0}, {"Before", 0x31, 1}, {"Before", 0x12, 5}, {"Before", 0x3C, 1},
      {"Before", 0x37, 1}, {"Before", 0x36, 1}, {"Before", 0x38, 1}, {"Before", 0x5D, 1}, {"Before", 0x76, 1},
      {"Before", 0x41, 1}, {"Before", 0x44, 1}, {"Before", 0x62, 1}, {"Before", 0x4B, 2}, {"Before", 0x4E, 2},
      {"Writes", 0x10, 1}, {"Writes", 0x11, 0}, {"Writes", 0x6F, 0}, {"Writes", 0x52, 0}, {"Writes", 0x68, 0},
      {"Writes", 0x89, 0}, {"Writes", 0x84, 0}, {"Writes", 0x86, 0}, {"Writes", 0x88, 0}, {"Writes", 0x32, 0},
      {"Writes", 0x13, 0}, {"Writes", 0x3D, 0}, {"Writes", 0x3A, 0}, {"Writes", 0x39, 0}, {"Writes", 0x3B, 0},
      {"Writes", 0x5E, 0}, {"Writes", 0x77, 0}, {"Writes", 0x42, 0}, {"Writes", 0x45, 0}, {"Writes", 0x63, 0},
      {"Writes", 0x4C, 0}, {"Writes", 0x4F, 0}, {"Close", 0x1E, 0}, {"Close", 0x3F, 0}, {"Close", 0x40, 0},
      {"Close", 0x14, 0}, {"Close", 0x1A, 1}, {"ReadBack", 0x0D, 2}, {"ReadBack", 0x0E, 2}, {"ReadBack", 0x6E, 2},
      {"ReadBack", 0x51, 2}, {"ReadBack", 0x67, 2}, {"ReadBack", 0x65, 2}, {"ReadBack", 0x85, 1},
      {"ReadBack", 0x31, 2}, {"ReadBack", 0x12, 10}, {"ReadBack", 0x3C, 2}, {"ReadBack", 0x37, 2},
      {"ReadBack", 0x36, 2}, {"ReadBack", 0x38, 2}, {"ReadBack", 0x5D, 2}, {"ReadBack", 0x76, 2},
      {"ReadBack", 0x41, 2}, {"ReadBack", 0x44, 2}, {"ReadBack", 0x62, 2}, {"ReadBack", 0x4B, 4},
      {"ReadBack", 0x4E, 4}, {"ReadBack", 0x20, 1}, {"Save", 0x15, 0}, {"AfterSave", 0x0D, 3},
      {"AfterSave", 0x10, 2}, {"ReadBackAfterSave", 0x0D, 5}, {"ReadBackAfterSave", 0x0E, 3},
      {"ReadBackAfterSave", 0x6E, 3}, {"ReadBackAfterSave", 0x51, 3}, {"ReadBackAfterSave", 0x67, 4},
      {"ReadBackAfterSave", 0x65, 4}, {"ReadBackAfterSave", 0x85, 2}, {"ReadBackAfterSave", 0x31, 3},
      {"ReadBackAfterSave", 0x12, 15}, {"ReadBackAfterSave", 0x3C, 3}, {"ReadBackAfterSave", 0x37, 3},
      {"ReadBackAfterSave", 0x36, 3}, {"ReadBackAfterSave", 0x38, 3}, {"ReadBackAfterSave", 0x5D, 3},
      {"ReadBackAfterSave", 0x76, 3}, {"ReadBackAfterSave", 0x41, 3}, {"ReadBackAfterSave", 0x44, 3},
      {"ReadBackAfterSave", 0x62, 3}, {"ReadBackAfterSave", 0x4B, 6}, {"ReadBackAfterSave", 0x4E, 6},
      {"ReadBackAfterSave", 0x20, 2},
  });
  return t;
}

class RipristinoRig : public fwtest::RigAggiornamentoSeriale {
 protected:
  void SetUp() override {}
  void TearDown() override { chiudi(); }
  void chiudi() {
    if (!aperto_) return;
    aperto_ = false;
    fwtest::RigAggiornamento::TearDown();
    ecu.ferma();
  }
  // A fresh rig: the ECU on the older firmware and the template, then the
  // vehicle's settings; the backups of each run in a folder of their own.
  void prepara() {
    chiudi();
    aperto_ = true;
    fwtest::RigAggiornamentoSeriale::SetUp();
    if (HasFatalFailure()) return;
    const std::string qui = percorso("corsa" + std::to_string(++corse_));
    fs::create_directories(qui + "/Dati");
    ModMain::FileBackupConfigurazione = qui + "/qn.tmp";
    ModMain::CartellaDati = qui + "/Dati/";
    log.file(registro);
    // After the reflash the ECU runs on the template, as it starts here.
    modello = configurazioneEcu();
    veicolo();
    veicoloRam = configurazioneEcu();
    dato("set 2:2=1");
    veicoloFlash = configurazioneEcu();
    dato("set 2:2=5");
    connetti();
  }
  // The configuration, its ECU-marked injector sequence as the vehicle has
  // it, without the tables a load clears.
  Sezioni configurazioneEcu() {
    Sezioni c = configurazione();
    for (const char* n : {"[TBenz]", "[TGas]", "[TRisult]", "[TIsto]", "[TGasExt]", "[TIstoExt]"}) c.erase(n);
    return c;
  }
  firmware::Esito aggiornaCon(const sweep::Prova* p) {
    if (p) dato("fault " + sweep::Specifica(*p));
    log.segna();
    return aggiorna();
  }
  std::vector<sweep::Punto> asciutta() {
    prepara();
    if (HasFatalFailure()) return {};
    EXPECT_EQ(aggiornaCon(nullptr), firmware::Esito::Riuscito) << firmware()->Messaggio().toStdString();
    const auto r = log.richieste();
    return sweep::Punti(r, sweep::DividiInFasi(r, fasiRipristino()));
  }

  std::string invariante(const sweep::Prova& p, firmware::Esito esito) {
    const std::string m = firmware()->Messaggio().toStdString();
    const bool tenuto = fs::exists(sospeso());
    // Cancel, and the connection that reads the ECU: the pages show it.
    dato("fault clear");
    if (p.guasto == sweep::Guasto::Stacco) dato("replug");
    if (esito == firmware::Esito::Riuscito)
      ricollega();
    else
      annullaERicollega();
    if (HasFatalFailure()) return "not-reconnected";
    EXPECT_EQ(sweep::ImmagineDiversa(sweep::ConfigurazioneEcu(*this, cartella, "ram-raw.cqn")),
              std::vector<std::string>{});
    const Sezioni ram = configurazioneEcu();
    dato("power-cycle");
    const Sezioni flash = configurazioneEcu();
    auto uguali = [](const Sezioni& a, const Sezioni& b) { return sweep::Differenze(a, b).empty(); };
    // Retired, the backup is gone: the ECU's flash must hold the vehicle's.
    if (!tenuto) {
      EXPECT_TRUE(uguali(flash, veicoloFlash)) << "the backup retired, the flash without it\n" << m;
    }
    if (esito == firmware::Esito::Riuscito) {
      EXPECT_EQ(m.rfind("\n" + t8(21), 0), 0u) << m;
      EXPECT_FALSE(tenuto) << "completed, the backup is no longer pending";
      EXPECT_EQ(sweep::Differenze(ram, veicoloRam), std::vector<std::string>{}) << "completed: the vehicle's in RAM";
      EXPECT_EQ(sweep::Differenze(flash, veicoloFlash), std::vector<std::string>{}) << "completed: and in the flash";
      return "done";
    }
    EXPECT_EQ(esito, firmware::Esito::ClasseC) << m;
    auto dice = [&m](const std::string& s) { return m.find(s) != std::string::npos; };
    const bool ramVeicolo = uguali(ram, veicoloRam) || uguali(ram, veicoloFlash);
    if (dice(t8(90))) {
      EXPECT_TRUE(ramVeicolo) << m;
      return "vehicle-read";
    }
    if (dice(t8(96))) {
      EXPECT_TRUE(uguali(ram, modello)) << m;
      EXPECT_TRUE(uguali(flash, modello)) << m;
      return "before";
    }
    if (dice(t8(93))) {
      EXPECT_TRUE(ramVeicolo) << m;
      EXPECT_TRUE(uguali(flash, veicoloFlash)) << m;
      return "saved";
    }
    // A mix, named by what is not the vehicle's (read after the cut) or by
    // what is (the link lost): those sections one way, all others the other.
    const bool nonCome = dice(t8(91));
    const bool soloIn = dice(t8(95));
    if (nonCome || soloIn) {
      const std::string testa = t8(nonCome ? 91 : 95);
      std::string elenco = sweep::RigaDopo(m, testa);
      const std::string comeVenuta = " " + t8(92);
      if (elenco.size() >= comeVenuta.size() &&
          elenco.compare(elenco.size() - comeVenuta.size(), comeVenuta.size(), comeVenuta) == 0)
        elenco.resize(elenco.size() - comeVenuta.size());
      if (!elenco.empty() && elenco.back() == '.') elenco.pop_back();
      std::vector<std::string> tutte;
      for (const auto& [nome, riga] : veicoloFlash) tutte.push_back(nome);
      const auto nominate = sweep::SezioniNominate(mdi->Dizionario(), elenco, tutte);
      for (const std::string& s : tutte) {
        const bool n = std::find(nominate.begin(), nominate.end(), s) != nominate.end();
        const bool delVeicolo = nonCome ? !n : n;
        const std::string r = sweep::Riga(ram, s);
        EXPECT_TRUE(delVeicolo ? r == sweep::Riga(veicoloRam, s) || r == sweep::Riga(veicoloFlash, s)
                               : r == sweep::Riga(modello, s))
            << s << (delVeicolo ? " the vehicle's" : " as the firmware came with it") << " by the page\n" << m;
      }
      EXPECT_TRUE(uguali(flash, modello) || (nonCome && uguali(flash, veicoloFlash))) << m;
      return nonCome ? "mix-read" : "mix";
    }
    if (dice(t8(94))) {
      // Not known until read again: then one whole configuration.
      EXPECT_TRUE(ramVeicolo || uguali(ram, modello)) << m;
      return "unknown-then-read";
    }
    ADD_FAILURE() << "the page names no configuration the ECU runs on: " << m;
    return "unnamed";
  }

  sweep::Registro log;
  Sezioni modello, veicoloRam, veicoloFlash;

 private:
  bool aperto_ = false;
  int corse_ = 0;
};

class RipristinoSweep : public RipristinoRig, public ::testing::WithParamInterface<sweep::Tipo> {};

TEST_P(RipristinoSweep, EndsCompletedOrOnOneConfigurationThePageNames) {
  sweep::Esegui(
      "restore", GetParam(), [this] { return asciutta(); },
      [this](const sweep::Prova& p) -> std::string {
        prepara();
        if (HasFatalFailure()) return "no-rig";
        const firmware::Esito esito = aggiornaCon(&p);
        if (HasFatalFailure()) return "no-update";
        sweep::ControllaPunto(log, fasiRipristino(), p, !sweep::Completo());
        return invariante(p, esito);
      });
}

class RipristinoTabella : public RipristinoRig, public ::testing::WithParamInterface<const char*> {};

TEST_P(RipristinoTabella, HasEveryKindOfRequestOfTheRestore) {
  auto punti = asciutta();
  if (HasFatalFailure()) return;
  punti.erase(std::remove_if(punti.begin(), punti.end(), [](const sweep::Punto& p) { return p.fase == "Update"; }),
              punti.end());
  EXPECT_EQ(sweep::TipiMancanti(punti, tipiRipristino()), std::vector<std::string>{}) << sweep::TabellaDi(punti);
}

INSTANTIATE_TEST_SUITE_P(sweep, RipristinoTabella, ::testing::Values("table"), casenames::ByText());

INSTANTIATE_TEST_SUITE_P(sweep, RipristinoSweep, ::testing::ValuesIn(tipiRipristino()), casenames::ByCaseName());

}  // namespace
