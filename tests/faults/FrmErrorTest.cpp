// Page 11 with the real main window, offscreen: the fault rows of the
// dictionary in both languages, block 4 read every 2 s and the states drawn
// again only when its answer changed, the clear with the key on and off, the
// flag clicks and their pending mark, the hour and service displays and the
// service choice (put back on the ECU's interval when it cannot be written),
// the grid's columns and font at any size, and Esc.
#include <gtest/gtest.h>

#include <QApplication>

#include "core/ConfigIni.h"
#include "core/MessageBoxSink.h"
#include "core/ModMain.h"
#include "diagnosis/FrmError.h"
#include "ecu/GlobaliProcedure.h"
#include "ecu/ModBlck.h"
#include "gui/ComboBox.h"
#include "gui/FlexGrid.h"
#include "gui/KqButton.h"
#include "gui/TextBox.h"
#include "mainwindow/MDIFrm.h"
#include "obd/DizionarioReale.h"
#include "platform/TextFile.h"
#include "shell/RegistroLingua.h"
#include "support/FinestraPagine.h"
#include "support/TestStage.h"
#include "support/ValoreImmagine.h"
#include "support/DefinizioniStage.h"

namespace {

void valore(int blocco, int indice, int32_t v) { kvrtest::ValoreImmagine(blocco, indice, v); }

class FrmErrorTest : public ::testing::Test, public kvrtest::FinestraPagine {
 protected:
  void SetUp() override {
    // The separator the program starts with.
    Inizia(".");
    kvrtest::CaricaDefinizioniEConfigurazione(kvrtest::CartellaStage());
    for (int b : {1, 2, 4, 15}) ModBlck::BlocchiEcu[static_cast<size_t>(b)].Valori.assign(b == 4 ? 64 : 80, 0);
    ModBlck::BlocchiEcu[4].RispostaGrezza.clear();
    dizionarioReale().current = 0;
    Apri({diagnosis::RegistraFrmError}, OpzioniDizionarioReale());
    p = kvrtest::MostraPagina<diagnosis::FrmError>(*mdi, 11, "FrmError");
    ASSERT_NE(p, nullptr);
    p->Orologio = [this] { return adesso; };
  }
  void TearDown() override {
    Chiudi();
    dizionarioReale().current = 0;
  }
  // One 100 ms tick of the main window with page 11 shown.
  void tick() {
    adesso += 100000;
    mdi->Timer2_Timer();
  }
  gui::FlexGrid& g() const { return *p->GrdErr(); }
  gui::ComboBox* combo(const char* n) const { return p->get<gui::ComboBox>(n); }
  QString testo(const char* n) const { return p->get<gui::TextBox>(n)->Text(); }
  void clicca(int riga, int colonna) {
    g().setRow(riga);
    g().setCol(colonna);
    p->GrdErr_Click();
  }

