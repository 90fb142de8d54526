// The value-entry dialog: the check of a typed value against the chosen
// operation's limits in a point and a comma locale, the keys it lets
// through, Enter and Esc wherever the focus is, the close box, and the
// callers' protocol with the real main window (disabled while the dialog is
// open, the dialog only hidden, the beep of a cancelled edit).
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFontMetrics>
#include <QTemporaryDir>
#include <QLineEdit>
#include <QTest>
#include <QTimer>

#include "core/ClsLingue.h"
#include "core/MessageBoxSink.h"
#include "core/ModMain.h"
#include "gui/Dictionary.h"
#include "gui/Keyboard.h"
#include "gui/OptionButton.h"
#include "gui/TextBox.h"
#include "mainwindow/MDIFrm.h"
#include "maps/FrmEnterValue.h"
#include "support/DizionarioProdotto.h"
#include "support/TableDictionary.h"
#include "support/TestStage.h"

// Works the dialog at three levels: by itself with fixed limits, through the arithmetic of
// ApplicaModifica, and through ChiediValore over a real MDIFrm. The outcome travels in globals:
// Conferma and Annulla write ModMain::TipoModificaInserita and ValoreModificaInserito, and CloseMe
// going from 0 to -1 tells the waiting caller that the entry is over. The decimal separator, the
// message sink and the beep hook are global too, so the fixtures that replace them put them back
// in TearDown. Message boxes go to a sink that answers Ok at once, which lets a refused value be
// checked without a user.
void RegistraPagine_maps(mainwindow::OpzioniMDIFrm& o);

namespace {

// Function-local static, so it outlives the dialogs and windows that are handed its address. The
// tests choose the language by writing `current`: 0 is the English list, 1 the Italian one.
kvrtest::TableDictionary& dizionarioValore() {
  static kvrtest::TableDictionary d = [] {
    kvrtest::TableDictionary t;
    // The lists hold no keys, so an entry is known by its place alone: both languages must keep
    // the same order, with the maximum before the minimum for each operation.
    std::vector<std::string> en = {"Title", "-", "Invalid", "AddMax", "AddMin", "PercMax", "PercMin", "AbsMax", "AbsMin"};
    en.insert(en.end(), {"[Frm_EnterValue]", "Add", "Percent", "Absolute"});
    std::vector<std::string> it = {"Titolo", "-", "NonValido", "SommaMax", "SommaMin", "PercMax", "PercMin", "AssMax", "AssMin"};
    it.insert(it.end(), {"[Frm_EnterValue]", "Somma", "Percentuale", "Assoluto"});
    t.languages = {en, it};
    return t;
  }();
  return d;
}

class FrmEnterValueTest : public ::testing::Test {
 protected:
  void SetUp() override {
    separatore = ModMain::SeparatoreDecimale;
    messaggi.clear();
    // The sink captures this fixture, so it must be cleared before the fixture goes away; TearDown
    // does that.
    msgbox::setSink([this](const msgbox::Request& r) {
      messaggi.push_back(r.text);
      return msgbox::Ok;
    });
    dizionarioValore().current = 0;
    gui::FormsEnvironment env;
    env.dictionary = &dizionarioValore();
    d = std::make_unique<maps::FrmEnterValue>(nullptr, env);
    // Maximum then minimum for each option in turn: add 100 to -100, percent 50 to -50, absolute
    // 254 to 0. The expected messages below depend on these figures.
    d->SistemaSoglie(100, -100, 50, -50, 254, 0);
  }
  void TearDown() override {
    d.reset();
    msgbox::setSink({});
    ModMain::SeparatoreDecimale = separatore;
  }
  // Key events have to reach the line edit inside the TextBox, not the wrapper around it.
  QLineEdit* editor() const { return d->TxtValue()->findChild<QLineEdit*>(); }

