// The fault sweep over a file load from the files page: the car's own
// configuration, saved with its OBD adaptation on, opened on an ECU that runs
// on the template. Every request of the load (the reads of what the ECU held
// before, the writes, the clears, the read-back, the save to flash, the OBD
// flag's rewrite after it and the read-back after that) meets a reset, a lost
// answer or a pull in turn, and every run ends in one of the outcomes the
// page can name: done, with the file in the ECU's working memory and (the OBD
// flag off) in its flash; or not taken, with the ECU on what it held before,
// on a mix whose sections of the file the page names, or on the file saved
// and not confirmed. The pages then show what the ECU holds.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Sweep.h"
#include "SweepEcu.h"
#include "SweepRig.h"
#include "core/FirmwareImage.h"
#include "core/ModMain.h"
#include "ecu/ModBlck.h"
#include "shell/RegistroForm.h"
#include "support/CaseNames.h"

void RegistraPagine_firmware(mainwindow::OpzioniMDIFrm& o);

namespace {

using sweep::Sezioni;

// The load's phases: the reads of what the ECU holds before anything is
// written, the writes, the clears and the block-4 read that close them, the
// read-back, the save, the OBD flag's rewrite and the read-back after it.
const std::vector<sweep::Fase>& fasiCaricamento() {
  static const std::vector<sweep::Fase> f = {
      {"Before", {}},
      {"Writes", sweep::Comando({0x10})},
      {"Close", sweep::Comando({0x1E})},
      {"ReadBack", sweep::Dopo(0x1A)},
      {"Save", sweep::Comando({0x15})},
      {"AfterSave", sweep::Dopo(0x15)},
      {"ReadBackAfterSave", sweep::Dopo(0x10)},
  };
  return f;
}

// Each kind of request of the load, with the requests of its command before
// its first one (block 2's read comes before the writes, in the read-back,
// before the OBD flag's rewrite and in the read-back after the save).
const std::vector<sweep::Tipo>& tipiCaricamento() {
  static const std::vector<sweep::Tipo> t = sweep::Tipi({
      {"Before", 0x0D, 0},  {"Before", 0x0E, 0},  {"Before", 0x6E, 0},  {"Before", 0x67, 0},  {"Before", 0x85, 0},
      {"Before", 0x31, 0},  {"Before", 0x12, 0},  {"Before", 0x3C, 0},  {"Before", 0x37, 0},  {"Before", 0x36, 0},
      {"Before", 0x38, 0},  {"Before", 0x5D, 0},  {"Before", 0x76, 0},  {"Before", 0x41, 0},  {"Before", 0x44, 0},
      {"Before", 0x62, 0},  {"Before", 0x4B, 0},  {"Before", 0x4E, 0},  {"Before", 0x92, 0},  {"Before", 0x9B, 0},
      {"Writes", 0x10, 0},  {"Writes", 0x11, 0},  {"Writes", 0x6F, 0},  {"Writes", 0x68, 0},  {"Writes", 0x87, 0},
      {"Writes", 0x84, 0},  {"Writes", 0x86, 0},  {"Writes", 0x88, 0},  {"Writes", 0x32, 0},  {"Writes", 0x13, 0},
      {"Writes", 0x3D, 0},  {"Writes", 0x3A, 0},  {"Writes", 0x39, 0},  {"Writes", 0x3B, 0},  {"Writes", 0x5E, 0},
      {"Writes", 0x77, 0},  {"Writes", 0x42, 0},  {"Writes", 0x45, 0},  {"Writes", 0x63, 0},  {"Writes", 0x4C, 0},
      {"Writes", 0x4F, 0},  {"Writes", 0x93, 0},  {"Writes", 0x9C, 0},
      {"Close", 0x1E, 0},   {"Close", 0x3F, 0},   {"Close", 0x40, 0},   {"Close", 0x14, 0},   {"Close", 0x1A, 0},
      {"ReadBack", 0x0D, 1}, {"ReadBack", 0x0E, 1}, {"ReadBack", 0x6E, 1}, {"ReadBack", 0x67, 2},
      {"ReadBack", 0x85, 1}, {"ReadBack", 0x31, 1}, {"ReadBack", 0x12, 5}, {"ReadBack", 0x3C, 1},
      {"ReadBack", 0x37, 1}, {"ReadBack", 0x36, 1}, {"ReadBack", 0x38, 1}, {"ReadBack", 0x5D, 1},
      {"ReadBack", 0x76, 1}, {"ReadBack", 0x41, 1}, {"ReadBack", 0x44, 1}, {"ReadBack", 0x62, 1},
      {"ReadBack", 0x4B, 2}, {"ReadBack", 0x4E, 2}, {"ReadBack", 0x92, 1}, {"ReadBack", 0x9B, 1},
      {"ReadBack", 0x20, 0},
      {"Save", 0x15, 0},
      {"AfterSave", 0x0D, 2}, {"AfterSave", 0x10, 1},
      {"ReadBackAfterSave", 0x0D, 3}, {"ReadBackAfterSave", 0x0E, 2}, {"ReadBackAfterSave", 0x6E, 2},
      {"ReadBackAfterSave", 0x67, 4}, {"ReadBackAfterSave", 0x85, 2}, {"ReadBackAfterSave", 0x31, 2},
      {"ReadBackAfterSave", 0x12, 10}, {"ReadBackAfterSave", 0x3C, 2}, {"ReadBackAfterSave", 0x37, 2},
      {"ReadBackAfterSave", 0x36, 2}, {"ReadBackAfterSave", 0x38, 2}, {"ReadBackAfterSave", 0x5D, 2},
      {"ReadBackAfterSave", 0x76, 2}, {"ReadBackAfterSave", 0x41, 2}, {"ReadBackAfterSave", 0x44, 2},
      {"ReadBackAfterSave", 0x62, 2}, {"ReadBackAfterSave", 0x4B, 4}, {"ReadBackAfterSave", 0x4E, 4},
      {"ReadBackAfterSave", 0x92, 2}, {"ReadBackAfterSave", 0x9B, 2}, {"ReadBackAfterSave", 0x20, 1},
  });
  return t;
}

class CaricamentoRig : public sweep::RigFinestra {
 protected:
  // A fresh rig: the ECU on the template, the car's file saved from it with
  // the OBD adaptation on (and what the same holds with it off: what a load
  // writes before its save, and what its flash holds after), the window
  // connected.
  void prepara() {
    apri({shell::RegistraForm, RegistraPagine_firmware}, true);
    if (HasFatalFailure()) return;
    ModMain::RichiestaConnessione = 0;
    ModMain::FirmwareAtteso = ModMain::LeggiIdFirmware(2);
    ConfigurazioneDellAuto();
    const int32_t v2 = numero("get 2:2");
    dato("set 2:2=" + std::to_string(v2 | 0x04));
    dato("dump-ram " + percorso());
    file = sweep::Configurazione(percorso());
    dato("set 2:2=" + std::to_string(v2 & ~0x04));
    scritto = ecuOra("scritto.cqn");
    dato("power-cycle");
    connetti();
    if (HasFatalFailure()) return;
    prima = ecuOra("prima.cqn");
    ASSERT_NE(prima, scritto);
    ASSERT_NE(file, scritto);
  }

