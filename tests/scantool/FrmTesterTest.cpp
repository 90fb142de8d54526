// The scan-tool window offscreen with the real main window: its load and
// views, the buttons' enabling from the OBD state, the tag pass, the PID
// switch on fixed, free and full slots, group folding, the target boxes,
// resize, the report button and reopening.
#include <QTest>

#include "ScanToolFixture.h"
#include "diagnosis/ModTesterSelezione.h"
#include "gui/Keyboard.h"
#include "obd/FrmObd.h"

namespace {

using namespace scantest;
using diagnosis::FrmTester;

TEST_F(ScanToolTest, OpensInTheSelectionViewAndWritesTheSelectionBack) {
  platform::writeFileBytes((base_ / "bin" / "SelPar.ini").string(), "2\r\n");
  FrmTester* t = Apri();
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(ModMain::TesterAperto, -1);
  EXPECT_EQ(diagnosis::VistaTester, 1);
  EXPECT_EQ(diagnosis::ColonnaLinguaPid, 0);
  EXPECT_EQ(gui::toAnsi(t->Pulsante("CmdSelPid")->Caption()), "Select PID");
  EXPECT_EQ(gui::toAnsi(t->Pulsante("CmdHide")->Caption()), "Pending DTC");
  EXPECT_EQ(t->Pulsante("CmdSelPid")->BackColor(), 0x0080FFFFu);
  EXPECT_EQ(cella(t, 0, 0), "PID");
  // One row per supported definition; the file's choice gave way to block 19.
  int supportate = 0;
  for (const auto& d : diagnosis::DefinizioniPid) supportate += d.Supportato ? 1 : 0;
  EXPECT_EQ(t->GrdPid()->Rows(), supportate + 1);
  std::string atteso;
  for (size_t i = 0; i < diagnosis::DefinizioniPid.size(); ++i)
    if (diagnosis::DefinizioniPid[i].Monitorato) atteso += std::to_string(i) + "\r\n";
  EXPECT_EQ(selPar(), atteso);
  EXPECT_TRUE(t->TxtTarget()->isHidden());
  EXPECT_TRUE(t->TxtMsg(0)->isHidden());
}

TEST_F(ScanToolTest, ButtonsFollowTheObdState) {
  FrmTester* t = Apri();
  struct Caso {
    const char* nome;
    std::function<void()> stato;
    bool valori, richieste;
  };
  const Caso casi[] = {
      {"ready", [] {}, true, true},
      {"OBD off", [] { valore(2, 2, 0); }, false, false},
      {"generic protocol", [] { valore(12, 1, 11); }, false, false},
      {"no engine ECU", [] { valore(12, 0, 0); }, false, false},
      {"key off", [] { valore(1, 37, 0); }, false, false},
      {"on gas", [] { valore(2, 0, 3); }, true, false},
  };
  for (const auto& c : casi) {
    SCOPED_TRACE(c.nome);
    obdPronto();
    t->AbilitazioneTasti();  // back to the ready state first
    c.stato();
    t->AbilitazioneTasti();
    EXPECT_EQ(t->Pulsante("CmdvalPid")->isEnabled(), c.valori);
    EXPECT_EQ(t->Pulsante("CmdClearMil")->isEnabled(), c.valori);
    for (const char* n : {"CmdFreeze", "CmdError", "CmdHide", "CmdVin"}) EXPECT_EQ(t->Pulsante(n)->isEnabled(), c.richieste) << n;
    EXPECT_TRUE(t->Pulsante("CmdSelPid")->isEnabled());
    EXPECT_TRUE(t->Pulsante("Command1")->isEnabled());
  }
}

TEST_F(ScanToolTest, TagPassServesOneRequestAtATimeInTableOrder) {
  FrmTester* t = Apri();
  t->GestioneRichieste();  // the first pass refills the target boxes
  EXPECT_EQ(gui::toAnsi(t->TxtTarget()->Text()), "2 3 4 5 6 7 8 9");
  EXPECT_EQ(gui::toAnsi(t->TxtPrio()->Text()), "16 17 18 19 60 61");
  t->CmdFreeze_Click();
  t->CmdError_Click();
  EXPECT_EQ(diagnosis::VistaTester, 4);  // the view changes at once
  t->GestioneRichieste();
  EXPECT_EQ(ModMain::OperazioneRichiesta, 90);
  EXPECT_FALSE(t->isEnabled());
  EXPECT_TRUE(t->AggiornamentoPendente());
  t->GestioneRichieste();  // nothing while the operation is pending
  EXPECT_EQ(ModMain::OperazioneRichiesta, 90);
  ModMain::OperazioneRichiesta = 0;  // the executor ran it
  t->setEnabled(true);
  t->GestioneRichieste();  // only the boxes
  EXPECT_EQ(ModMain::OperazioneRichiesta, 0);
  t->GestioneRichieste();
  EXPECT_EQ(ModMain::OperazioneRichiesta, 91);

  // Erase: the car's codes (93), or with the engine on gas the block-2 bit (27).
  struct Caso {
    int32_t benzina;
    int32_t codice;
    bool abilitata;
  };
  for (const Caso c : {Caso{0, 93, false}, Caso{3, 27, true}}) {
    ModMain::OperazioneRichiesta = 0;
    t->setEnabled(true);
    t->GestioneRichieste();
    valore(2, 0, c.benzina);
    t->CmdClearMil_Click();
    t->GestioneRichieste();
    EXPECT_EQ(ModMain::OperazioneRichiesta, c.codice);
    EXPECT_EQ(t->isEnabled(), c.abilitata);
  }
  ASSERT_EQ(ModBlck::ModificheBlocco2.size(), 1u);
  EXPECT_EQ(ModBlck::ModificheBlocco2[0].Valore, 0x40);
  EXPECT_EQ(ModBlck::ModificheBlocco2[0].Indice, 2);
  EXPECT_EQ(ModBlck::ModificheBlocco2[0].Maschera, 0x40);
  // A request refused keeps its tag for a later pass.
  ModMain::OperazioneRichiesta = 0;
  t->GestioneRichieste();
  t->CmdVin_Click();
  ModMain::OperazioneRichiesta = 55;
  t->GestioneRichieste();
  EXPECT_EQ(t->Pulsante("CmdVin")->Tag(), "1");
  ModMain::OperazioneRichiesta = 0;
  t->GestioneRichieste();  // the refill after the other operation
  t->GestioneRichieste();
  EXPECT_EQ(ModMain::OperazioneRichiesta, 92);
  EXPECT_EQ(t->Pulsante("CmdVin")->Tag(), "");
}

// Without the link (the port searched, offline) a request cannot go out: it
// says so where its outcome shows and gives the window back, whether it was
// asked then or queued before the link went; nothing stays queued for a
// connection that may never come.
TEST_F(ScanToolTest, RequestsTheLinkKeepsFromGoingOutSaySo) {
  FrmTester* t = Apri();
  t->GestioneRichieste();
  const std::string nonInviata = diagnosis::ModTester::TestoTester(&dizionario, 28);
  EXPECT_EQ(nonInviata, "Not sent: the link to the ECU is lost");
  struct Caso {
    const char* come;
    bool accodataPrima;  // queued while connected, the link lost after
    int32_t stato;       // the link state then
  };
  const Caso casi[] = {{"asked while the port is searched", false, 0},
                       {"queued, then the link lost", true, 0},
                       {"queued, then the program went offline", true, 4}};
  for (const Caso& c : casi) {
    for (const char* pulsante : {"CmdFreeze", "CmdError", "CmdHide", "CmdVin", "CmdClearMil"}) {
      SCOPED_TRACE(std::string(c.come) + ", " + pulsante);
      ModMain::StatoConnessione = c.accodataPrima ? 2 : c.stato;
      t->setEnabled(true);
      t->TxtMsg(0)->setVisible(false);
      gui::KqButton* b = t->Pulsante(pulsante);
      QTest::mouseClick(b, Qt::LeftButton, {}, b->rect().center());
      t->GestioneRichieste();
      if (c.accodataPrima) {
        ASSERT_NE(ModMain::OperazioneRichiesta, 0);
        EXPECT_FALSE(t->isEnabled());
        ModMain::StatoConnessione = c.stato;
        // Offline the pending code is dropped without running.
        if (c.stato == 4) ModMain::OperazioneRichiesta = 0;
        t->GestioneRichieste();
      }
      EXPECT_EQ(ModMain::OperazioneRichiesta, 0);
      EXPECT_TRUE(t->isEnabled());
      EXPECT_EQ(b->Tag(), "");
      if (std::string(pulsante) == "CmdClearMil") {
        EXPECT_TRUE(t->TxtMsg(0)->isVisible());
        EXPECT_EQ(gui::toAnsi(t->TxtMsg(0)->Text()), nonInviata);
      } else {
        EXPECT_EQ(esito(t, pulsante), nonInviata);
      }
      // Connected again, the same button asks again.
      ModMain::StatoConnessione = 2;
      QTest::mouseClick(b, Qt::LeftButton, {}, b->rect().center());
      t->GestioneRichieste();
      EXPECT_NE(ModMain::OperazioneRichiesta, 0);
      ModMain::OperazioneRichiesta = 0;
      t->setEnabled(true);
      t->GestioneRichieste();  // the refill after it
    }
  }
}

// The selection and values lists that hold no PID say why, in either
// language: the car gave no supported PID (it did not answer the request
// for them, or answered another service), or none is chosen.
TEST_F(ScanToolTest, EmptyPidListsSayWhy) {
  struct Caso {
    const char* nome;
    std::vector<int> supportati;
    int32_t testoSel, testoValori;  // 0: the list has rows
  };
  const Caso casi[] = {{"no supported PID", {}, 29, 29}, {"none of them chosen", {0x0D, 0x0E}, 0, 30}};
  for (int lingua : {0, 1}) {
    for (const Caso& c : casi) {
      SCOPED_TRACE(std::string(c.nome) + (lingua ? ", Italian" : ", English"));
      for (int v = 20; v <= 51; ++v) valore(19, v, 0);
      for (int p : c.supportati) supporta({p});
      dizionario.lingua = lingua;
      FrmTester* t = Apri();
      auto controlla = [&](int32_t testo) {
        gui::FlexGrid* g = t->GrdPid();
        if (testo == 0) {
          EXPECT_GT(g->Rows(), 1);
          for (int r = 1; r < g->Rows(); ++r) EXPECT_FALSE(cella(t, r, 3).empty()) << r;
          return;
        }
        ASSERT_EQ(g->Rows(), 2);
        const QString detto = g->TextMatrix(1, 1);
        EXPECT_EQ(gui::toAnsi(detto), " " + diagnosis::ModTester::TestoTester(&dizionario, testo));
        EXPECT_LE(g->fontMetrics().horizontalAdvance(detto.trimmed()), g->cellRect(1, 1).width() - 4);
      };
      controlla(c.testoSel);
      gui::KqButton* valori = t->Pulsante("CmdvalPid");
      QTest::mouseClick(valori, Qt::LeftButton, {}, valori->rect().center());
      controlla(c.testoValori);
      // Space on the row of the text switches nothing.
      QTest::mouseClick(t->Pulsante("CmdSelPid"), Qt::LeftButton, {}, t->Pulsante("CmdSelPid")->rect().center());
      if (c.testoSel != 0) {
        t->GrdPid()->setRow(1);
        int spazio = gui::vbKeySpace;
        t->GrdPid_KeyUp(spazio, 0);
        EXPECT_EQ(t->GrdPid()->Tag(), "");
      }
      ChiudiTester(t);
    }
  }
  EXPECT_EQ(diagnosis::ModTester::TestoTester(&dizionario, 29).rfind("Nessun PID supportato", 0), 0u);
}

TEST_F(ScanToolTest, SpaceAndDoubleClickSwitchPids) {
  FrmTester* t = Apri();
  gui::FlexGrid* g = t->GrdPid();
  auto spazio = [&](size_t k) {
    g->setRow(rigaDefinizione(t, k));
    int tasto = gui::vbKeySpace;
    t->GrdPid_KeyUp(tasto, 0);
  };
  // A free PID: on, into the first free user slot; the write is queued.
  const size_t velocita = definizioneDi(0x0D);
  spazio(velocita);
  EXPECT_EQ(diagnosis::DefinizioniPid[velocita].Monitorato, -1);
  EXPECT_EQ(ModBlck::ValoreBlocco(19, 10), 0x0D);
  EXPECT_EQ(g->Tag(), "1");
  EXPECT_EQ(ModBlck::ModificheBlocco19.size(), 16u);
  EXPECT_NE(selPar().find(std::to_string(velocita) + "\r\n"), std::string::npos);
  EXPECT_EQ(g->Col(), 0);
  EXPECT_EQ(g->ColSel(), g->Cols() - 1);
  // A double click switches it off again.
  g->setRow(rigaDefinizione(t, velocita));
  t->GrdPid_DblClick();
  EXPECT_EQ(diagnosis::DefinizioniPid[velocita].Monitorato, 0);
  EXPECT_EQ(ModBlck::ValoreBlocco(19, 10), 0);
  // A fixed PID: its message, no change, the write queued all the same.
  g->setTag("");
  const size_t fisso = definizioneDi(0x03);
  spazio(fisso);
  ASSERT_EQ(scatole.size(), 1u);
  EXPECT_EQ(scatole[0], gui::toAnsi(QString::fromUtf8("This PID is always monitored: it cannot be switched off.")));
  EXPECT_EQ(diagnosis::DefinizioniPid[fisso].Monitorato, -1);
  EXPECT_EQ(g->Tag(), "1");
  // All eight user slots taken: the ninth PID gets the full-list message
  // and stays off; the write is queued all the same.
  const int pieni[8] = {0x05, 0x0B, 0x0C, 0x0E, 0x0F, 0x11, 0x13, 0x14};
  for (int s = 0; s < 8; ++s) valore(19, 8 + s, pieni[s]);
  t->RicaricaLaGrigllia();
  scatole.clear();
  g->setTag("");
  spazio(velocita);
  ASSERT_EQ(scatole.size(), 1u);
  EXPECT_NE(scatole[0].find("eight free places"), std::string::npos);
  EXPECT_EQ(diagnosis::DefinizioniPid[velocita].Monitorato, 0);
  EXPECT_EQ(g->Tag(), "1");
  // Switching off a selected PID works even with the list full.
  spazio(definizioneDi(0x0E));
  EXPECT_EQ(diagnosis::DefinizioniPid[definizioneDi(0x0E)].Monitorato, 0);
  // Space in another view does nothing.
  t->CmdvalPid_Click();
  g->setTag("");
  int tasto = gui::vbKeySpace;
  t->GrdPid_KeyUp(tasto, 0);
  EXPECT_EQ(g->Tag(), "");
}

TEST_F(ScanToolTest, GroupHeadsFoldAndUnfold) {
  FrmTester* t = Apri();
  gui::FlexGrid* g = t->GrdPid();
  const size_t testa = definizioneDi(0x01);
  ASSERT_EQ(diagnosis::DefinizioniPid[testa].StatoGruppo, 1);
  const size_t membro = testa + 1;
  ASSERT_EQ(diagnosis::DefinizioniPid[membro].Pid, 0x01);
  EXPECT_EQ(g->RowHeight(rigaDefinizione(t, membro)), 0);
  const int riga = rigaDefinizione(t, testa);
  const QRect cella = g->cellRect(riga, 0);
  // A press right of the middle of column 0 marks the row and folds nothing.
  // (Whole clicks: QTest keeps them apart, so no two make a double click.)
  QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, QPoint(cella.right() - 2, cella.center().y()));
  QApplication::processEvents();
  EXPECT_EQ(diagnosis::DefinizioniPid[testa].StatoGruppo, 1);
  EXPECT_EQ(g->Row(), riga);
  EXPECT_EQ(g->ColSel(), g->Cols() - 1);
  // On the picture: the group opens, its members show.
  QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, QPoint(cella.left() + 3, cella.center().y()));
  EXPECT_EQ(diagnosis::DefinizioniPid[testa].StatoGruppo, 2);
  EXPECT_EQ(diagnosis::DefinizioniPid[membro].StatoGruppo, 4);
  EXPECT_GT(g->RowHeight(rigaDefinizione(t, membro)), 0);
  // And closes again.
  const QRect di_nuovo = g->cellRect(rigaDefinizione(t, testa), 0);
  QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, QPoint(di_nuovo.left() + 3, di_nuovo.center().y()));
  EXPECT_EQ(diagnosis::DefinizioniPid[testa].StatoGruppo, 1);
  EXPECT_EQ(diagnosis::DefinizioniPid[membro].StatoGruppo, 3);
}

