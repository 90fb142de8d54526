// The program's own file dialogs as a user meets them: a name typed in the
// files page's "Save as..." dialog and Return, the file then found again in
// the page's list and in its "Browse..." dialog; the filters named in the
// language chosen; Esc in a dialog closes the dialog and leaves the page
// where it was.
#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QTest>
#include <QTimer>
#include <functional>

#include "PagineSupporto.h"
#include "core/ModGlobFunct.h"
#include "core/ModLingue.h"
#include "core/ModMain.h"
#include "firmware/FRM_KVRLoadSave.h"
#include "gui/Keyboard.h"
#include "gui/KqButton.h"
#include "gui/QtTranslations.h"
#include "platform/TextFile.h"

void RegistraPagine_logger(mainwindow::OpzioniMDIFrm& o);

namespace {

// The text of dictionary entry `n` after `marcatore`, in the current language.
QString testoDialoghi(const char* marcatore, int n) {
  return ModLingue::TestoInterfaccia(fwtest::TestoDopo(marcatore, n));
}

class DialoghiFileTest : public fwtest::PagineTest {
 protected:
  void SetUp() override {
    altrePagine = {RegistraPagine_logger};
    fwtest::PagineTest::SetUp();
    // The file dialogs keep their history in the user's settings: here, the test's.
    for (auto formato : {QSettings::NativeFormat, QSettings::IniFormat})
      QSettings::setPath(formato, QSettings::UserScope, cartella.path());
    qApp->installEventFilter(&anteprima);
    ASSERT_TRUE(platform::writeFileBytes(ModMain::FileCostruttori, "Fiat\r\n"));
    // A vehicle's file, a log and the configuration the logger kept beside it.
    for (const char* n : {"FIAT_PUNTO__.cqn", "walk1.vfl", "walk1.vfl.cqn"})
      ASSERT_TRUE(platform::writeFileBytes(ModMain::CartellaDati + n, "[INFO]\r\nx\r\n"));
    ModMain::StatoConnessione = 4;
    mdi->show();
    mdi->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(mdi.get()));
    mdi->SelezioneScheda(21);
    p = file();
    ASSERT_NE(p, nullptr);
  }
  void TearDown() override {
    qApp->removeEventFilter(&anteprima);
    fwtest::PagineTest::TearDown();
  }
  static void clic(QWidget* w) {
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(w->isVisible()) << w->objectName().toStdString();
    QTest::mouseClick(w, Qt::LeftButton, {}, w->rect().center());
  }
  // Clicks `pulsante`, which opens a file dialog, and runs `utente` on the
  // dialog as a user would, inside its run; fails when none opened.
  void conDialogo(QWidget* pulsante, const std::function<void(QFileDialog&)>& utente) {
    bool aperto = false;
    QTimer sguardo;
    QObject::connect(&sguardo, &QTimer::timeout, [&] {
      auto* d = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
      if (!d) return;
      aperto = true;
      sguardo.stop();
      // Once this pass is over: what the user does must not run inside it.
      QTimer::singleShot(0, d, [d, &utente] { utente(*d); });
    });
    sguardo.start(20);
    clic(pulsante);
    EXPECT_TRUE(aperto) << "no dialog";
  }
  // The names the dialog lists in its folder, once it has read the folder
  // (the vehicle's file is always there).
  static QStringList elencati(QFileDialog& d) {
    auto* vista = d.findChild<QAbstractItemView*>(QStringLiteral("listView"));
    auto nomi = [vista] {
      QStringList l;
      if (!vista || !vista->model()) return l;
      for (int r = 0; r < vista->model()->rowCount(vista->rootIndex()); ++r)
        l << vista->model()->index(r, 0, vista->rootIndex()).data().toString();
      return l;
    };
    EXPECT_TRUE(QTest::qWaitFor([&] { return nomi().contains(QStringLiteral("FIAT_PUNTO__.cqn")); }, 5000));
    return nomi();
  }
  static QStringList filtri(QFileDialog& d) {
    QStringList l;
    if (auto* c = d.findChild<QComboBox*>(QStringLiteral("fileTypeCombo")))
      for (int i = 0; i < c->count(); ++i) l << c->itemText(i);
    return l;
  }
  static void annulla(QFileDialog& d) {
    auto* b = d.findChild<QDialogButtonBox*>();
    QPushButton* c = b ? b->button(QDialogButtonBox::Cancel) : nullptr;
    ASSERT_NE(c, nullptr);
    QTest::mouseClick(c, Qt::LeftButton);
  }