  // The load as the user starts it, `p`'s fault set on the ECU just before.
  void carica(const sweep::Prova* p) {
    scegliFile();
    if (HasFatalFailure()) return;
    avvia(p);
    caricaFile();
  }
  std::vector<sweep::Punto> asciutta() {
    prepara();
    if (HasFatalFailure()) return {};
    carica(nullptr);
    EXPECT_EQ(testi(), std::vector<std::string>{});
    return punti(fasiCaricamento());
  }

  static std::string voce(int n) { return testoDopo("[MDIFrm_Verifica]", n); }
  bool titoloNominaFile() const {
    return !ModMain::SuffissoTitolo.empty() || mdi->windowTitle().contains(QStringLiteral("FIAT_PANDA"));
  }
  // The one invariant of a load, its outcome in a word.
  std::string invariante(const sweep::Prova& p) {
    const std::vector<std::string> boxes = testi();
    const bool nomina = titoloNominaFile();
    const std::string stato = std::to_string(static_cast<int>(ModMain::UltimaVerifica.stato));
    riconnetti(p.guasto == sweep::Guasto::Stacco);
    if (HasFatalFailure()) return "not-reconnected";
    const std::vector<std::string> riletti = testiDa(boxes.size());
    const Sezioni ram = ecuOra("ram.cqn");
    // The pages show what the ECU holds.
    EXPECT_EQ(sweep::ImmagineDiversa(ram), std::vector<std::string>{});
    dato("power-cycle");
    const Sezioni flash = ecuOra("flash.cqn");
    if (boxes.empty()) {
      EXPECT_TRUE(nomina) << "done, the title names the file";
      EXPECT_EQ(riletti, std::vector<std::string>{}) << "done, nothing said after the connection";
      EXPECT_EQ(sweep::Differenze(ram, file), std::vector<std::string>{}) << "done: the file in the working memory";
      EXPECT_EQ(sweep::Differenze(flash, scritto), std::vector<std::string>{}) << "done: the file in the flash";
      return "done";
    }
    EXPECT_EQ(boxes.size(), 1u);
    EXPECT_FALSE(nomina) << "not taken, the title names no file";
    if (boxes[0].rfind(voce(27), 0) == 0) {
      // Cut before anything was written.
      EXPECT_EQ(riletti, std::vector<std::string>{}) << boxes[0];
      EXPECT_EQ(sweep::Differenze(ram, prima), std::vector<std::string>{}) << boxes[0];
      EXPECT_EQ(sweep::Differenze(flash, prima), std::vector<std::string>{}) << boxes[0];
      return "nothing-sent";
    }
    // Cut with the link once something went out: the box says a read
    // tells, and the connection's read says what the ECU runs on.
    const bool rimandato = boxes[0].find(voce(25)) != std::string::npos;
    EXPECT_EQ(riletti.size(), rimandato ? 1u : 0u) << boxes[0];
    if (rimandato && riletti.size() != 1u) return "not-told-after";
    const std::string& t = rimandato ? riletti[0] : boxes[0];
    EXPECT_EQ(t.rfind(voce(rimandato ? 26 : 12), 0), 0u) << t;
    const bool ramFile = sweep::Differenze(ram, file).empty() || sweep::Differenze(ram, scritto).empty();
    if (t.find(voce(13)) != std::string::npos) {
      EXPECT_EQ(sweep::Differenze(ram, prima), std::vector<std::string>{}) << t;
      EXPECT_EQ(sweep::Differenze(flash, prima), std::vector<std::string>{}) << t;
      return rimandato ? "before-after-read" : "before";
    }
    if (t.find(voce(14)) != std::string::npos) {
      // Each section the page names holds the file as written, every other
      // one what the ECU held before; the flash holds nothing of the file.
      std::vector<std::string> tutte;
      for (const auto& [nome, riga] : scritto) tutte.push_back(nome);
      const auto nominate = sweep::SezioniNominate(mdi->Dizionario(), sweep::RigaDopo(t, voce(14)), tutte);
      for (const std::string& s : tutte) {
        const bool n = std::find(nominate.begin(), nominate.end(), s) != nominate.end();
        EXPECT_EQ(sweep::Riga(ram, s), sweep::Riga(n ? scritto : prima, s))
            << s << (n ? " named as the file's" : " not named: as before") << "\n" << t;
      }
      EXPECT_EQ(sweep::Differenze(flash, prima), std::vector<std::string>{}) << t;
      return rimandato ? "mix-after-read" : "mix";
    }
    if (t.find(voce(15)) != std::string::npos) {
      EXPECT_TRUE(ramFile) << t;
      EXPECT_EQ(sweep::Differenze(flash, scritto), std::vector<std::string>{}) << t;
      return "saved";
    }
    if (t.find(voce(16)) != std::string::npos) {
      EXPECT_TRUE(ramFile) << t;
      EXPECT_TRUE(sweep::Differenze(flash, scritto).empty() || sweep::Differenze(flash, prima).empty()) << t;
      return "unknown";
    }
    ADD_FAILURE() << "the page names no configuration the ECU runs on (state " << stato << "): " << t;
    return "unnamed";
  }

