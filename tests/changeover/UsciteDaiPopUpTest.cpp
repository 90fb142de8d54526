// Every pop-up of the program that holds the pages disabled while it is
// open (injector set-up, injector sequence, compensation tables), left by
// every way out a user has: the corner panel's HOME, Esc, its close box, and
// a lost link (the port search ends, then a strip button leads away). The
// program as it ships, driven by clicks and keys at the places a user
// presses; after each way out every form the pop-up disabled takes clicks
// again.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCloseEvent>
#include <QTest>
#include <QWindow>

#include "CommutazioneSupport.h"
#include "core/ModMain.h"
#include "gui/Keyboard.h"
#include "gui/KqButton.h"
#include "mainwindow/GlobaliFinestra.h"
#include "shell/BarraPulsanti.h"
#include "shell/FRM_KVRConnected.h"
#include "shell/FRM_KVRMenu.h"
#include "support/CaseNames.h"

using namespace cotest;

namespace {

// The forms a pop-up disables while it is open.
const char* const kTrattenute[] = {"FRM_KVRMain", "FRM_KVRMenuTopEx", "FRM_KVRMenuTop2",
                                   "FRM_KVRCommutazione", "FrmCommutatore", "FrmMatrix",
                                   "FRM_KVRCarburazione", "FRM_KVRGestione", "FRM_KVRDiagnosi"};

struct PopUp {
  const char* nome;
  int tastoOspite;       // parameter-strip button of the page it opens from
  const char* ospite;    // that page
  const char* apri;      // the page's button that opens the pop-up
  int32_t pagina;        // the pop-up's page id
  int32_t dopoChiusura;  // the page its close box leaves
  const char* chiudi;    // its own close box; null: the window's
};

enum class Uscita { Home, Esc, Chiusura, CollegamentoPerso };

struct Caso {
  PopUp popUp;
  Uscita uscita;
};

std::string CaseName(const Caso& c) {
  const char* via = c.uscita == Uscita::Home ? "Home" : c.uscita == Uscita::Esc ? "Esc"
                    : c.uscita == Uscita::Chiusura ? "CloseBox" : "LostLinkThenStrip";
  return std::string(c.popUp.nome) + "_" + via;
}
void PrintTo(const Caso& c, std::ostream* os) { *os << CaseName(c); }

std::vector<Caso> Casi() {
  const PopUp popUp[] = {
      {"FrmInjSetPopUp", 6, "FRM_KVRDiagnosi", "CmdSwtchRitardo", 3, 22, nullptr},
      {"FrmSeqInj", 3, "FRM_KVRGestione", "CmdSeqInj", 15, 20, nullptr},
      {"FrmCompensa", 2, "FrmMatrix", "CmdTableComp", 8, 12, "CmdChiudi"},
  };
  std::vector<Caso> v;
  for (const PopUp& p : popUp)
    for (Uscita u : {Uscita::Home, Uscita::Esc, Uscita::Chiusura, Uscita::CollegamentoPerso}) v.push_back({p, u});
  return v;
}

class UsciteDaiPopUp : public CommutazioneTest, public ::testing::WithParamInterface<Caso> {
 protected:
  void SetUp() override {
    tuttoIlProgramma = true;
    cartellaSalvata = ModMain::CartellaProgramma;
    // The port search lists the ports of the program's folder, and may
    // write its port table there.
    ModMain::CartellaProgramma = cartella.path().toStdString();
    CommutazioneTest::SetUp();
    ModMain::StatoConnessione = 4;
    // As the program does: forms with KeyPreview see the keys first.
    qApp->installEventFilter(&anteprima);
  }
  void TearDown() override {
    CommutazioneTest::TearDown();
    ModMain::CartellaProgramma = cartellaSalvata;
    ModMain::RichiestaOffline = 0;
    ModMain::RichiestaConnessione = 0;
  }
  template <class T>
  T* form(const char* nome) const {
    return dynamic_cast<T*>(mdi->Form(nome));
  }
  void clic(QWidget* w) {
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(w->isVisible()) << w->objectName().toStdString();
    QTest::mouseClick(w, Qt::LeftButton);
    QApplication::processEvents();
  }
  // The forms a pop-up holds that are disabled.
  std::string disabilitate() const {
    std::string s;
    for (const char* n : kTrattenute) {
      auto* f = mdi->Form(n);
      if (f && !f->isEnabled()) s += std::string(n) + " ";
    }
    return s;
  }
  std::string cartellaSalvata;
  gui::KeyPreviewFilter anteprima;
  // Home page, then the parameter strip to the host page, then its button.
  void apri(const PopUp& p, mainwindow::PaginaMDI*& popUp) {
    mdi->SelezioneScheda(16);
    // The user's clicks on the main window make it the active window.
    mdi->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(mdi.get()));
    clic(form<shell::FRM_KVRMenu>("FRM_KVRMenu")->BUT_Round(0));
    ASSERT_EQ(ModMain::SchedaCorrente, 17);
    clic(form<shell::BarraPulsanti>("FRM_KVRMenuTopEx")->BUT_Menu(p.tastoOspite));
    mainwindow::PaginaMDI* ospite = mdi->Form(p.ospite);
    ASSERT_NE(ospite, nullptr);
    ASSERT_TRUE(ospite->isVisible()) << p.ospite;
    clic(ospite->get<gui::KqButton>(p.apri));
    ASSERT_EQ(ModMain::SchedaCorrente, p.pagina);
    popUp = mdi->Form(p.nome);
    ASSERT_NE(popUp, nullptr);
    ASSERT_TRUE(popUp->isVisible());
    // The user clicks once inside the pop-up, which the window system makes
    // the active window.
    QTest::mouseClick(popUp, Qt::LeftButton, {}, QPoint(4, 4));
    popUp->activateWindow();
    if (popUp->isWindow()) {
      ASSERT_TRUE(QTest::qWaitForWindowActive(popUp));
    }
    QApplication::processEvents();
  }
};