  gui::KeyPreviewFilter anteprima;
  firmware::FRM_KVRLoadSave* p = nullptr;
};

TEST_F(DialoghiFileTest, ANameTypedInSaveAsIsSavedAsAConfigurationFileAndFoundAgain) {
  clic(p->get<gui::KqButton>("CmdSave"));
  ASSERT_EQ(p->PannelloAperto(), 1);
  QStringList nelSalva;
  conDialogo(p->get<gui::KqButton>("CmdCerca"), [&](QFileDialog& d) {
    nelSalva = elencati(d);
    auto* nome = d.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    ASSERT_NE(nome, nullptr);
    QTest::keyClicks(nome, QStringLiteral("walkread"));
    fotografa(&d, "files-save-as");
    QTest::keyClick(nome, Qt::Key_Return);
  });
  // The snapshot beside the log is no vehicle's file, in the dialog either.
  EXPECT_FALSE(nelSalva.contains(QStringLiteral("walk1.vfl.cqn"))) << nelSalva.join(' ').toStdString();
  EXPECT_TRUE(ModGlobFunct::EsisteFile(ModMain::CartellaDati + "walkread.cqn"));
  EXPECT_FALSE(ModGlobFunct::EsisteFile(ModMain::CartellaDati + "walkread"));
  EXPECT_EQ(ModMain::SuffissoTitolo, " - [walkread.cqn] ");
  EXPECT_EQ(p->PannelloAperto(), 0);

  // Found again: in the open panel's list and in its Browse dialog.
  clic(p->get<gui::KqButton>("CmdApriTutto"));
  EXPECT_EQ(elencoFile().join(' ').toStdString(), "FIAT_PUNTO__.cqn walkread.cqn");
  QStringList nelApri;
  conDialogo(p->get<gui::KqButton>("CmdCerca"), [&](QFileDialog& d) {
    nelApri = elencati(d);
    annulla(d);
  });
  EXPECT_TRUE(nelApri.contains(QStringLiteral("walkread.cqn"))) << nelApri.join(' ').toStdString();
  EXPECT_FALSE(nelApri.contains(QStringLiteral("walk1.vfl.cqn"))) << nelApri.join(' ').toStdString();
  // A name given with an extension keeps it.
  clic(p->get<gui::KqButton>("CmdSave"));
  conDialogo(p->get<gui::KqButton>("CmdCerca"), [&](QFileDialog& d) {
    auto* nome = d.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    ASSERT_NE(nome, nullptr);
    QTest::keyClicks(nome, QStringLiteral("walk.old"));
    QTest::keyClick(nome, Qt::Key_Return);
  });
  EXPECT_TRUE(ModGlobFunct::EsisteFile(ModMain::CartellaDati + "walk.old"));
}