  std::string separatore;
  std::vector<std::string> messaggi;
  std::unique_ptr<maps::FrmEnterValue> d;
};

TEST_F(FrmEnterValueTest, ValueCheckedAgainstTheChosenOperationsLimits) {
  struct Caso {
    const char* separatore;
    int opzione;
    const char* testo;
    // One more than the option's index when accepted: option 0 gives 1, option 2 gives 3.
    int tipo;  // 0 refused
    float valore;
    const char* messaggio;
  };
  // The limits themselves are accepted (100, -100, 50, 254) and the first value beyond is refused
  // with the text and the limit, as in "AddMax 100". The separator must be the one in force: "2,5"
  // is 2.5 under a comma but invalid under a point, and the reverse holds for "2.5". Empty text, a
  // lone separator and a minus in the middle are not numbers.
  const Caso casi[] = {
      {".", 0, "100", 1, 100.0f, ""},
      {".", 0, "-100", 1, -100.0f, ""},
      {".", 0, "100.5", 0, 0, "AddMax 100"},
      {".", 0, "-101", 0, 0, "AddMin -100"},
      {".", 1, "50", 2, 50.0f, ""},
      {".", 1, "-50.5", 0, 0, "PercMin -50"},
      {".", 2, "254", 3, 254.0f, ""},
      {".", 2, "255", 0, 0, "AbsMax 254"},
      {".", 2, "-1", 0, 0, "AbsMin 0"},
      {".", 0, "", 0, 0, "Invalid"},
      {".", 0, "1-2", 0, 0, "Invalid"},
      {".", 0, "2,5", 0, 0, "Invalid"},
      {".", 0, "2.5", 1, 2.5f, ""},
      {",", 0, "2,5", 1, 2.5f, ""},
      {",", 1, "-12,25", 2, -12.25f, ""},
      {",", 0, "2.5", 0, 0, "Invalid"},
      {",", 0, ",", 0, 0, "Invalid"},
  };
  for (const Caso& c : casi) {
    SCOPED_TRACE(std::string(c.separatore) + " " + c.testo);
    ModMain::SeparatoreDecimale = c.separatore;
    messaggi.clear();
    d->OptTipoOper(c.opzione)->setValue(true);
    d->TxtValue()->setText(QString::fromLatin1(c.testo));
    // One dialog serves the whole table, so the -1 left by an accepted case has to be cleared
    // before the next.
    d->CloseMe = 0;
    // 9 is no expected result, so a Conferma that left the globals untouched would show up, in the
    // refused cases as well, where both must become 0.
    ModMain::TipoModificaInserita = 9;
    ModMain::ValoreModificaInserito = 9;
    d->Conferma();
    EXPECT_EQ(ModMain::TipoModificaInserita, c.tipo);
    EXPECT_FLOAT_EQ(ModMain::ValoreModificaInserito, c.valore);
    if (c.tipo == 0) {
      EXPECT_EQ(d->CloseMe, 0);  // the dialog stays open
      ASSERT_EQ(messaggi.size(), 1u);
      EXPECT_EQ(messaggi[0], c.messaggio);
      // A refusal also replaces the typed text with "0", ready for another try.
      EXPECT_EQ(d->TxtValue()->Text(), "0");
    } else {
      EXPECT_EQ(d->CloseMe, -1);
      EXPECT_TRUE(messaggi.empty());
    }
  }
}

TEST_F(FrmEnterValueTest, OnlyDigitsSeparatorsAndMinusAreTyped) {
  d->show();
  d->TxtValue()->setText(QString());
  // The filter judges single characters, not the number they form: a, b, the space and x are
  // dropped, while "12-,.5" gets in although it is no valid value. Rejecting that is left to
  // Conferma.
  QTest::keyClicks(editor(), "1a2b -x,.5");
  EXPECT_EQ(d->TxtValue()->Text(), "12-,.5");
  QTest::keyClick(editor(), Qt::Key_Backspace);
  EXPECT_EQ(d->TxtValue()->Text(), "12-,.");
  EXPECT_EQ(d->CloseMe, 0);
}

TEST_F(FrmEnterValueTest, EnterConfirmsAndEscCancelsWhereverTheFocusIs) {
  // The program's key preview, as the start routine installs it.
  gui::KeyPreviewFilter anteprima;
  // Installed on the application, the filter sees keys sent to any of the dialog's widgets;
  // without it the options would not pass Enter and Esc on to the form.
  qApp->installEventFilter(&anteprima);
  ModMain::SeparatoreDecimale = ".";
  d->show();
  d->TxtValue()->setText(QString());
  QTest::keyClicks(editor(), "12");
  QTest::keyClick(editor(), Qt::Key_Return);
  EXPECT_EQ(d->CloseMe, -1);
  // No option was chosen here, so this also fixes the default of a new dialog: option 0, type 1.
  EXPECT_EQ(ModMain::TipoModificaInserita, 1);
  EXPECT_FLOAT_EQ(ModMain::ValoreModificaInserito, 12.0f);

  // Enter released on an option confirms with the option chosen.
  d->CloseMe = 0;
  d->OptTipoOper(2)->setValue(true);
  d->OptTipoOper(2)->setFocus();
  // A release without a press is enough, since the form acts on key up. The text is still "12",
  // which lies within the absolute limits.
  QTest::keyRelease(d->OptTipoOper(2), Qt::Key_Return);
  EXPECT_EQ(d->CloseMe, -1);
  EXPECT_EQ(ModMain::TipoModificaInserita, 3);

  // Esc on an option cancels.
  d->CloseMe = 0;
  d->OptTipoOper(1)->setFocus();
  QTest::keyRelease(d->OptTipoOper(1), Qt::Key_Escape);
  EXPECT_EQ(d->CloseMe, -1);
  EXPECT_EQ(ModMain::TipoModificaInserita, 0);
  // A cancel clears the value along with the type, so the 12 confirmed earlier cannot be taken for
  // a new entry.
  EXPECT_EQ(ModMain::ValoreModificaInserito, 0.0f);

  // Esc in the text box cancels too.
  d->CloseMe = 0;
  QTest::keyClick(editor(), Qt::Key_Escape);
  EXPECT_EQ(d->CloseMe, -1);
  qApp->removeEventFilter(&anteprima);
}

TEST_F(FrmEnterValueTest, CloseBoxCancelsAndTheFormStaysLoaded) {
  d->show();
  d->TxtValue()->setText("7");
  ModMain::TipoModificaInserita = 2;
  // close() returns false because the form refuses the close event while visible. It signals the
  // cancel through CloseMe and leaves the hiding to the caller.
  EXPECT_FALSE(d->close());
  EXPECT_TRUE(d->isVisible());
  EXPECT_EQ(d->CloseMe, -1);
  EXPECT_EQ(ModMain::TipoModificaInserita, 0);
  EXPECT_EQ(d->TxtValue()->Text(), "7");
  // Hidden, the program's unload at exit goes through.
  d->hide();
  EXPECT_TRUE(d->close());
}

TEST(FrmEnterValueApplica, TheThreeOperations) {
  struct Caso {
    double vecchio;
    int32_t tipo;
    double valore, atteso;
  };
  // Type 1 adds, 2 applies a percentage (80 with -50 gives 40), 3 replaces. Types 0 and 4 return
  // the old value, so a cancelled entry changes nothing. There is no clamping at this level: 100
  // with -130 gives -30.
  const Caso casi[] = {{100, 1, 25, 125}, {100, 1, -130, -30}, {100, 2, 10, 110}, {80, 2, -50, 40},
                       {80, 3, 17, 17},   {80, 0, 17, 80},     {80, 4, 17, 80}};
  for (const Caso& c : casi) EXPECT_DOUBLE_EQ(maps::ApplicaModifica(c.vecchio, c.tipo, c.valore), c.atteso);
}

// The callers' protocol with the real main window.
class FrmEnterValueProtocollo : public ::testing::Test {
 protected:
  void SetUp() override {
    separatore = ModMain::SeparatoreDecimale;
    msgbox::setSink([](const msgbox::Request&) { return msgbox::Ok; });
    mainwindow::OpzioniMDIFrm o;
    o.timerReali = false;
    o.dizionario = &dizionarioValore();
    // The pages are registered in the options before the main window is built from them.
    RegistraPagine_maps(o);
    mdi = std::make_unique<mainwindow::MDIFrm>(o);
    mdi->resize(1200, 800);
    mdi->MDIForm_Load();
    mdi->show();
    bip = 0;
    // The hook is a global that captures this fixture; TearDown resets it before the window and
    // the counter go.
    maps::SegnaleAcustico = [this] { ++bip; };
  }
  void TearDown() override {
    maps::SegnaleAcustico = nullptr;
    mdi.reset();
    msgbox::setSink({});
    ModMain::SeparatoreDecimale = separatore;
  }
  maps::FrmEnterValue* dialogo() const {
    return dynamic_cast<maps::FrmEnterValue*>(mdi->FinestraCaricata("FrmEnterValue"));
  }
  // Runs `passo` inside the dialog's wait, as a user would act on it.
  maps::ValoreInserito chiedi(std::function<void(maps::FrmEnterValue*)> passo, maps::OpzioniValore opz = {}) {
    // The timer is armed first because ChiediValore returns only when the entry is over. `passo`
    // must therefore end it, by Conferma, Annulla or close(), or the test would hang. The state is
    // read before `passo` runs, while the dialog is still waiting.
    QTimer::singleShot(50, mdi.get(), [this, passo] {
      ASSERT_NE(dialogo(), nullptr);
      statoDurante = {dialogo()->isVisible(), mdi->isEnabled(), dialogo()->isEnabled()};
      passo(dialogo());
    });
    return maps::ChiediValore({100, -100, 50, -50, 254, 0}, opz);
  }

