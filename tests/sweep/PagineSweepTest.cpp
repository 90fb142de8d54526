// The fault sweep over the two edits a page writes at once, each after an
// earlier edit that is not saved to the ECU's flash: a whole-map edit on the
// map page (every cell selected, +), after a change of the system
// configuration; a choice in a list of the sensors page (the pressure
// sensor), after an edit of one map cell. Every request of the edit meets a
// reset, a lost answer or a pull in turn. Either the edit is done (no box)
// and the ECU holds it with the earlier one; or the box names what of it did
// not take and which earlier edits a restart took away, and exactly those
// are not in the ECU; the page shows what the ECU holds (once read again,
// after a pull), and the flash holds none of it.
#include <gtest/gtest.h>

#include <QTest>
#include <string>
#include <vector>

#include "Sweep.h"
#include "SweepEcu.h"
#include "SweepRig.h"
#include "core/ModMain.h"
#include "ecu/EcuText.h"
#include "ecu/ModBlck.h"
#include "ecu/ModBlckImmagine.h"
#include "ecu/ModBlckTipi.h"
#include "gui/ComboBox.h"
#include "gui/FlexGrid.h"
#include "gui/KqButton.h"
#include "maps/FrmMatrix.h"
#include "mainwindow/NomiSezioni.h"
#include "pages/config/FRM_KVRSensori.h"
#include "shell/BarraPulsanti.h"
#include "shell/FRM_KVRMenu.h"
#include "shell/RegistroForm.h"
#include "support/CaseNames.h"
#include "support/SceltaElenco.h"

void RegistraPagine_maps(mainwindow::OpzioniMDIFrm& o);
void RegistraPagine_pages_config(mainwindow::OpzioniMDIFrm& o);

namespace {

using sweep::Sezioni;

std::string pezzoDi(const std::string& mappa, size_t k) {
  const auto& p = ModBlck::kPezziMappa[k];
  return mappa.substr(static_cast<size_t>(p[0]), static_cast<size_t>(p[1]));
}

// The rig of both edits: the map page and the sensors page on the window,
// the firmware the ECU runs the one the program carries (a connection stays
// on the page shown).
class PagineRig : public sweep::RigFinestra {
 protected:
  void prepara() {
    apri({shell::RegistraForm, RegistraPagine_maps, RegistraPagine_pages_config}, false);
    if (HasFatalFailure()) return;
    ModMain::FileFirmwareMkc = kvrtest::CartellaStage() + "/bin/KvrQuillon_MKC.frh";
    ModMain::FileZoneFlashMkb = kvrtest::CartellaStage() + "/bin/Flash_MKB.ini";
    connetti();
    if (HasFatalFailure()) return;
    flash = ecuOra("flash.cqn");
    mappaPrima = mappaEcu();
  }
  // An edit written by the executor's next tick, which must take.
  void scriviPrima(int32_t operazione) {
    ModMain::OperazioneRichiesta = operazione;
    scatole.clear();
    mdi->Timer1_Timer();
    ASSERT_EQ(testi(), std::vector<std::string>{});
    ASSERT_NE(ecuOra("prima.cqn"), flash);
  }
  std::string mappaEcu() { return ecutext::hexToBytes(dato("table map")); }

  // Text `n` after a marker of the main window's boxes.
  static std::string voce(const char* marcatore, int n) { return testoDopo(marcatore, n); }
  // The lines after `testa` in any of `t`.
  static std::string dopo(const std::vector<std::string>& t, const std::string& testa) {
    std::string r;
    for (const std::string& s : t) r += sweep::RigaDopo(s, testa);
    return r;
  }
  // The earlier edit's section: lost (the ECU holds its flash copy there)
  // exactly when a box names it so, and otherwise held.
  void primaModifica(const std::vector<std::string>& t, const std::string& persiTesta, const std::string& sezione,
                     const Sezioni& ecu, const Sezioni& primaModificata) {
    const bool nominata = !sweep::SezioniNominate(mdi->Dizionario(), dopo(t, persiTesta), {sezione}).empty();
    EXPECT_EQ(sweep::Riga(ecu, sezione), sweep::Riga(nominata ? flash : primaModificata, sezione))
        << sezione << (nominata ? " named as lost" : " not named as lost");
  }