TEST_F(DialoghiFileTest, TheFileDialogsNameTheirFiltersInTheLanguageChosen) {
  // Italian chosen, as the settings page does it: the pages and Qt's own words.
  lingua(1);
  if (auto* f = mdi->Form("FrmLogger")) f->CaricaLingua();
  gui::applyQtTranslations(ModMain::Dizionario);
  const auto nome = [](int n, const char* modelli) {
    return testoDialoghi("[FiltriFile]", n) + QStringLiteral(" (") + QString::fromLatin1(modelli) + QStringLiteral(")");
  };
  ASSERT_EQ(testoDialoghi("[FiltriFile]", 1), QStringLiteral("File di configurazione"));
  struct Caso {
    const char* dialogo;
    int scheda;
    const char* pagina;
    const char* pannello;  // the files page's panel to open first
    const char* pulsante;
    QStringList attesi;
    const char* foto;
  };
  const Caso casi[] = {
      {"save as", 21, "FRM_KVRLoadSave", "CmdSave", "CmdCerca", {nome(1, "*.cqn"), nome(6, "*")}, "files-save-as-it"},
      {"browse", 21, "FRM_KVRLoadSave", "CmdApriTutto", "CmdCerca", {nome(1, "*.cqn"), nome(6, "*")}, nullptr},
      {"replay", 10, "FrmMisc", nullptr, "CmdReplay", {nome(3, "*.vfl"), nome(2, "*.txt")}, nullptr},
      {"open a log", 1, "FrmLogger", nullptr, "CmdOpen", {nome(3, "*.vfl"), nome(2, "*.txt")}, nullptr},
  };
  for (const Caso& c : casi) {
    SCOPED_TRACE(c.dialogo);
    mdi->SelezioneScheda(c.scheda);
    mainwindow::PaginaMDI* pagina = mdi->Form(c.pagina);
    ASSERT_NE(pagina, nullptr);
    if (c.pannello) clic(pagina->get<gui::KqButton>(c.pannello));
    QStringList visti;
    conDialogo(pagina->get<gui::KqButton>(c.pulsante), [&](QFileDialog& d) {
      visti = filtri(d);
      if (c.foto) fotografa(&d, c.foto);
      annulla(d);
    });
    EXPECT_EQ(visti.join(" | ").toStdString(), c.attesi.join(" | ").toStdString());
  }
  // The hidden dump's dialog too.
  mdi->SelezioneScheda(21);
  QTest::keyClick(p, Qt::Key_X, Qt::ControlModifier | Qt::ShiftModifier | Qt::AltModifier);
  QStringList visti;
  conDialogo(p->get<gui::KqButton>("CmdExport"), [&](QFileDialog& d) {
    visti = filtri(d);
    annulla(d);
  });
  EXPECT_EQ(visti.join(" | ").toStdString(), (QStringList{nome(2, "*.txt"), nome(6, "*")}).join(" | ").toStdString());
  lingua(0);
  gui::applyQtTranslations(ModMain::Dizionario);
}

TEST_F(DialoghiFileTest, EscInTheBrowseDialogClosesOnlyTheDialog) {
  clic(p->get<gui::KqButton>("CmdApriTutto"));
  ASSERT_EQ(p->PannelloAperto(), 2);
  QWindow* finestra = mdi->windowHandle();
  bool chiuso = false;
  conDialogo(p->get<gui::KqButton>("CmdCerca"), [&](QFileDialog& d) {
    // The press to the dialog, which closes on it; the release, after it
    // has closed, to the window beneath, as the keyboard gives them.
    QTest::keyPress(d.windowHandle(), Qt::Key_Escape);
    chiuso = !d.isVisible();
    QTest::keyRelease(finestra, Qt::Key_Escape);
  });
  QApplication::processEvents();
  EXPECT_TRUE(chiuso);
  EXPECT_EQ(ModMain::SchedaCorrente, 21);
  EXPECT_TRUE(p->isVisible());
  EXPECT_EQ(p->PannelloAperto(), 2);
  EXPECT_EQ(ModMain::OperazioneRichiesta, 0);
  // On the page itself Esc still leads home.
  QTest::keyPress(finestra, Qt::Key_Escape);
  QTest::keyRelease(finestra, Qt::Key_Escape);
  EXPECT_EQ(ModMain::SchedaCorrente, 16);
}

}  // namespace