TEST_F(ScanToolTest, TargetBoxesShowWithShiftPAndWriteWithEnter) {
  FrmTester* t = Apri();
  t->GestioneRichieste();
  int p = 80;
  t->GrdPid_KeyUp(p, 1);  // the grid passes Shift+P on
  EXPECT_FALSE(t->TxtTarget()->isHidden());
  EXPECT_FALSE(t->TxtPrio()->isHidden());
  struct Caso {
    const char* target;
    const char* prio;
    bool scritto;
    const char* messaggio;
  };
  const Caso casi[] = {
      {"1 2 3 4 5 6 7 8", "9 10 11 12 13 14", true, nullptr},
      {"1 2 3 4 5 6 7 8 99", "9 10 11 12 13 14 15", true, nullptr},  // extra fields ignored
      {"1 2 3 4 5 6 7", "9 10 11 12 13 14", false, "TxtTarget.Text: Error!, 8 number"},
      {"1 2 3 4 5 6 7 8", "9 10 11 12 13", false, "TxtPrio.Text: Error!, 4 number"},
      {"1 2 3  5 6 7 8 9", "9 10 11 12 13 14", false, "TxtTarget.Text: Error!, 8 number"},  // an empty field
      {"1 2 3 x 5 6 7 8", "9 10 11 12 13 14", false, "TxtTarget.Text: Error!, 8 number"},
      {"1 2 3 4 5 6 7 8", "9 10 11 12 13 300", false, "TxtPrio.Text: Error!, 4 number"},  // no byte
  };
  for (const auto& c : casi) {
    SCOPED_TRACE(c.target);
    scatole.clear();
    t->TxtTarget()->setTag("");
    ModBlck::ModificheBlocco19 = ModBlck::ListaVuota();
    t->TxtTarget()->setText(QString::fromLatin1(c.target));
    t->TxtPrio()->setText(QString::fromLatin1(c.prio));
    int invio = gui::vbKeyReturn;
    t->TxtPrio_KeyUp(invio, 0);
    EXPECT_EQ(t->TxtTarget()->Tag(), c.scritto ? "1" : "");
    if (c.scritto) {
      ASSERT_EQ(ModBlck::ModificheBlocco19.size(), 14u);
      EXPECT_EQ(ModBlck::ModificheBlocco19[0].Indice, 52);
      EXPECT_EQ(ModBlck::ModificheBlocco19[7].Valore, 8);
      EXPECT_EQ(ModBlck::ModificheBlocco19[8].Indice, 16);
      EXPECT_EQ(ModBlck::ModificheBlocco19[13].Indice, 61);
      EXPECT_EQ(ModBlck::ModificheBlocco19[13].Valore, 14);
      EXPECT_TRUE(scatole.empty());
    } else {
      EXPECT_EQ(ModBlck::ModificheBlocco19.size(), 1u);  // the pending list untouched
      EXPECT_EQ(scatole, std::vector<std::string>{c.messaggio});
    }
  }
  t->GestioneRichieste();
  EXPECT_EQ(ModMain::OperazioneRichiesta, 0);  // the failed last case queued nothing
  t->TxtTarget()->setTag("1");
  t->GestioneRichieste();
  EXPECT_EQ(ModMain::OperazioneRichiesta, 87);
  t->GrdPid_KeyUp(p, 1);
  EXPECT_TRUE(t->TxtTarget()->isHidden());
}

