// The language change from the settings page and from the language panel:
// every form reloads its texts in the registry's order (English and Italian
// both ways), the current page is shown again, the manual list follows the
// new language; the panel's flags; the font dialog's choice reaches
// font.con and the forms, and a cancelled dialog still reloads the texts.
#include <QDir>
#include <QImage>
#include <QTest>
#include <algorithm>

#include "SetTestSupport.h"
#include "core/ModLingue.h"
#include "core/ModMain.h"
#include "platform/TextFile.h"
#include "gui/CheckBox.h"
#include "gui/Image.h"
#include "gui/KqButton.h"
#include "gui/Label.h"
#include "gui/ListBox.h"
#include "gui/OptionButton.h"
#include "shell/FRM_KVRLanguage.h"
#include "shell/FrmMisc.h"
#include "shell/RegistroForm.h"
#include "shell/RegistroLingua.h"
#include "support/TestStage.h"

using namespace settest;
using shell::RegistroLingua;

namespace {

// The steps of an order that the spies record (the two real forms reload
// themselves without a spy).
std::vector<std::string> passiDelleSpie(const std::vector<std::string>& ordine) {
  std::vector<std::string> v;
  for (const std::string& p : ordine)
    if (p.rfind("FrmMisc.", 0) != 0 && p.rfind("FRM_KVRLanguage.", 0) != 0) v.push_back(p);
  return v;
}

QString testo(const shell::FrmMisc* m, const char* nome) {
  if (auto* l = m->get<gui::Label>(nome)) return l->Caption();
  if (auto* b = m->get<gui::KqButton>(nome)) return b->Caption();
  return "<none>";
}

size_t posizione(const std::vector<std::string>& v, const std::string& passo) {
  return static_cast<size_t>(std::find(v.begin(), v.end(), passo) - v.begin());
}

}  // namespace

TEST(RegistroLinguaOrdine, BothOrdersHoldTheSameStepsAndNoPageCopiesAnOldText) {
  auto a = RegistroLingua::OrdineImpostazioni();
  auto b = RegistroLingua::OrdinePannello();
  for (const auto* o : {&a, &b}) {
    // The changeover page copies LblMonoFuel of the management page.
    EXPECT_LT(posizione(*o, "FRM_KVRGestione.CaricaLingua"), posizione(*o, "FRM_KVRCommutazione.CaricaLingua"));
    EXPECT_LT(posizione(*o, "FRM_KVRCommutazione.CaricaLingua"), o->size());
  }
  std::sort(a.begin(), a.end());
  std::sort(b.begin(), b.end());
  EXPECT_EQ(a, b);
  EXPECT_EQ(std::adjacent_find(a.begin(), a.end()), a.end());
}

TEST_F(SetTest, SettingsPageChangeReloadsEveryFormInOrderAndShowsThePageAgain) {
  mdi->SelezioneScheda(10);
  auto* m = misc();
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(testo(m, "LblLingua"), "Language");
  EXPECT_EQ(testo(m, "CmdSearchCom"), "Search");
  ASSERT_FALSE(mdi->FinestraCaricata("Frm_OBD_Mobile"));
  mwtest::Registro().clear();

  auto* italiano = m->get<gui::OptionButton>("OptLng", 1);
  ASSERT_TRUE(italiano->isVisible());
  QTest::mouseClick(italiano, Qt::LeftButton, {}, puntoDiClic(italiano));

  EXPECT_EQ(ModMain::Dizionario.IdLingua(), 1);
  EXPECT_EQ(RegistroLingua::UltimiPassi(), RegistroLingua::OrdineImpostazioni());
  EXPECT_EQ(ricaricamenti(), passiDelleSpie(RegistroLingua::OrdineImpostazioni()));
  // The floating OBD window exists afterwards although it was never opened.
  EXPECT_TRUE(mdi->FinestraCaricata("Frm_OBD_Mobile"));
  EXPECT_EQ(testo(m, "LblLingua"), "Lingua");
  EXPECT_EQ(testo(m, "lblPorta"), "Porta di comunicazione");
  EXPECT_EQ(testo(m, "CmdReplay"), "Riproduci");
  // Page 10 shown again: its flag latched, the strip re-captioned.
  EXPECT_EQ(ModMain::SchedaCorrente, 10);
  EXPECT_TRUE(m->get<gui::KqButton>("BUT_Lang", 1)->Value());
  EXPECT_FALSE(m->get<gui::KqButton>("BUT_Lang", 0)->Value());
  EXPECT_TRUE(pannello()->get<gui::KqButton>("BUT_Lang", 1)->Value());
  EXPECT_TRUE(m->isVisible());
  EXPECT_FALSE(QApplication::overrideCursor());

  // And back to English through the flag button.
  mwtest::Registro().clear();
  QTest::mouseClick(m->get<gui::KqButton>("BUT_Lang", 0), Qt::LeftButton);
  EXPECT_EQ(ModMain::Dizionario.IdLingua(), 0);
  EXPECT_EQ(ricaricamenti(), passiDelleSpie(RegistroLingua::OrdineImpostazioni()));
  EXPECT_EQ(testo(m, "LblLingua"), "Language");
  EXPECT_TRUE(m->get<gui::OptionButton>("OptLng", 0)->Value());
}