  Sezioni file, scritto, prima;
};

class CaricamentoSweep : public CaricamentoRig, public ::testing::WithParamInterface<sweep::Tipo> {};

TEST_P(CaricamentoSweep, EndsDoneOrOnOneConfigurationThePageNames) {
  sweep::Esegui(
      "load", GetParam(), [this] { return asciutta(); },
      [this](const sweep::Prova& p) -> std::string {
        prepara();
        if (HasFatalFailure()) return "no-rig";
        carica(&p);
        if (HasFatalFailure()) return "no-load";
        sweep::ControllaPunto(registro, fasiCaricamento(), p, !sweep::Completo());
        return invariante(p);
      });
}

INSTANTIATE_TEST_SUITE_P(sweep, CaricamentoSweep, ::testing::ValuesIn(tipiCaricamento()), casenames::ByCaseName());

// The table above holds every kind of request a load sends, each where the
// load sends it first.
class CaricamentoTabella : public CaricamentoRig, public ::testing::WithParamInterface<const char*> {};

TEST_P(CaricamentoTabella, HasEveryKindOfRequestOfTheLoad) {
  const auto punti = asciutta();
  if (HasFatalFailure()) return;
  EXPECT_EQ(sweep::TipiMancanti(punti, tipiCaricamento()), std::vector<std::string>{}) << sweep::TabellaDi(punti);
}

INSTANTIATE_TEST_SUITE_P(sweep, CaricamentoTabella, ::testing::Values("table"), casenames::ByText());

}  // namespace