TEST_F(ScanToolTest, ValuesViewShowsBlock18AndResizeKeepsIt) {
  FrmTester* t = Apri();
  t->CmdvalPid_Click();
  const size_t giri = definizioneDi(0x0C);
  ASSERT_EQ(diagnosis::DefinizioniPid[giri].IndiceMonitor, 9);
  valore(18, 4 * 9 + 3, 0x1A);
  valore(18, 4 * 9 + 4, 0xF8);
  t->AggiornaRealTime();
  const int r = rigaDefinizione(t, giri);
  ASSERT_GT(r, 0);
  EXPECT_EQ(cella(t, r, 2), "1726 rpm");
  // The key off: values stay as they were.
  valore(1, 37, 0);
  valore(18, 4 * 9 + 3, 0x00);
  t->AggiornaRealTime();
  EXPECT_EQ(cella(t, r, 2), "1726 rpm");
  // A resize keeps them until the next refresh, and the grid follows.
  const double prima = t->GrdPid()->Width();
  t->resize(t->width() + 150, t->height() + 90);
  QApplication::processEvents();
  EXPECT_GT(t->GrdPid()->Width(), prima);
  EXPECT_EQ(cella(t, r, 2), "1726 rpm");
  const auto* g = t->GrdPid();
  const auto* m = t->TxtMsg(0);
  EXPECT_NEAR(m->Width(), g->Width() / 2, 1);
  EXPECT_NEAR(m->Left() + m->Width() / 2, g->Left() + g->Width() / 2, 1);
  EXPECT_NEAR(t->TxtMsg(1)->Left(), m->Left() - 15, 0.5);
  EXPECT_NEAR(t->TxtMsg(1)->Width(), m->Width() + 30, 0.5);
  // Results of the codes view survive a resize too.
  t->CmdError_Click();
  g = t->GrdPid();
  t->GrdPid()->setCols(1);
  t->GrdPid()->setRows(2);
  t->GrdPid()->setTextMatrix(1, 0, QStringLiteral("P0420 Catalyst"));
  t->resize(t->width() - 100, t->height() - 50);
  QApplication::processEvents();
  EXPECT_EQ(cella(t, 1, 0), "P0420 Catalyst");
}