  Sezioni flash;
  std::string mappaPrima;
};

// ---- The whole-map edit ----

const std::vector<sweep::Fase>& fasiMappa() {
  static const std::vector<sweep::Fase> f = {{"Writes", {}}, {"ReadBack", sweep::Comando({0x12})}};
  return f;
}

const std::vector<sweep::Tipo>& tipiMappa() {
  static const std::vector<sweep::Tipo> t = sweep::Tipi({{"Writes", 0x13, 0}, {"ReadBack", 0x12, 0}});
  return t;
}

class MappaRig : public PagineRig {
 protected:
  // The earlier edit: the tank level's threshold on the changeover block,
  // written and not saved.
  void prepara() {
    PagineRig::prepara();
    if (HasFatalFailure()) return;
    ModBlck::ModificheBlocco3 = {{ModBlck::ValoreBlocco(3, 27) + 1, 27, 0}};
    scriviPrima(7);
    if (HasFatalFailure()) return;
    primaModificata = ecuOra("prima.cqn");
    mdi->SelezioneScheda(12);
    ModMain::OperazioneRichiesta = 0;
    p = dynamic_cast<maps::FrmMatrix*>(mdi->Form("FrmMatrix"));
    ASSERT_NE(p, nullptr);
    g = p->GrdInj();
  }
  // Every cell selected with the mouse, then + clicked; the next tick
  // writes.
  void piu(const sweep::Prova* guasto) {
    QWidget* vp = g->viewport();
    QTest::mouseClick(vp, Qt::LeftButton, {}, g->cellRect(1, 1).center());
    QTest::mouseClick(vp, Qt::LeftButton, Qt::ShiftModifier, g->cellRect(23, 24).center());
    scatole.clear();
    avvia(guasto);
    auto* b = p->get<gui::KqButton>("CmdUp");
    QTest::mouseClick(b, Qt::LeftButton, {}, b->rect().center());
    ASSERT_EQ(ModMain::OperazioneRichiesta, 11);
    mdi->Timer1_Timer();
  }
  std::string griglia() const {
    std::string t;
    for (int c = 1; c <= 24; ++c)
      for (int r = 1; r <= 23; ++r) t += static_cast<char>(g->TextMatrix(r, c).toInt());
    return t;
  }
  std::vector<sweep::Punto> asciutta() {
    prepara();
    if (HasFatalFailure()) return {};
    piu(nullptr);
    EXPECT_EQ(testi(), std::vector<std::string>{});
    return punti(fasiMappa());
  }

  // The pieces a verdict on the map names as not in the ECU as written.
  static std::vector<bool> nominati(const std::string& verdetto) {
    const std::string elenco = sweep::RigaDopo(verdetto, voce("[MDIFrm_Verifica]", 8));
    std::vector<bool> n(ModBlck::kPezziMappa.size(), false);
    for (size_t k = 0; k < n.size(); ++k)
      n[k] = elenco.find(std::to_string(k + 1) + " (" + mainwindow::ColonnePezzoMappa(static_cast<int>(k)) + ")") !=
             std::string::npos;
    return n;
  }

  std::string invariante(const sweep::Prova& pr) {
    const auto v = [](int n) { return voce("[MDIFrm_Verifica]", n); };
    const std::vector<std::string> dopoScrittura = testi();
    const bool staccato = pr.guasto == sweep::Guasto::Stacco;
    // With the link up the grid shows what the ECU holds at once.
    if (!staccato) {
      EXPECT_EQ(griglia(), mappaEcu()) << "the grid right after the write";
    }
    riconnetti(staccato);
    if (HasFatalFailure()) return "not-reconnected";
    const std::vector<std::string> tutte = testi();
    const std::string ecu = mappaEcu();
    EXPECT_EQ(griglia(), ecu) << "the grid once the ECU is read again";
    const Sezioni ram = ecuOra("ram.cqn");
    EXPECT_EQ(sweep::ImmagineDiversa(ram), std::vector<std::string>{});
    primaModifica(tutte, v(19), "[BLK_3]", ram, primaModificata);
    dato("power-cycle");
    EXPECT_EQ(mappaEcu(), mappaPrima) << "nothing of the edits in the flash";
    std::string scritta = mappaPrima;
    for (char& c : scritta) c = static_cast<char>(static_cast<uint8_t>(c) + 1);
    if (dopoScrittura.empty()) {
      EXPECT_EQ(ecu, scritta) << "done: the ECU holds the whole edit";
      return "done";
    }
    // The last word on the map: a verdict right after the write, or the one
    // the connection after a lost link gives.
    std::string verdetto;
    for (const std::string& t : tutte)
      for (int n : {7, 18, 23, 24})
        if (t.rfind(v(n), 0) == 0) verdetto = t;
    if (verdetto.empty()) {
      ADD_FAILURE() << "no box says what of the map took: " << dopoScrittura[0];
      return "unnamed";
    }
    const std::vector<bool> n = nominati(verdetto);
    bool qualcuno = false;
    for (size_t k = 0; k < n.size(); ++k) {
      const bool presa = pezzoDi(ecu, k) == pezzoDi(scritta, k);
      EXPECT_EQ(n[k], !presa) << "piece " << k + 1 << (presa ? " took, named as not" : " did not take, not named")
                              << "\n" << verdetto;
      EXPECT_TRUE(presa || pezzoDi(ecu, k) == pezzoDi(mappaPrima, k)) << "piece " << k + 1 << " is neither";
      qualcuno = qualcuno || n[k];
    }
    return qualcuno ? "not-taken" : "took-told";
  }