TEST_F(SetTest, PanelChangeReloadsInItsOwnOrderFromTheHomePage) {
  ASSERT_EQ(ModMain::SchedaCorrente, 16);
  auto* p = pannello();
  ASSERT_NE(p, nullptr);
  ASSERT_TRUE(p->isVisible());
  mwtest::Registro().clear();
  QTest::mouseClick(p->get<gui::KqButton>("BUT_Lang", 1), Qt::LeftButton);
  EXPECT_EQ(ModMain::Dizionario.IdLingua(), 1);
  EXPECT_EQ(RegistroLingua::UltimiPassi(), RegistroLingua::OrdinePannello());
  EXPECT_EQ(ricaricamenti(), passiDelleSpie(RegistroLingua::OrdinePannello()));
  EXPECT_EQ(testo(misc(), "lblpdf"), "Manuali");
  EXPECT_EQ(ModMain::SchedaCorrente, 16);
  EXPECT_TRUE(p->isVisible());

  // A click on the current language's flag runs the whole reload as well.
  mwtest::Registro().clear();
  QTest::mouseClick(p->get<gui::KqButton>("BUT_Lang", 1), Qt::LeftButton);
  EXPECT_EQ(ricaricamenti(), passiDelleSpie(RegistroLingua::OrdinePannello()));

  QTest::mouseClick(p->get<gui::KqButton>("BUT_Lang", 0), Qt::LeftButton);
  EXPECT_EQ(testo(misc(), "lblpdf"), "Manuals");
}

TEST_F(SetTest, FormsThatDoNotExistOrHaveNotJoinedAreSkipped) {
  // A main window without side windows: the floating OBD window cannot be
  // created, and a list reload nobody registered does not run.
  RegistroLingua::Rimuovi("FrmObd.RiempiCmbSwtch");
  mainwindow::OpzioniMDIFrm o;
  o.timerReali = false;
  shell::RegistraFormImpostazioni(o);
  mdi.reset();
  mdi = std::make_unique<mwtest::MDIFrmProva>(o);
  mdi->MDIForm_Load();
  const auto fatti = RegistroLingua::Esegui(RegistroLingua::OrdinePannello(), mdi.get());
  EXPECT_EQ(std::count(fatti.begin(), fatti.end(), "Frm_OBD_Mobile.CaricaLingua"), 0);
  EXPECT_EQ(std::count(fatti.begin(), fatti.end(), "FrmObd.RiempiCmbSwtch"), 0);
  EXPECT_EQ(std::count(fatti.begin(), fatti.end(), "FrmMisc.CaricaLingua"), 1);
  // The stand-ins of the pages not built yet reload all the same.
  EXPECT_EQ(std::count(fatti.begin(), fatti.end(), "FrmObd.CaricaLingua"), 1);
}

TEST_F(SetTest, FlagsShowIconsOrNamesAndLatchTheCurrentLanguage) {
  auto* p = pannello();
  for (int i = 0; i < 12; ++i) EXPECT_EQ(p->get<gui::KqButton>("BUT_Lang", i)->isVisible(), i < 2) << i;
  EXPECT_FALSE(p->get<gui::KqButton>("BUT_Lang", 0)->Picture().isNull());
  EXPECT_TRUE(p->get<gui::KqButton>("BUT_Lang", 0)->Caption().isEmpty());
  EXPECT_TRUE(p->get<gui::KqButton>("BUT_Lang", 0)->Value());
  EXPECT_FALSE(misc()->get<gui::Image>("ImgSelLng")->Picture().isNull());

  // Without icon files the flags carry the languages' names.
  ModMain::CartellaIcone = percorso("senza") + "/";
  p->CaricaLingua();
  misc()->ElencaSelezionaLingue();
  EXPECT_EQ(p->get<gui::KqButton>("BUT_Lang", 1)->Caption(), "Italiano");
  EXPECT_TRUE(p->get<gui::KqButton>("BUT_Lang", 1)->Picture().isNull());
  EXPECT_EQ(misc()->get<gui::KqButton>("BUT_Lang", 0)->Caption(), "English");
  EXPECT_EQ(misc()->get<gui::OptionButton>("OptLng", 1)->Caption(), "Italiano");
  EXPECT_FALSE(misc()->get<gui::OptionButton>("OptLng", 2)->isVisible());
}