TEST_F(ScanToolTest, ReportButtonWritesTheViewAndOpensIt) {
  FrmTester* t = Apri();
  t->Command1_Click();
  ASSERT_EQ(aperti.size(), 1u);
  const std::string report = platform::readFileBytes(aperti[0]).value_or("");
  EXPECT_NE(report.find("<b>Select PID</b>"), std::string::npos);
  EXPECT_NE(report.find("<td>12 </td>"), std::string::npos);
  EXPECT_EQ(aperti[0], (base_ / "lng" / "ScanOut.html").string());
}

TEST_F(ScanToolTest, ReopeningLoadsAfresh) {
  FrmTester* t = Apri();
  t->CmdError_Click();
  diagnosis::DefinizioniPid.clear();
  t->close();
  QApplication::processEvents();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_EQ(ModMain::TesterAperto, 0);
  EXPECT_EQ(mdi->FinestraCaricata("FrmTester"), nullptr);
  FrmTester* di_nuovo = Apri();
  ASSERT_NE(di_nuovo, nullptr);
  EXPECT_EQ(diagnosis::VistaTester, 1);
  EXPECT_FALSE(diagnosis::DefinizioniPid.empty());
  EXPECT_EQ(ModMain::TesterAperto, -1);
}

TEST_F(ScanToolTest, EscClosesTheWindowWhereverTheFocusIs) {
  struct Caso {
    const char* dove;
    std::function<QWidget*(FrmTester*)> fuoco;
  };
  const Caso casi[] = {
      {"grid", [](FrmTester* t) -> QWidget* { return t->GrdPid(); }},
      {"view button", [](FrmTester* t) -> QWidget* { return t->Pulsante("CmdFreeze"); }},
      {"target box", [](FrmTester* t) -> QWidget* {
         QTest::keyClick(t->GrdPid(), Qt::Key_P, Qt::ShiftModifier);  // the boxes show
         return t->TxtTarget();
       }},
      {"window", [](FrmTester* t) -> QWidget* { return t; }},
  };
  for (const auto& c : casi) {
    SCOPED_TRACE(c.dove);
    FrmTester* t = Apri();
    ASSERT_NE(t, nullptr);
    t->activateWindow();
    QWidget* w = c.fuoco(t);
    ASSERT_TRUE(w->isVisible());
    w->setFocus();
    QApplication::processEvents();
    QTest::keyClick(w, Qt::Key_Escape);
    QApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(mdi->FinestraCaricata("FrmTester"), nullptr);
    EXPECT_EQ(ModMain::TesterAperto, 0);
  }
  // Other keys leave it open.
  FrmTester* t = Apri();
  QTest::keyClick(t->GrdPid(), Qt::Key_Down);
  QTest::keyClick(t->Pulsante("CmdFreeze"), Qt::Key_A);
  QApplication::processEvents();
  EXPECT_NE(mdi->FinestraCaricata("FrmTester"), nullptr);
  EXPECT_EQ(ModMain::TesterAperto, -1);
}

