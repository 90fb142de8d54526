// A gas map edit made while the ECU adapts by itself, from the user's click
// or key to what the simulated ECU then holds, through the real bridge: the
// question comes first, and once it is answered the edit the user started
// goes on and reaches the ECU, after the adaptation is switched off (Yes)
// or with it left on (No). Only a question closed unanswered drops the
// edit, and then nothing reaches the ECU. Enter on the question answers
// nothing: it has no default that would drop or change anything.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <QTimer>
#include <cstdio>
#include <functional>

#include "core/ModMain.h"
#include "ecu/GlobaliProcedure.h"
#include "ecu/ModBlck.h"
#include "gui/FlexGrid.h"
#include "gui/KqButton.h"
#include "gui/OptionButton.h"
#include "gui/TextBox.h"
#include "integration/BridgeRig.h"
#include "mainwindow/MDIFrm.h"
#include "maps/FrmEnterValue.h"
#include "maps/FrmMatrix.h"
#include "maps/UndoMappa.h"
#include "obd/FrmAbilAutoAdat.h"
#include "support/ControlloEcusim.h"
#include "support/FinestraPagine.h"
#include "support/FineBridge.h"

void RegistraPagine_maps(mainwindow::OpzioniMDIFrm& o);
void RegistraPagine_obd(mainwindow::OpzioniMDIFrm& o);

namespace {

enum class Modifica { Invio, Piu };                 // Enter and a value, or the plus button
enum class Risposta { Si, No, Chiusa };             // Yes, No, the question's close box

class DomandaAdattamentoEcuTest : public ::testing::Test,
                                  public kvrtest::FinestraPagine,
                                  public kvrtest::ControlloEcusim {
 protected:
  void SetUp() override {
    avviaEcuEBridge(cartella, ecu);
    if (HasFatalFailure()) return;
    crea = [](const mainwindow::OpzioniMDIFrm& o) -> std::unique_ptr<mainwindow::MDIFrm> {
      return std::make_unique<kvrtest::MDIFrmSenzaCollegamento>(o);
    };
    Prepara({RegistraPagine_maps, RegistraPagine_obd});
    mdi->show();
    ModMain::RichiestaConnessione = 0;
    ModMain::StatoConnessione = 2;
    ModBlck::DimenticaMappaConfermata();
    ModMain::UndoDisponibile = 0;
    ASSERT_EQ(ModBlck::FinestraDisabilitaAdattamento, -1) << "the product's lists ask before a map edit";
    adattamento = numero("get 2:2") | 0x04;
    chiedi("set 2:2=" + std::to_string(adattamento));
    leggiImmagine({1, 2, 3}, true);
    if (HasFatalFailure()) return;
    ASSERT_EQ(ModBlck::ValoreBlocco(3, 50) & 0x01, 0);
    p = kvrtest::MostraPagina<maps::FrmMatrix>(*mdi, 12, "FrmMatrix");
    ASSERT_NE(p, nullptr);
    QApplication::processEvents();
  }
  void TearDown() override {
    risposte.stop();
    Chiudi();
    kvrtest::ChiudiBridge();
    ModMain::RispostaAbilAutoAdat = 0;
    ModMain::DomandaAdattamentoSospesa = 0;
  }

  obd::FrmAbilAutoAdat* domanda() const {
    auto* d = dynamic_cast<obd::FrmAbilAutoAdat*>(mdi->FinestraCaricata("FrmAbilAutoAdat"));
    return d && d->isVisible() && d->get<gui::KqButton>("CmdSi")->isVisible() ? d : nullptr;
  }
  maps::FrmEnterValue* valore() const {
    auto* d = dynamic_cast<maps::FrmEnterValue*>(mdi->FinestraCaricata("FrmEnterValue"));
    return d && d->isVisible() ? d : nullptr;
  }
  static void clic(QWidget* w) { QTest::mouseClick(w, Qt::LeftButton, {}, w->rect().center()); }
  // The executor's ticks, and the page's refresh that sends an edit whose
  // write had to wait, until nothing is left to do.
  void eseguiTutto() {
    for (int i = 0; i < 6 && (ModMain::OperazioneRichiesta != 0 || p->ScritturaInAttesa()); ++i) {
      mdi->Timer2_Timer();
      ModMain::StatoConnessione = 2;
      mdi->Timer1_Timer();
    }
  }
  int cellaEcu(int r, int c) { return numero("map " + std::to_string(r) + "," + std::to_string(c)); }

  // The user's edit of map cell (riga, colonna), the question answered as
  // `r` while the map's guard waits, and the value typed when the value
  // dialog comes.
  void modifica(int riga, int colonna, Modifica m, Risposta r, const QString& digitato) {
    domandeViste = 0;
    valoreChiesto = false;
    invioIgnorato = false;
    risposte.disconnect();
    QObject::connect(&risposte, &QTimer::timeout, [this, r, digitato] {
      if (obd::FrmAbilAutoAdat* d = domanda(); d && domandeViste == 0) {
        domandeViste = 1;
        // Enter on the question: nothing answered, nothing queued.
        QTest::keyClick(d, Qt::Key_Return);
        QApplication::processEvents();
        invioIgnorato = domanda() == d && ModMain::RispostaAbilAutoAdat == 0 && ModMain::OperazioneRichiesta == 0;
        if (r == Risposta::Si) clic(d->get<gui::KqButton>("CmdSi"));
        else if (r == Risposta::No) clic(d->get<gui::KqButton>("CmdNo"));
        else d->close();
        return;
      }
      if (maps::FrmEnterValue* v = valore(); v && !valoreChiesto) {
        valoreChiesto = true;
        clic(v->OptTipoOper(2));  // the value itself
        QLineEdit* e = v->TxtValue()->findChild<QLineEdit*>();
        e->selectAll();
        QTest::keyClicks(e, digitato);
        QTest::keyClick(e, Qt::Key_Return);
      }
    });
    risposte.start(20);
    gui::FlexGrid* g = p->GrdInj();
    QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, g->cellRect(riga + 1, colonna + 1).center());
    ASSERT_EQ(g->Row(), riga + 1);
    ASSERT_EQ(g->Col(), colonna + 1);
    if (m == Modifica::Invio) QTest::keyClick(g, Qt::Key_Return);
    else clic(p->get<gui::KqButton>("CmdUp"));
    risposte.stop();
    eseguiTutto();
  }

