// The gas map's adaptation question as the user meets it: a click on the
// map's plus button while the ECU adapts by itself opens the question over
// the main window; Yes leaves the blinking Replace button just above the
// dashboard strip, every value of the strip in sight; the button follows a
// language change made on the language panel and keeps no link state in
// its caption; Replace switches the adaptation back on. Pictures of the
// window with the question and with the button, in both languages.
#include <gtest/gtest.h>

#include <QApplication>
#include <QPainter>
#include <QTest>
#include <QTimer>
#include <functional>

#include "core/ModMain.h"
#include "ecu/GlobaliProcedure.h"
#include "ecu/ModBlck.h"
#include "gui/Dictionary.h"
#include "gui/KqButton.h"
#include "gui/Label.h"
#include "mainwindow/MDIFrm.h"
#include "maps/FrmMatrix.h"
#include "obd/FrmAbilAutoAdat.h"
#include "shell/FRM_KVRDashBoard.h"
#include "shell/FRM_KVRLanguage.h"
#include "shell/RegistroForm.h"
#include "support/FinestraPagine.h"
#include "maps/UndoMappa.h"
#include "support/GrigliaMappa.h"
#include "support/TestStage.h"

void RegistraPagine_maps(mainwindow::OpzioniMDIFrm& o);
void RegistraPagine_obd(mainwindow::OpzioniMDIFrm& o);

namespace {

void RegistraPannelli(mainwindow::OpzioniMDIFrm& o) {
  shell::RegistraFormNavigazione(o);
  shell::RegistraFormImpostazioni(o);
  shell::RegistraFormCruscotto(o);
}

class DomandaAdattamentoTest : public ::testing::Test, public kvrtest::FinestraPagine {
 protected:
  void SetUp() override {
    Prepara({RegistraPagine_maps, RegistraPagine_obd, RegistraPannelli});
    ModMain::RichiestaConnessione = 0;
    ModMain::DomandaAdattamentoSospesa = 0;
    ModMain::RispostaAbilAutoAdat = 0;
    kvrtest::MappaDiProva(4);
    // The key on, the engine at idle on petrol: the strip shows values.
    Valore(1, 37, 0x01);
    Valore(1, 32, 820);
    Valore(1, 15, 2950);
    Valore(1, 42, 64);
    Valore(1, 43, 31);
    // The map edits ask first, and the ECU adapts through the OBD.
    ModBlck::FinestraDisabilitaAdattamento = -1;
    Valore(2, 2, 0x04);
    Valore(3, 50, 0);
    // Offline, so the main window's caption names the link state.
    ModMain::StatoConnessione = 4;
    mdi->AggiornaTitolo();
    ASSERT_TRUE(mdi->windowTitle().contains("[OFFLINE]")) << mdi->windowTitle().toStdString();
    mdi->move(180, 120);
    striscia = dynamic_cast<shell::FRM_KVRDashBoard*>(mdi->Form("FRM_KVRDashBoard"));
    ASSERT_NE(striscia, nullptr);
    striscia->show();
    striscia->VisulizzaBarraVariabili();
    ASSERT_FALSE(striscia->LABDXH(4)->text().trimmed().isEmpty());
    mappa = kvrtest::MostraPagina<maps::FrmMatrix>(*mdi, 12, "FrmMatrix");
    ASSERT_NE(mappa, nullptr);
    QApplication::processEvents();
  }
  void TearDown() override {
    ModBlck::FinestraDisabilitaAdattamento = 0;
    ModMain::RispostaAbilAutoAdat = 0;
    Chiudi();
  }

  obd::FrmAbilAutoAdat* dialogo() const {
    return dynamic_cast<obd::FrmAbilAutoAdat*>(mdi->FinestraCaricata("FrmAbilAutoAdat"));
  }
  static void clic(QWidget* w) { QTest::mouseClick(w, Qt::LeftButton, {}, w->rect().center()); }
  // The user's click on the map's plus button; `risposta` runs once the
  // question shows, while the map's guard waits for the answer.
  void piu(const std::function<void(obd::FrmAbilAutoAdat*)>& risposta) {
    bool chiesto = false;
    QTimer attesa;
    attesa.setInterval(20);
    QObject::connect(&attesa, &QTimer::timeout, [&] {
      obd::FrmAbilAutoAdat* d = dialogo();
      if (!d || !d->isVisible()) return;
      attesa.stop();
      chiesto = true;
      risposta(d);
    });
    attesa.start();
    clic(mappa->get<gui::KqButton>("CmdUp"));
    EXPECT_TRUE(chiesto);
  }
  // The user's click on the flag of language `id` on the home page.
  void scegliLingua(int id) {
    mdi->SelezioneScheda(16);
    auto* pannello = dynamic_cast<shell::FRM_KVRLanguage*>(mdi->Form("FRM_KVRLanguage"));
    ASSERT_NE(pannello, nullptr);
    ASSERT_TRUE(pannello->isVisible());
    clic(pannello->get<gui::KqButton>("BUT_Lang", id));
    ASSERT_EQ(ModMain::Dizionario.IdLingua(), id);
    striscia->VisulizzaBarraVariabili();
  }
  std::string testoDialogo(int lingua, int n) const {
    const int t = gui::findMarker(mdi->Dizionario(), "[Frm_AbilAutoAdat]", 0);
    return gui::dictText(mdi->Dizionario(), lingua, t + n).toStdString();
  }
  // The strip's texts the dialog covers.
  std::vector<std::string> coperti(const QWidget* d) const {
    std::vector<std::string> c;
    for (const gui::Control* k : striscia->controls())
      if (auto* l = dynamic_cast<const gui::Label*>(k); l && l->isVisibleTo(striscia) && !l->text().trimmed().isEmpty())
        if (QRect(l->mapToGlobal(QPoint(0, 0)), l->size()).intersects(d->frameGeometry()))
          c.push_back(l->text().toStdString());
    return c;
  }
  // The main window with the dialog where it stands over it.
  void fotografa(QWidget* d, const std::string& nome) {
    QApplication::processEvents();
    QPixmap foto = mdi->grab();
    QPainter pittore(&foto);
    pittore.drawPixmap(d->geometry().topLeft() - mdi->geometry().topLeft(), d->grab());
    pittore.end();
    EXPECT_TRUE(foto.save(kvrtest::CartellaFoto() + "/" + QString::fromStdString(nome) + ".png"));
  }