TEST_F(ScanToolTest, DamagedFilesStillOpenTheWindow) {
  platform::writeFileBytes((base_ / "lng" / "PIDs$01$02.ini").string(), std::string("\x00\xFF[X]\r\nPID=999\r\nFNCT=RAP_INT,0,1/0\r\nPOS_7=x", 36));
  std::filesystem::remove(base_ / "lng" / "DTC_DESC.ini");
  platform::writeFileBytes((base_ / "lng" / "INFO_DESC.OBD").string(), "NOME_EN=early\r\n");
  platform::writeFileBytes((base_ / "bin" / "SelPar.ini").string(), "\xFF\xFE garbage\r\n-5\r\n99999999999\r\n");
  FrmTester* t = Apri();
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(ModMain::TesterAperto, -1);
  EXPECT_FALSE(scatole.empty());  // the failures were reported
  bool nonTrovato = false;
  for (const auto& s : scatole) nonTrovato |= s.find("DTC_DESC.ini: file not found") != std::string::npos;
  EXPECT_TRUE(nonTrovato);
  t->CmdvalPid_Click();
  t->AggiornaRealTime();
}

}  // namespace

namespace {

TEST(FrmTesterNames, LastPartOfAPath) {
  EXPECT_EQ(diagnosis::FrmTester::EstraiNomeFile("C:\\KVR\\lng\\dqn.diz"), "dqn.diz");
  EXPECT_EQ(diagnosis::FrmTester::EstraiNomeFile("dqn.diz"), "dqn.diz");
  EXPECT_EQ(diagnosis::FrmTester::EstraiNomeFile("lng\\"), "");
  EXPECT_EQ(diagnosis::FrmTester::EstraiNomeFile(""), "");
}

}  // namespace

namespace {

TEST(ScanToolRegistration, ObdPageUsesTheTroubleCodeConversions) {
  mainwindow::OpzioniMDIFrm o;
  RegistraPagine_diagnosis(o);
  RegistraPagine_obd(o);
  ASSERT_TRUE(obd::CodiceDaTesto);
  ASSERT_TRUE(obd::TestoCodice);
  int32_t codice = 0;
  EXPECT_TRUE(obd::CodiceDaTesto("P0420", codice));
  EXPECT_EQ(codice, 0x0420);
  EXPECT_EQ(obd::TestoCodice(0xC1, 0x00), "U0100");
  EXPECT_TRUE(o.finestreLaterali.count("FrmTester"));
}

}  // namespace