TEST_F(SetTest, ManualListFollowsTheLanguageWhenFiltered) {
  for (const char* f : {"Quick guide English.pdf", "Quick guide English VR+.pdf", "quick guide english lower.pdf",
                        "Guida rapida Italiano.pdf", "notes.txt"})
    ASSERT_TRUE(platform::writeFileBytes(percorso(std::string("pdf/") + f), "%PDF"));
  mdi->SelezioneScheda(10);
  auto* m = misc();
  auto elenco = [m] {
    std::vector<std::string> v;
    for (int i = 0; i < m->ListaPdf()->ListCount(); ++i) v.push_back(m->ListaPdf()->List(i).toStdString());
    return v;
  };
  m->OtpSelLng_Click();
  EXPECT_EQ(elenco().size(), 4u);
  // The flag picture toggles the box, which filters: the language's first
  // four letters, exact case, without the other product's manuals.
  QTest::mouseClick(m->get<gui::Image>("ImgSelLng"), Qt::LeftButton);
  ASSERT_EQ(m->get<gui::CheckBox>("OtpSelLng")->Value(), 1);
  EXPECT_EQ(elenco(), std::vector<std::string>{"Quick guide English.pdf"});
  auto* italiano = m->get<gui::OptionButton>("OptLng", 1);
  QTest::mouseClick(italiano, Qt::LeftButton, {}, puntoDiClic(italiano));
  EXPECT_EQ(elenco(), std::vector<std::string>{"Guida rapida Italiano.pdf"});
  QTest::mouseClick(m->get<gui::Image>("ImgSelLng"), Qt::LeftButton);
  EXPECT_EQ(elenco().size(), 4u);
}

TEST_F(SetTest, FontChosenIsStoredAndAppliedAndCancelStillReloads) {
  auto* p = pannello();
  int aperture = 0;
  p->DialogoFont = [&aperture](QWidget*) -> std::optional<shell::FontScelto> {
    ++aperture;
    return shell::FontScelto{"DejaVu Serif", 0};
  };
  mwtest::Registro().clear();
  QTest::mouseClick(p->get<gui::KqButton>("BUT_Font"), Qt::LeftButton);
  EXPECT_EQ(aperture, 1);
  EXPECT_EQ(leggi("font.con"), "DejaVu Serif\r\n0\r\n");
  EXPECT_EQ(ModLingue::NomeFont, "DejaVu Serif");
  EXPECT_EQ(ricaricamenti(), passiDelleSpie(RegistroLingua::OrdinePannello()));
  EXPECT_EQ(misc()->control("LblLingua")->FontName(), "DejaVu Serif");
  EXPECT_EQ(misc()->control("CmdSearchCom")->FontName(), "DejaVu Serif");
  EXPECT_EQ(p->control("BUT_Lang", 0)->FontName(), "DejaVu Serif");
  EXPECT_EQ(ModMain::Dizionario.IdLingua(), 0);

  // Cancelled: the file stays, the texts are reloaded all the same.
  p->DialogoFont = [](QWidget*) -> std::optional<shell::FontScelto> { return std::nullopt; };
  mwtest::Registro().clear();
  p->BUT_Font_Click();
  EXPECT_EQ(leggi("font.con"), "DejaVu Serif\r\n0\r\n");
  EXPECT_EQ(ricaricamenti(), passiDelleSpie(RegistroLingua::OrdinePannello()));
}

TEST_F(SetTest, EscapeOnThePanelShowsTheHomePage) {
  mdi->SelezioneScheda(10);
  int esc = 27;
  pannello()->Form_KeyUp(esc, 0);
  EXPECT_EQ(ModMain::SchedaCorrente, 16);
}

TEST_F(SetTest, PictureOfTheLanguagePanel) {
  ASSERT_EQ(ModMain::SchedaCorrente, 16);
  const QImage pannelloImg = pannello()->grab().toImage();
  ASSERT_FALSE(pannelloImg.isNull());
  // The flags are drawn: the panel is not one flat colour.
  QSet<QRgb> colori;
  for (int y = 0; y < pannelloImg.height(); ++y)
    for (int x = 0; x < pannelloImg.width(); x += 2) colori.insert(pannelloImg.pixel(x, y));
  EXPECT_GT(colori.size(), 10);
  const QString dove = kvrtest::CartellaFoto();
  EXPECT_TRUE(pannelloImg.save(dove + "/language-panel.png"));
  EXPECT_TRUE(mdi->grab().toImage().save(dove + "/language-panel-window.png"));
}