  shell::FRM_KVRDashBoard* striscia = nullptr;
  maps::FrmMatrix* mappa = nullptr;
};

TEST_F(DomandaAdattamentoTest, QuestionOverTheWindowReplaceAboveTheStripInTheLanguageChosen) {
  // The question opens over the window that asked, not at the screen's
  // corner; Yes, clicked, switches the adaptation off.
  piu([&](obd::FrmAbilAutoAdat* d) {
    const QRect f = d->frameGeometry(), w = mdi->frameGeometry();
    EXPECT_TRUE(w.contains(f)) << f.x() << "," << f.y();
    EXPECT_LE((f.center() - w.center()).manhattanLength(), 2);
    EXPECT_FALSE(d->windowTitle().contains("[")) << d->windowTitle().toStdString();
    fotografa(d, "map-adaptation-question-en");
    clic(d->get<gui::KqButton>("CmdSi"));
  });
  EXPECT_EQ(ModMain::OperazioneRichiesta, 27);
  mdi->Timer1_Timer();
  EXPECT_EQ(ModBlck::ValoreBlocco(2, 2) & 0x24, 0);

  // The Replace button: right above the strip, every text of it in sight.
  obd::FrmAbilAutoAdat* d = dialogo();
  ASSERT_NE(d, nullptr);
  ASSERT_TRUE(d->get<gui::KqButton>("CmdReplace")->isVisible());
  EXPECT_EQ(coperti(d), std::vector<std::string>{});
  const QRect f = d->frameGeometry(), s(striscia->mapToGlobal(QPoint(0, 0)), striscia->size());
  EXPECT_LE(f.bottom(), s.top());
  EXPECT_GE(f.bottom(), s.top() - 10);
  EXPECT_GE(f.left(), s.left());
  fotografa(d, "map-adaptation-replace-en");

  // A language chosen on the home page while it blinks: its text follows,
  // and its caption holds the program's name, no link state.
  scegliLingua(1);
  ASSERT_EQ(dialogo(), d);
  EXPECT_EQ(d->get<gui::KqButton>("CmdReplace")->Caption().toStdString(), testoDialogo(1, 5));
  EXPECT_NE(testoDialogo(1, 5), testoDialogo(0, 5));
  ASSERT_TRUE(mdi->windowTitle().contains("[NON COLLEGATO]")) << mdi->windowTitle().toStdString();
  EXPECT_FALSE(d->windowTitle().contains("[")) << d->windowTitle().toStdString();
  EXPECT_TRUE(mdi->windowTitle().startsWith(d->windowTitle())) << d->windowTitle().toStdString();
  fotografa(d, "map-adaptation-replace-it");

  // Replace, clicked: the bit that was set goes back on, the button goes.
  clic(d->get<gui::KqButton>("CmdReplace"));
  EXPECT_EQ(ModMain::OperazioneRichiesta, 27);
  ASSERT_EQ(ModBlck::ModificheBlocco2.size(), 1u);
  EXPECT_EQ(ModBlck::ModificheBlocco2[0].Maschera, 4);
  EXPECT_EQ(ModBlck::ModificheBlocco2[0].Valore, 1);
  mdi->Timer1_Timer();
  QApplication::processEvents();
  EXPECT_EQ(dialogo(), nullptr);
  EXPECT_EQ(ModBlck::ValoreBlocco(2, 2) & 0x24, 0x04);

  // Asked again in Italian, over the window; No lets the edit go on.
  mappa = kvrtest::MostraPagina<maps::FrmMatrix>(*mdi, 12, "FrmMatrix");
  ASSERT_NE(mappa, nullptr);
  piu([&](obd::FrmAbilAutoAdat* domanda) {
    EXPECT_LE((domanda->frameGeometry().center() - mdi->frameGeometry().center()).manhattanLength(), 2);
    EXPECT_EQ(domanda->get<gui::KqButton>("CmdSi")->Caption().toStdString(), testoDialogo(1, 3));
    fotografa(domanda, "map-adaptation-question-it");
    clic(domanda->get<gui::KqButton>("CmdNo"));
  });
  EXPECT_EQ(ModMain::DomandaAdattamentoSospesa, 1);
}

}  // namespace