TEST_P(UsciteDaiPopUp, GivesBackWhatTheOpenPopUpDisabled) {
  const PopUp& p = GetParam().popUp;
  auto* angolo = form<shell::FRM_KVRConnected>("FRM_KVRConnected");
  auto* striscia = form<shell::BarraPulsanti>("FRM_KVRMenuTopEx");
  ASSERT_NE(angolo, nullptr);
  ASSERT_NE(striscia, nullptr);
  mainwindow::PaginaMDI* popUp = nullptr;
  apri(p, popUp);
  if (HasFatalFailure()) return;
  // Open, it holds every page form, strip and panel.
  EXPECT_EQ(disabilitate(), "FRM_KVRMain FRM_KVRMenuTopEx FRM_KVRMenuTop2 FRM_KVRCommutazione FrmCommutatore "
                            "FrmMatrix FRM_KVRCarburazione FRM_KVRGestione FRM_KVRDiagnosi ");
  int32_t attesa = 16;
  switch (GetParam().uscita) {
    case Uscita::Home:
      clic(angolo->BUT_HOME());
      break;
    case Uscita::Esc: {
      QWidget* fuoco = popUp->focusWidget() ? popUp->focusWidget() : popUp;
      QTest::keyClick(fuoco, Qt::Key_Escape);
      break;
    }
    case Uscita::Chiusura:
      attesa = p.dopoChiusura;
      if (p.chiudi) {
        clic(popUp->get<gui::KqButton>(p.chiudi));
      } else {
        // What the window system sends when the user clicks the box.
        ASSERT_NE(popUp->windowHandle(), nullptr);
        QCloseEvent e;
        QCoreApplication::sendEvent(popUp->windowHandle(), &e);
      }
      break;
    case Uscita::CollegamentoPerso:
      // An answer missing while connected: the link client asks for a
      // new connection, whose port search (no bridge here) ends into
      // offline work with the pop-up still over its page.
      ModMain::StatoConnessione = 2;
      ModMain::RichiestaConnessione = 1;
      mdi->Timer1_Timer();
      EXPECT_EQ(disabilitate(), "");
      EXPECT_EQ(ModMain::SchedaCorrente, p.pagina);
      mdi->Timer1_Timer();
      EXPECT_EQ(ModMain::StatoConnessione, 4);
      // The strip takes clicks again and leads away from the pop-up.
      clic(striscia->BUT_Menu(1));
      attesa = 18;
      break;
  }
  QApplication::processEvents();
  EXPECT_EQ(ModMain::SchedaCorrente, attesa);
  EXPECT_FALSE(popUp->isVisible());
  EXPECT_EQ(disabilitate(), "");
  // The program answers the next click: the parameter strip where it is
  // shown, the home menu on the home page.
  if (striscia->isVisible()) {
    clic(striscia->BUT_Menu(0));
  } else {
    clic(form<shell::FRM_KVRMenu>("FRM_KVRMenu")->BUT_Round(0));
  }
  EXPECT_EQ(ModMain::SchedaCorrente, 17);
}

INSTANTIATE_TEST_SUITE_P(OgniPopUp, UsciteDaiPopUp, ::testing::ValuesIn(Casi()), casenames::ByCaseName());

}  // namespace