  rig::Cartella cartella;
  rig::Ecusim ecu;
  maps::FrmMatrix* p = nullptr;
  int32_t adattamento = 0;
  QTimer risposte;
  int domandeViste = 0;
  bool valoreChiesto = false, invioIgnorato = false;
};

TEST_F(DomandaAdattamentoEcuTest, TheEditGoesOnOnceTheQuestionIsAnsweredAndReachesTheEcu) {
  struct Caso {
    const char* nome;
    Modifica modifica;
    Risposta risposta;
    int riga, colonna;
  };
  const Caso casi[] = {
      {"Enter, a value typed, Yes switch off", Modifica::Invio, Risposta::Si, 4, 6},
      {"Enter, a value typed, No", Modifica::Invio, Risposta::No, 5, 7},
      {"plus button, Yes switch off", Modifica::Piu, Risposta::Si, 6, 8},
      {"plus button, No", Modifica::Piu, Risposta::No, 7, 9},
      {"Enter, the question closed", Modifica::Invio, Risposta::Chiusa, 8, 10},
  };
  for (const Caso& c : casi) {
    SCOPED_TRACE(c.nome);
    scatole.clear();
    const std::string mappaPrima = dato("table map");
    const int prima = cellaEcu(c.riga, c.colonna);
    ASSERT_LT(prima, 250);
    const int digitato = prima < 140 ? 150 : 120;
    modifica(c.riga, c.colonna, c.modifica, c.risposta, QString::number(digitato));
    EXPECT_EQ(domandeViste, 1) << "the ECU adapts: the edit asks first";
    EXPECT_TRUE(invioIgnorato);
    EXPECT_EQ(ModMain::OperazioneRichiesta, 0);
    EXPECT_FALSE(p->ScritturaInAttesa());
    for (const msgbox::Request& s : scatole) ADD_FAILURE() << s.text;

    const bool tenuta = c.risposta != Risposta::Chiusa;
    const int atteso = !tenuta ? prima : c.modifica == Modifica::Invio ? digitato : prima + 1;
    EXPECT_EQ(valoreChiesto, tenuta && c.modifica == Modifica::Invio);
    EXPECT_EQ(cellaEcu(c.riga, c.colonna), atteso);
    // The cell the user chose, and no other: the question leaves the
    // selection where it was.
    std::string mappaAttesa = mappaPrima;
    const size_t byte = static_cast<size_t>(c.riga + 23 * c.colonna) * 2;
    char cifre[3];
    std::snprintf(cifre, sizeof cifre, "%02X", atteso);
    mappaAttesa.replace(byte, 2, cifre);
    EXPECT_EQ(dato("table map"), mappaAttesa);
    EXPECT_EQ(p->GrdInj()->Row(), c.riga + 1);
    EXPECT_EQ(p->GrdInj()->Col(), c.colonna + 1);
    EXPECT_EQ(ModBlck::MappaIniezione[c.riga][c.colonna], atteso);
    EXPECT_EQ(p->GrdInj()->TextMatrix(c.riga + 1, c.colonna + 1), QString::number(atteso));
    EXPECT_TRUE(p->get<gui::KqButton>("CmdUp")->isEnabled()) << "the page is given back";
    const bool spento = c.risposta == Risposta::Si;
    EXPECT_EQ(numero("get 2:2") & 0x24, spento ? 0 : 0x04);

    if (spento) {
      // The adaptation back on with the blinking Replace, as the user does.
      auto* d = dynamic_cast<obd::FrmAbilAutoAdat*>(mdi->FinestraCaricata("FrmAbilAutoAdat"));
      ASSERT_NE(d, nullptr);
      clic(d->get<gui::KqButton>("CmdReplace"));
      eseguiTutto();
      QApplication::processEvents();
      EXPECT_EQ(numero("get 2:2") & 0x24, 0x04);
    }
    // A page switch asks again at the next edit.
    mdi->SelezioneScheda(16);
    p = kvrtest::MostraPagina<maps::FrmMatrix>(*mdi, 12, "FrmMatrix");
    leggiBlocchi({2});
  }
}

}  // namespace