  struct Stato {
    bool dialogoVisibile, principaleAbilitata, dialogoAbilitato;
  } statoDurante{};
  std::string separatore;
  std::unique_ptr<mainwindow::MDIFrm> mdi;
  int bip = 0;
};

TEST_F(FrmEnterValueProtocollo, ConfirmedCancelledAndTheLastTextKept) {
  ModMain::SeparatoreDecimale = ",";
  const maps::ValoreInserito r = chiedi([](maps::FrmEnterValue* d) {
    d->TxtValue()->setText("2,5");
    d->OptTipoOper(1)->setValue(true);
    d->Conferma();
  }, {true, false});
  EXPECT_TRUE(statoDurante.dialogoVisibile);
  EXPECT_FALSE(statoDurante.principaleAbilitata);
  EXPECT_TRUE(statoDurante.dialogoAbilitato);
  // Option 1 gives type 2, and the returned pair agrees with the globals.
  EXPECT_EQ(r.tipo, 2);
  EXPECT_FLOAT_EQ(r.valore, 2.5f);
  EXPECT_EQ(ModMain::TipoModificaInserita, 2);
  EXPECT_TRUE(mdi->isEnabled());
  ASSERT_NE(dialogo(), nullptr);
  EXPECT_FALSE(dialogo()->isVisible());
  EXPECT_EQ(bip, 0);

  // The next use finds the same dialog with its last text; the close box
  // cancels, and the callers that beep beep once.
  maps::FrmEnterValue* primo = dialogo();
  QString testoTrovato;
  // The text is read before closing, to see what the user would find on opening the dialog again.
  const maps::ValoreInserito annullato = chiedi([&testoTrovato](maps::FrmEnterValue* d) {
    testoTrovato = d->TxtValue()->Text();
    d->close();
  }, {true, true});
  EXPECT_EQ(dialogo(), primo);
  EXPECT_EQ(testoTrovato, "2,5");
  EXPECT_EQ(annullato.tipo, 0);
  EXPECT_EQ(annullato.valore, 0.0f);
  EXPECT_EQ(bip, 1);
  EXPECT_TRUE(mdi->isEnabled());
  EXPECT_FALSE(dialogo()->isVisible());
}

TEST_F(FrmEnterValueProtocollo, CaptionsFollowTheLanguageAtEachShowing) {
  dizionarioValore().current = 1;
  QString didascalia;
  chiedi([&didascalia](maps::FrmEnterValue* d) {
    didascalia = d->OptTipoOper(0)->text();
    d->Annulla();
  });
  // SetUp of this fixture does not reset the language, so the test restores it for those that
  // follow.
  dizionarioValore().current = 0;
  EXPECT_EQ(didascalia, "Somma");
}

// The dialog as the user sees it, with the product's own dictionary, in
// both languages.
TEST(FrmEnterValueSchermata, BothLanguages) {
  QTemporaryDir cartella;
  ASSERT_TRUE(cartella.isValid());
  ClsLingue dizionario;
  kvrtest::CaricaDizionarioProdotto(dizionario, kvrtest::CartellaStage(), cartella.path().toStdString());
  gui::DizionarioTexts testi(dizionario);
  const QString dove = kvrtest::CartellaFoto();
  for (int lingua : {0, 1}) {
    SCOPED_TRACE(lingua);
    // Set before the dialog is built, and a new dialog is built for each language.
    dizionario.SetIdLingua(static_cast<int16_t>(lingua));
    gui::FormsEnvironment env;
    env.dictionary = &testi;
    maps::FrmEnterValue d(nullptr, env);
    d.TxtValue()->setText("12");
    d.OptTipoOper(1)->setValue(true);
    d.show();
    for (int i = 0; i < 3; ++i) {
      gui::OptionButton* o = d.OptTipoOper(i);
      const QString t = o->text();
      // An empty, very short or "-" caption would mean that the dictionary has no real text for
      // the option.
      EXPECT_TRUE(t.size() > 3 && t != "-") << t.toStdString();
      // The caption fits beside the option's circle.
      EXPECT_LT(QFontMetrics(o->font()).horizontalAdvance(t) + 24, o->width()) << t.toStdString();
    }
    EXPECT_TRUE(d.grab().toImage().save(dove + (lingua == 0 ? "/value-entry.png" : "/value-entry-it.png")));
  }
}

}  // namespace