  double adesso = 1e9;
  diagnosis::FrmError* p = nullptr;
};

TEST_F(FrmErrorTest, FaultRowsFromTheDictionaryInBothLanguages) {
  ASSERT_EQ(g().Rows(), 25);
  EXPECT_EQ(g().Cols(), 9);
  EXPECT_EQ(g().TextMatrix(0, 0), "#");
  EXPECT_EQ(g().TextMatrix(0, 1), "Description");
  EXPECT_EQ(g().TextMatrix(0, 8), "Check");
  EXPECT_EQ(g().TextMatrix(0, 7), "Lamp");
  EXPECT_EQ(g().TextMatrix(1, 0), "Err 00");
  EXPECT_EQ(g().TextMatrix(21, 0), "Err 20");
  EXPECT_EQ(g().TextMatrix(21, 1), "Gas injector");
  EXPECT_EQ(g().TextMatrix(21, 5), " open circuit");
  EXPECT_EQ(p->get<gui::KqButton>("CmdErrInjCanc")->Caption(), "Clear errors");
  EXPECT_EQ(testo("LblTitolo"), "Operating hours and service");
  EXPECT_EQ(combo("CmbService")->List(0), "Off");

  // The language change runs the page's two steps through the shell's list.
  dizionarioReale().current = 1;
  const auto passi = shell::RegistroLingua::Esegui(shell::RegistroLingua::OrdineImpostazioni(), mdi.get());
  EXPECT_NE(std::find(passi.begin(), passi.end(), "FrmError.CaricaLingua"), passi.end());
  EXPECT_NE(std::find(passi.begin(), passi.end(), "FrmError.RiempiCmbSwtch"), passi.end());
  EXPECT_EQ(g().TextMatrix(0, 1), "Descrizione");
  EXPECT_EQ(g().TextMatrix(21, 1), "Iniettore gas");
  EXPECT_EQ(testo("LblTGas"), "Ore a gas");
  EXPECT_EQ(combo("CmbService")->List(0), "Disattivo");
  EXPECT_EQ(combo("CmbService")->ListCount(), 6);
  EXPECT_EQ(combo("CmbService")->ListIndex(), -1);
}

TEST_F(FrmErrorTest, HiddenRowForAnEmptyDescriptionAndNoFlagPictures) {
  kvrtest::TableDictionary d = dizionarioReale();
  const int inizio = gui::findMarker(d, "[ERROR_ECU_max_255]", 0);
  d.languages[0][static_cast<size_t>(inizio + 2)] = "  ? OK|a|b";
  d.languages[0][static_cast<size_t>(inizio + 3)] = "  Third  ? OK";
  gui::FormsEnvironment env;
  env.dictionary = &d;
  diagnosis::FrmError f(nullptr, env);
  f.AggiornaAbilitazioni();
  EXPECT_EQ(f.GrdErr()->RowHeight(2), 0);
  EXPECT_GT(f.GrdErr()->RowHeight(3), 0);
  EXPECT_EQ(f.GrdErr()->TextMatrix(3, 1), "Third");
  EXPECT_EQ(f.GrdErr()->TextMatrix(3, 4), " OK");
  EXPECT_EQ(f.GrdErr()->TextMatrix(3, 5), "");
  f.GrdErr()->setRow(2);
  f.GrdErr()->setCol(8);
  EXPECT_TRUE(f.GrdErr()->CellPicture().isNull());
  f.GrdErr()->setRow(3);
  EXPECT_FALSE(f.GrdErr()->CellPicture().isNull());

  // Without its markers the grid stays as it was.
  d.languages[0][static_cast<size_t>(inizio)] = "gone";
  f.CaricaLingua();
  EXPECT_EQ(f.GrdErr()->Rows(), 25);
  EXPECT_EQ(f.GrdErr()->TextMatrix(3, 1), "Third");

  // A dictionary that never had the list: no rows, and an answer draws nothing.
  diagnosis::FrmError vuota(nullptr, env);
  EXPECT_EQ(vuota.GrdErr()->Rows(), 2);
  ModBlck::BlocchiEcu[4].RispostaGrezza = "x";
  valore(4, 0, 1);
  vuota.VisualizzaErrori();
  vuota.AggiornaAbilitazioni();
  EXPECT_EQ(vuota.GrdErr()->TextMatrix(1, 2), "");
}

TEST_F(FrmErrorTest, BlockFourReadEveryTwoSecondsAndRedrawnOnlyOnAChange) {
  std::vector<double> letture;
  auto risposta = std::string("\x42\x01\x44\x1a\x00", 5) + std::string(64, '\0');
  const int prima = p->Ridisegni();
  for (int i = 0; i < 65; ++i) {
    tick();
    if (ModMain::OperazioneRichiesta == 22) {
      letture.push_back(adesso);
      ModBlck::BlocchiEcu[4].RispostaGrezza = risposta;
      ModMain::OperazioneRichiesta = 0;
      p->VisualizzaErrori();
    }
  }
  ASSERT_EQ(letture.size(), 4u);
  for (size_t i = 1; i < letture.size(); ++i) EXPECT_GE(letture[i] - letture[i - 1], 2000000.0);
  EXPECT_EQ(p->Ridisegni(), prima + 1);
  EXPECT_EQ(g().TextMatrix(3, 2), "OK");

  // A pending operation holds the read back; it comes once the queue is free.
  ModMain::OperazioneRichiesta = 7;
  for (int i = 0; i < 30; ++i) tick();
  EXPECT_EQ(ModMain::OperazioneRichiesta, 7);
  ModMain::OperazioneRichiesta = 0;
  tick();
  EXPECT_EQ(ModMain::OperazioneRichiesta, 22);

  // One changed byte draws every row again.
  valore(4, 2, 1);
  valore(4, 34, 2);
  valore(4, 20, 3);
  valore(4, 5, 3);
  risposta[7] = 1;
  ModBlck::BlocchiEcu[4].RispostaGrezza = risposta;
  tick();
  EXPECT_EQ(p->Ridisegni(), prima + 2);
  EXPECT_EQ(g().TextMatrix(3, 2), "Short circuit");
  EXPECT_EQ(g().TextMatrix(3, 3), "Open circuit");
  EXPECT_EQ(g().TextMatrix(21, 2), " Inj 3 open circuit");
  EXPECT_EQ(g().TextMatrix(6, 2), "OK");
  p->ClearErrori();
  EXPECT_EQ(g().TextMatrix(3, 2), "OK");
  EXPECT_EQ(g().TextMatrix(3, 3), "OK");
}

TEST_F(FrmErrorTest, ClearWithTheKeyOnAndOff) {
  ModMain::OperazioneRichiesta = 22;
  p->CmdErrInjCanc_Click();
  p->CmdErrInjCanc_Click();
  valore(1, 37, 1);
  p->RichiediAggiornamentoErrori();
  EXPECT_EQ(ModMain::OperazioneRichiesta, 22);
  ModMain::OperazioneRichiesta = 0;
  p->RichiediAggiornamentoErrori();  // the periodic read comes first
  EXPECT_EQ(ModMain::OperazioneRichiesta, 22);
  ModMain::OperazioneRichiesta = 0;
  p->RichiediAggiornamentoErrori();
  EXPECT_EQ(ModMain::OperazioneRichiesta, 4);
  ModMain::OperazioneRichiesta = 0;
  p->RichiediAggiornamentoErrori();
  EXPECT_EQ(ModMain::OperazioneRichiesta, 0);  // one clear for the two clicks
  EXPECT_TRUE(scatole.empty());

  valore(1, 37, 0x10);
  p->CmdErrInjCanc_Click();
  p->RichiediAggiornamentoErrori();
  EXPECT_EQ(ModMain::OperazioneRichiesta, 0);
  ASSERT_EQ(scatole.size(), 1u);
  EXPECT_EQ(scatole[0].text, "Turn the ignition key on to clear the errors.");
  p->RichiediAggiornamentoErrori();
  EXPECT_EQ(scatole.size(), 1u);  // the mark was used up
}

TEST_F(FrmErrorTest, FlagClicksPrepareOneEditThatWaitsForTheQueue) {
  valore(15, 16, 3);
  valore(15, 17, 0);
  p->AggiornaAbilitazioni();
  clicca(2, 8);
  EXPECT_EQ(p->IndiceFlagErrore(), 16);
  EXPECT_EQ(p->ValoreFlagErrore(), 0);
  clicca(3, 7);  // only the last click counts
  EXPECT_EQ(p->IndiceFlagErrore(), 17);
  EXPECT_EQ(p->ValoreFlagErrore(), 3);
  ModMain::OperazioneRichiesta = 22;
  p->RichiediAggiornamentoErrori();
  EXPECT_EQ(g().Tag(), "1");
  ModMain::OperazioneRichiesta = 0;
  p->RichiediAggiornamentoErrori();
  ModMain::OperazioneRichiesta = 0;
  p->RichiediAggiornamentoErrori();
  EXPECT_EQ(ModMain::OperazioneRichiesta, 54);
  ASSERT_EQ(ModBlck::ModificheBlocco15.size(), 1u);
  EXPECT_EQ(ModBlck::ModificheBlocco15[0].Indice, 17);
  EXPECT_EQ(ModBlck::ModificheBlocco15[0].Valore, 3);
  EXPECT_EQ(ModBlck::ModificheBlocco15[0].Maschera, 0);
  EXPECT_EQ(g().Tag(), "");

  // The header row or another column cancels an edit not yet written.
  for (auto [r, c] : {std::pair{0, 8}, {4, 2}}) {
    ModMain::OperazioneRichiesta = 0;
    clicca(4, 8);
    clicca(r, c);
    p->RichiediAggiornamentoErrori();
    EXPECT_NE(ModMain::OperazioneRichiesta, 54);
    EXPECT_EQ(p->IndiceFlagErrore(), 0);
  }
  // A row whose flags lie past block 15 shows no pictures and edits nothing.
  ModBlck::BlocchiEcu[15].Valori.resize(20);
  p->AggiornaAbilitazioni();
  clicca(10, 8);
  EXPECT_EQ(g().Tag(), "");
  EXPECT_TRUE(g().CellPicture().isNull());
  g().setRow(5);
  EXPECT_FALSE(g().CellPicture().isNull());
}

TEST_F(FrmErrorTest, OfflineTheFlagEditChangesTheImageAndThePictures) {
  valore(15, 16, 0);
  p->AggiornaAbilitazioni();
  clicca(2, 7);
  p->RichiediAggiornamentoErrori();  // the read first; offline it changes nothing
  ModMain::StatoConnessione = 4;
  mdi->Timer1_Timer();
  p->RichiediAggiornamentoErrori();
  ASSERT_EQ(ModMain::OperazioneRichiesta, 54);
  mdi->Timer1_Timer();
  ModMain::StatoConnessione = 0;
  EXPECT_EQ(ModMain::OperazioneRichiesta, 0);
  EXPECT_EQ(ModBlck::ValoreBlocco(15, 16), 3);
  g().setRow(2);
  g().setCol(8);
  EXPECT_EQ(g().CellPicture().toImage(), diagnosis::FrmError::Immagini().get("PctOn").toImage());
}

TEST_F(FrmErrorTest, HoursServiceTextsAndTheIntervalChoice) {
  for (auto [i, v] : {std::pair{3, 12}, {10, 5}, {4, 0}, {11, 0}, {9, 500}, {7, 499}, {2, 0}}) valore(2, i, v);
  p->AggiornaVisualizzazioni(true);
  EXPECT_EQ(testo("TxtTGas"), " 12.05");
  EXPECT_EQ(testo("TxtTPetrol"), " 0.00");
  EXPECT_EQ(testo("TxtToService"), " 0.55");
  auto* c = combo("CmbService");
  ASSERT_EQ(c->List(4), "500");
  EXPECT_EQ(c->ListIndex(), 4);
  EXPECT_EQ(combo("CmbServiceLOW")->ListIndex(), -1);
  EXPECT_EQ(ModMain::OperazioneRichiesta, 0);  // the refresh's selection writes nothing
  valore(2, 7, 501);
  valore(2, 10, 30);
  p->AggiornaVisualizzazioni(false);
  EXPECT_EQ(testo("TxtToService"), " - 1.30");
  EXPECT_EQ(c->ListIndex(), 4);

  // Each change is one block-2 edit; a pending operation refuses them all and
  // the list goes back at once to the ECU's interval.
  struct Caso {
    std::function<void()> azione;
    int32_t indice, valore;
  };
  const std::vector<Caso> casi = {
      {[&] { c->setListIndex(5); }, 9, 33768},
      {[&] { c->setListIndex(0); }, 9, 32768},
      {[&] { p->CmdToService_Click(); }, 9, 33268},
      {[&] { p->CmdTGas_Click(); }, 3, 65535},
      {[&] { p->CmdTPetrol_Click(); }, 4, 65535},
  };
  for (const auto& k : casi) {
    p->AggiornaVisualizzazioni(true);
    ModMain::OperazioneRichiesta = 22;
    ModBlck::ModificheBlocco2 = ModBlck::ListaVuota();
    k.azione();
    EXPECT_EQ(ModMain::OperazioneRichiesta, 22);
    EXPECT_EQ(ModBlck::ModificheBlocco2[0].Indice, -1);
    EXPECT_EQ(c->ListIndex(), 4);
    ModMain::OperazioneRichiesta = 0;
    k.azione();
    EXPECT_EQ(ModMain::OperazioneRichiesta, 27);
    ASSERT_EQ(ModBlck::ModificheBlocco2.size(), 1u);
    EXPECT_EQ(ModBlck::ModificheBlocco2[0].Indice, k.indice);
    EXPECT_EQ(ModBlck::ModificheBlocco2[0].Valore, k.valore);
    ModMain::OperazioneRichiesta = 0;
  }

  // An item that is no whole number writes nothing and goes back too.
  ModMain::RigheConfigSc = {"[CmbService]", "100|12.5|500"};
  p->RiempiCmbSwtch(ModMain::RigheConfigSc);
  p->AggiornaVisualizzazioni(true);
  EXPECT_EQ(c->ListIndex(), 3);
  c->setListIndex(2);
  EXPECT_EQ(ModMain::OperazioneRichiesta, 0);
  EXPECT_EQ(c->ListIndex(), 3);

  // No interval: " - - " and item 0; a missing value keeps the display.
  valore(2, 9, 0);
  p->AggiornaVisualizzazioni(true);
  EXPECT_EQ(testo("TxtToService"), " - - ");
  EXPECT_EQ(c->ListIndex(), 0);
  ModBlck::BlocchiEcu[2].Valori.resize(4);
  p->AggiornaVisualizzazioni(true);
  EXPECT_EQ(testo("TxtTGas"), " 12.30");
}

TEST_F(FrmErrorTest, ColumnsAndGridFontFollowTheSize) {
  // The page opens at least at its design size, so twice that doubles a font
  // of 11 points or more.
  p->resizeTo(p->ScaleWidth() * 2, p->ScaleHeight() * 2);
  EXPECT_GE(g().FontSize(), 22);
  for (double w : {12000.0, 6000.0, 2400.0, 500.0, 18000.0}) {
    p->resizeTo(w, 7005 * w / 12000);
    const int unita = diagnosis::ModErrori::UnitaColonne(g().Width());
    EXPECT_EQ(g().ColWidth(1), 265.0 * unita) << w;
    EXPECT_EQ(g().ColWidth(4), 0) << w;
    EXPECT_EQ(g().ColWidth(8), 90.0 * unita) << w;
    EXPECT_GE(g().FontSize(), 11) << w;
  }
}

TEST_F(FrmErrorTest, HistoryButtonOpensTheArchiveOverADisabledWindow) {
  struct Archivio : mainwindow::PaginaMDI {
    explicit Archivio(QWidget* w) : PaginaMDI("FrmArchivioDatiInstallatore", {3000, 2000}, w) {
      setWindowFlags(Qt::Tool);
    }
    void AggiornaInfo() override { ++riempito; }
    int riempito = 0;
  };
  mdi.reset();
  mainwindow::OpzioniMDIFrm o;
  o.timerReali = false;
  o.dizionario = &dizionarioReale();
  diagnosis::RegistraFrmError(o);
  o.finestreLaterali["FrmArchivioDatiInstallatore"] = [](QWidget* w) -> mainwindow::PaginaMDI* {
    return new Archivio(w);
  };
  mdi = std::make_unique<mainwindow::MDIFrm>(o);
  mdi->MDIForm_Load();
  mdi->show();
  mdi->SelezioneScheda(11);
  p = dynamic_cast<diagnosis::FrmError*>(mdi->Form("FrmError"));
  ASSERT_NE(p, nullptr);
  ModMain::OperazioneRichiesta = 22;  // served whatever is pending
  p->cmd_history_Click();
  EXPECT_EQ(mdi->FinestraCaricata("FrmArchivioDatiInstallatore"), nullptr);
  p->RichiediAggiornamentoErrori();
  auto* a = dynamic_cast<Archivio*>(mdi->FinestraCaricata("FrmArchivioDatiInstallatore"));
  ASSERT_NE(a, nullptr);
  EXPECT_TRUE(a->isVisible());
  EXPECT_EQ(a->riempito, 1);
  EXPECT_FALSE(mdi->isEnabled());
  EXPECT_TRUE(a->isEnabled());
  p->RichiediAggiornamentoErrori();
  EXPECT_EQ(a->riempito, 1);
  mdi->setEnabled(true);
}

TEST_F(FrmErrorTest, EscapeShowsTheHomeMenu) {
  int tasto = 27;
  p->Form_KeyUp(tasto, 0);
  EXPECT_EQ(ModMain::SchedaCorrente, 16);
}

}  // namespace