  Sezioni primaModificata;
  maps::FrmMatrix* p = nullptr;
  gui::FlexGrid* g = nullptr;
};

class MappaSweep : public MappaRig, public ::testing::WithParamInterface<sweep::Tipo> {};

TEST_P(MappaSweep, EndsDoneOrSaysWhatTheEcuLacksAndShowsIt) {
  sweep::Esegui(
      "map", GetParam(), [this] { return asciutta(); },
      [this](const sweep::Prova& pr) -> std::string {
        prepara();
        if (HasFatalFailure()) return "no-rig";
        piu(&pr);
        if (HasFatalFailure()) return "no-edit";
        sweep::ControllaPunto(registro, fasiMappa(), pr, !sweep::Completo());
        return invariante(pr);
      });
}

INSTANTIATE_TEST_SUITE_P(sweep, MappaSweep, ::testing::ValuesIn(tipiMappa()), casenames::ByCaseName());

class MappaTabella : public MappaRig, public ::testing::WithParamInterface<const char*> {};

TEST_P(MappaTabella, HasEveryKindOfRequestOfTheWholeMapEdit) {
  const auto punti = asciutta();
  if (HasFatalFailure()) return;
  EXPECT_EQ(sweep::TipiMancanti(punti, tipiMappa()), std::vector<std::string>{}) << sweep::TabellaDi(punti);
}

INSTANTIATE_TEST_SUITE_P(sweep, MappaTabella, ::testing::Values("table"), casenames::ByText());

// ---- The list's choice ----

const std::vector<sweep::Fase>& fasiScelta() {
  static const std::vector<sweep::Fase> f = {
      {"Before", {}}, {"Write", sweep::Comando({0x11})}, {"ReadBack", sweep::Dopo(0x11)}};
  return f;
}

const std::vector<sweep::Tipo>& tipiScelta() {
  static const std::vector<sweep::Tipo> t =
      sweep::Tipi({{"Before", 0x0E, 0}, {"Write", 0x11, 0}, {"ReadBack", 0x0E, 1}});
  return t;
}

class SceltaRig : public PagineRig {
 protected:
  // The earlier edit: one map cell, written and not saved; then the sensors
  // page as the user reaches it (Parameters on the home page, then the
  // sensors button of the parameter strip).
  void prepara() {
    PagineRig::prepara();
    if (HasFatalFailure()) return;
    ModBlck::MappaIniezione[0][0] = static_cast<uint8_t>(ModBlck::MappaIniezione[0][0] + 3);
    scriviPrima(11);
    if (HasFatalFailure()) return;
    primaModificata = ecuOra("prima.cqn");
    auto* menu = dynamic_cast<shell::FRM_KVRMenu*>(mdi->Form("FRM_KVRMenu"));
    ASSERT_NE(menu, nullptr);
    QTest::mouseClick(menu->BUT_Round(0), Qt::LeftButton);
    auto* strip = dynamic_cast<shell::BarraPulsanti*>(mdi->Form("FRM_KVRMenuTopEx"));
    ASSERT_NE(strip, nullptr);
    QTest::mouseClick(strip->BUT_Menu(1), Qt::LeftButton);
    ASSERT_EQ(ModMain::SchedaCorrente, 18);
    ModMain::OperazioneRichiesta = 0;
    auto* s = dynamic_cast<config::FRM_KVRSensori*>(mdi->Form("FRM_KVRSensori"));
    ASSERT_NE(s, nullptr);
    c = s->Combo("CmbTipoSensMap");
    ASSERT_EQ(c->currentText().toStdString(), "4 bar");
    sensorePrima = numero("get 3:47");
  }
  void scegli(const sweep::Prova* guasto) {
    scatole.clear();
    avvia(guasto);
    kvrtest::ScegliVoce(c, "6 bar");
    ASSERT_EQ(ModMain::OperazioneRichiesta, 7);
    sceltoValore = ModBlck::ElencoVociCombo[static_cast<size_t>(c->ListIndex())].Valore;
    mdi->Timer1_Timer();
  }
  // The sensor the list shows.
  int32_t elenco() const {
    const int i = c->ListIndex();
    return i >= 0 && static_cast<size_t>(i) < ModBlck::ElencoVociCombo.size()
               ? ModBlck::ElencoVociCombo[static_cast<size_t>(i)].Valore
               : -1;
  }
  std::vector<sweep::Punto> asciutta() {
    prepara();
    if (HasFatalFailure()) return {};
    scegli(nullptr);
    EXPECT_EQ(testi(), std::vector<std::string>{});
    return punti(fasiScelta());
  }

