// One language at a time: after a click on a flag of the language panel,
// Qt's own texts (the standard buttons of the message boxes, the file
// dialogs), the busy indicator's word, the level sensors' names and the
// title's link state are all in the language chosen, and the other
// language's are gone: no list holds both languages' names.
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <map>

#include "NavTestSupport.h"
#include "core/ModMain.h"
#include "gui/ComboBox.h"
#include "gui/KqButton.h"
#include "gui/Label.h"
#include "pages/config/FRM_KVRLambda.h"
#include "pages/config/FRM_KVRSensori.h"
#include "shell/FRM_KVRLanguage.h"
#include "shell/FrmUpdate.h"
#include "support/TestStage.h"

void RegistraPagine_pages_config(mainwindow::OpzioniMDIFrm& o);

using kvrtest::Fotografa;

namespace {

void RegistraIndicatore(mainwindow::OpzioniMDIFrm& o) {
  o.pagine["FrmUpdate"] = [](QWidget* area) -> mainwindow::PaginaMDI* { return new shell::FrmUpdate(area); };
}

// A text of Qt's without its shortcut mark.
std::string Senza(QString t) { return t.remove('&').toStdString(); }

class OneLanguage : public navtest::NavTest {
 protected:
  void SetUp() override {
    tutteLeForm = true;
    altrePagine = {RegistraPagine_pages_config, RegistraIndicatore};
    NavTest::SetUp();
    // The level sensors' lists, which the language change fills anew, come
    // from the configuration INI.
    kvrtest::CaricaIniProdotto();
  }
  // The user's click on the flag of language `id` on the home page.
  void Scegli(int id) {
    mdi->SelezioneScheda(16);
    auto* pannello = form<shell::FRM_KVRLanguage>("FRM_KVRLanguage");
    ASSERT_NE(pannello, nullptr);
    ASSERT_TRUE(pannello->isVisible());
    QTest::mouseClick(pannello->get<gui::KqButton>("BUT_Lang", id), Qt::LeftButton);
    ASSERT_EQ(ModMain::Dizionario.IdLingua(), id);
  }
};

TEST_F(OneLanguage, AFlagClickPutsEveryTextInTheLanguageChosen) {
  // Offline, so the title names the link state.
  ModMain::PrimoAvvioOffline = 0;
  mdi->cerca = [] { ModMain::RichiestaOffline = 1; };
  ModMain::RichiestaConnessione = 1;
  mdi->Timer1_Timer();
  ASSERT_TRUE(mdi->windowTitle().contains("[OFFLINE]")) << mdi->windowTitle().toStdString();
  mdi->resize(1920, 1080);

  const struct {
    int lingua;
    const char* stato;
    const char* si;
    const char* salva;
    const char* occupato;
    const char* sensore;
    const char* sonda;
  } casi[] = {
      {1, "[NON COLLEGATO]", "Sì", "Salva", "AGGIORNAMENTO", "Resistivo 0-90 Ohm", "Visualizza offset"},
      {0, "[OFFLINE]", "Yes", "Save", "UPDATE", "Resistive 0-90 Ohm", "Offset display"},
  };
  // Each list's length in the first language: a list refilled without
  // being cleared would hold both languages' names.
  std::map<std::string, int> voci;
  for (const auto& c : casi) {
    SCOPED_TRACE(c.lingua);
    // The other language's texts, which must be gone.
    const auto& altra = casi[&c == &casi[0] ? 1 : 0];
    Scegli(c.lingua);
    EXPECT_TRUE(mdi->windowTitle().contains(QString::fromUtf8(c.stato))) << mdi->windowTitle().toStdString();
    EXPECT_FALSE(mdi->windowTitle().contains(QString::fromUtf8(altra.stato))) << mdi->windowTitle().toStdString();
    EXPECT_EQ(mdi->windowTitle().count('['), 1);

    QMessageBox scatola;
    scatola.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
    EXPECT_EQ(Senza(scatola.button(QMessageBox::Yes)->text()), c.si);
    QFileDialog dialogo;
    dialogo.setOption(QFileDialog::DontUseNativeDialog);
    dialogo.setAcceptMode(QFileDialog::AcceptSave);
    EXPECT_EQ(Senza(dialogo.labelText(QFileDialog::Accept)), c.salva);

    mdi->SelezioneScheda(18);
    auto* sensori = form<config::FRM_KVRSensori>("FRM_KVRSensori");
    ASSERT_NE(sensori, nullptr);
    auto* lambda = form<config::FRM_KVRLambda>("FRM_KVRLambda");
    ASSERT_NE(lambda, nullptr);
    const struct {
      gui::ComboBox* elenco;
      const char* nome;
      const char* questa;  // one of its names in the language chosen
      const char* quella;  // the same name in the other language
    } elenchi[] = {{sensori->Combo("CmbTipoLev", 0), "level sensors 0", c.sensore, altra.sensore},
                   {sensori->Combo("CmbTipoLev", 1), "level sensors 1", c.sensore, altra.sensore},
                   {lambda->Combo("CmbSondaSel"), "lambda display", c.sonda, altra.sonda}};
    for (const auto& e : elenchi) {
      SCOPED_TRACE(e.nome);
      EXPECT_GE(e.elenco->findText(QString::fromUtf8(e.questa)), 0);
      EXPECT_LT(e.elenco->findText(QString::fromUtf8(e.quella)), 0);
      EXPECT_GT(e.elenco->count(), 1);
      EXPECT_EQ(e.elenco->count(), voci.emplace(e.nome, e.elenco->count()).first->second);
    }

    // An operation on its way: the busy indicator blinks over the page.
    auto* indicatore = dynamic_cast<shell::FrmUpdate*>(mdi->Form("FrmUpdate"));
    ASSERT_NE(indicatore, nullptr);
    ASSERT_TRUE(ModMain::RichiediOperazione(7, true));
    indicatore->Timer1_Timer();
    EXPECT_EQ(indicatore->Label1()->Caption().toStdString(), c.occupato);
    EXPECT_TRUE(Fotografa(mdi.get(), c.lingua == 1 ? "one-language-it" : "one-language-en"));
    ModMain::OperazioneRichiesta = 0;
    indicatore->ScadenzaNascondi = 0;
    indicatore->Timer1_Timer();
  }
}

}  // namespace