  std::string invariante(const sweep::Prova& pr) {
    const auto v = [](int n) { return voce("[MDIFrm_ScritturaFallita]", n); };
    const std::vector<std::string> t = testi();
    const bool staccato = pr.guasto == sweep::Guasto::Stacco;
    // With the link up the list shows what the ECU holds when the box comes.
    const int32_t ecuSubito = numero("get 3:47");
    if (!staccato) {
      EXPECT_EQ(elenco(), ecuSubito) << "the list right after the write";
    }
    riconnetti(staccato);
    if (HasFatalFailure()) return "not-reconnected";
    const int32_t ecu = numero("get 3:47");
    EXPECT_EQ(elenco(), ecu) << "the list once the ECU is read again";
    const Sezioni ram = ecuOra("ram.cqn");
    EXPECT_EQ(sweep::ImmagineDiversa(ram), std::vector<std::string>{});
    primaModifica(t, v(8), "[MAP_0]", ram, primaModificata);
    dato("power-cycle");
    EXPECT_EQ(numero("get 3:47"), sensorePrima) << "nothing of the edits in the flash";
    EXPECT_EQ(mappaEcu(), mappaPrima) << "nothing of the edits in the flash";
    if (t.empty()) {
      EXPECT_EQ(ecu, sceltoValore) << "done: the ECU holds the choice";
      return "done";
    }
    EXPECT_EQ(t.size(), 1u);
    const std::string& b = t[0];
    auto dice = [&b](const std::string& s) { return b.find(s) != std::string::npos; };
    if (dice(v(6))) {
      // A restart: the box says whether this change took.
      EXPECT_NE(dice(v(7)), dice(v(9))) << b;
      EXPECT_EQ(ecu, dice(v(9)) ? sceltoValore : sensorePrima) << b;
      return dice(v(9)) ? "took-told" : "not-taken";
    }
    if (dice(v(5))) {
      EXPECT_NE(ecu, sceltoValore) << b;
      return "not-taken";
    }
    if (dice(v(1))) {
      EXPECT_EQ(ecu, sensorePrima) << b;
      return "not-sent";
    }
    if (dice(v(4))) {
      EXPECT_EQ(ecu, sceltoValore) << b;
      return "took-told";
    }
    if (dice(v(2)) || dice(v(3))) {
      // Not known until the ECU is read again, which the list then shows.
      EXPECT_TRUE(ecu == sceltoValore || ecu == sensorePrima) << b;
      return "unknown-then-read";
    }
    ADD_FAILURE() << "the box names no outcome: " << b;
    return "unnamed";
  }

  Sezioni primaModificata;
  gui::ComboBox* c = nullptr;
  int32_t sensorePrima = -1, sceltoValore = -1;
};

class SceltaSweep : public SceltaRig, public ::testing::WithParamInterface<sweep::Tipo> {};

TEST_P(SceltaSweep, EndsDoneOrSaysWhatTheEcuHoldsAndShowsIt) {
  sweep::Esegui(
      "combo", GetParam(), [this] { return asciutta(); },
      [this](const sweep::Prova& pr) -> std::string {
        prepara();
        if (HasFatalFailure()) return "no-rig";
        scegli(&pr);
        if (HasFatalFailure()) return "no-choice";
        sweep::ControllaPunto(registro, fasiScelta(), pr, !sweep::Completo());
        return invariante(pr);
      });
}

INSTANTIATE_TEST_SUITE_P(sweep, SceltaSweep, ::testing::ValuesIn(tipiScelta()), casenames::ByCaseName());

class SceltaTabella : public SceltaRig, public ::testing::WithParamInterface<const char*> {};

TEST_P(SceltaTabella, HasEveryKindOfRequestOfTheChoice) {
  const auto punti = asciutta();
  if (HasFatalFailure()) return;
  EXPECT_EQ(sweep::TipiMancanti(punti, tipiScelta()), std::vector<std::string>{}) << sweep::TabellaDi(punti);
}

INSTANTIATE_TEST_SUITE_P(sweep, SceltaTabella, ::testing::Values("table"), casenames::ByText());

}  // namespace
