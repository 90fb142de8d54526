#pragma once
// What the page tests share: the product's data from the staged tree as the
// program loads it at start-up (dictionary, configuration INI, block
// definitions), and the real main window with the page libraries a test
// names and no timers of its own, with its message boxes recorded. A test program that includes this links the main window.
#include <gtest/gtest.h>
#include <QApplication>
#include <QMessageBox>

#include <QTemporaryDir>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "core/ClsLingue.h"
#include "core/ConfigIni.h"
#include "core/MessageBoxSink.h"
#include "core/ModLingue.h"
#include "core/ModMain.h"
#include "core/ModPipe.h"
#include "ecu/ModBlck.h"
#include "ecu/ModBlckTipi.h"
#include "mainwindow/MDIFrm.h"
#include "shell/RegistroLingua.h"
#include "support/DefinizioniStage.h"
#include "support/DizionarioProdotto.h"
#include "support/FineBridge.h"
#include "support/FotoScatola.h"
#include "support/FinestraSenzaCollegamento.h"
#include "support/TestStage.h"
#include "support/ValoreImmagine.h"

namespace kvrtest {

// A page library's entry, as RegistraPagine_<folder> of each page folder.
using RegistraPagine = void (*)(mainwindow::OpzioniMDIFrm&);
// Builds the main window (a test may take one without its own link).
using CreaFinestra = std::function<std::unique_ptr<mainwindow::MDIFrm>(const mainwindow::OpzioniMDIFrm&)>;

// The product's dictionary in ModMain::Dizionario, in English, its language
// file in `cartella`.
inline void CaricaTestiProdotto(const std::filesystem::path& cartella) {
  ModMain::Dizionario = ClsLingue();
  CaricaDizionarioProdotto(ModMain::Dizionario, CartellaStage(), cartella);
  ModMain::Dizionario.SetIdLingua(0);
}

// The staged configuration lines and block definitions, and the types the
// configuration lines give.
inline void CaricaIniProdotto() {
  CaricaDefinizioniEConfigurazione(CartellaStage());
  ModBlck::LeggiTipo_Inj_SensLevel_Lambda(ModMain::RigheConfigSc);
}

// The main window's options with the pages of `pagine` (the others bare)
// and no timers.
inline mainwindow::OpzioniMDIFrm OpzioniPagine(const std::vector<RegistraPagine>& pagine,
                                               mainwindow::OpzioniMDIFrm o = {}) {
  o.timerReali = false;
  for (RegistraPagine r : pagine) r(o);
  return o;
}

// The main window loaded and shown at the tests' size (or `altezza`), no
// operation asked. The load asks for a connection (RichiestaConnessione 1),
// as the program's own does.
inline void CaricaFinestra(mainwindow::MDIFrm& mdi, int altezza = 800) {
  mdi.resize(1200, altezza);
  mdi.MDIForm_Load();
  mdi.show();
  ModMain::OperazioneRichiesta = 0;
}

// Both: the main window with the pages of `pagine`, loaded and shown.
inline std::unique_ptr<mainwindow::MDIFrm> ApriFinestra(const std::vector<RegistraPagine>& pagine,
                                                        const CreaFinestra& crea = {}) {
  const mainwindow::OpzioniMDIFrm o = OpzioniPagine(pagine);
  auto mdi = crea ? crea(o) : std::make_unique<mainwindow::MDIFrm>(o);
  CaricaFinestra(*mdi);
  return mdi;
}

// Shows tab `scheda` as the user's click on it does, leaves no operation
// asked, and finds the page `nome` on it; null when the window has none.
template <class Pagina>
Pagina* MostraPagina(mainwindow::MDIFrm& mdi, int scheda, const std::string& nome) {
  mdi.SelezioneScheda(scheda);
  ModMain::OperazioneRichiesta = 0;
  return dynamic_cast<Pagina*>(mdi.Form(nome));
}

// The main window as a connection leaves it, for the tests on the bridge
// and ecusim rig (the test connects it itself) and those that play a
// connected ECU: `Finestra` (by default one without a link of its own) with
// the pages of `pagine` on the options `o`, loaded at `larghezza` x
// `altezza` and shown when asked, the load's connection request dropped and
// the link up.
template <class Finestra = MDIFrmSenzaCollegamento>
std::unique_ptr<Finestra> ApriFinestraCollegata(const std::vector<RegistraPagine>& pagine,
                                             mainwindow::OpzioniMDIFrm o = {}, int larghezza = 1200,
                                             int altezza = 800, bool mostra = false) {
  auto mdi = std::make_unique<Finestra>(OpzioniPagine(pagine, std::move(o)));
  mdi->resize(larghezza, altezza);
  mdi->MDIForm_Load();
  if (mostra) mdi->show();
  ModMain::RichiestaConnessione = 0;
  ModMain::StatoConnessione = 2;
  return mdi;
}

// The end of a test on the rig: the window closed while the bridge still
// runs, then the bridge ended, the boxes no longer recorded, no operation
// and no link left for the next test.
template <class Finestra>
void ChiudiFinestraCollegata(std::unique_ptr<Finestra>& mdi) {
  mdi.reset();
  ChiudiBridge();
  msgbox::setSink({});
  ModMain::OperazioneRichiesta = 0;
  ModMain::StatoConnessione = 0;
}

// The fixture of the page tests: Prepara loads the product's data and
// opens the main window, Chiudi closes it and puts back what it changed.
class FinestraPagine {
 public:
  void Prepara(const std::vector<RegistraPagine>& pagine) {
    Inizia();
    ASSERT_TRUE(cartella_.isValid());
    CaricaTestiProdotto(cartella_.path().toStdString());
    CaricaIniProdotto();
    ModMain::OperazioneRichiesta = 0;
    Apri(pagine);
  }
  // Prepara in two steps, for a test that loads data of its own (an
  // in-memory dictionary, made-up block values) before the window opens:
  // the decimal comma (or `separatore`), the boxes recorded, no operation
  // and no link.
  void Inizia(const std::string& separatore = ",") {
    separatore_ = ModMain::SeparatoreDecimale;
    ModMain::SeparatoreDecimale = separatore;
    msgbox::setSink([this](const msgbox::Request& r) {
      scatole.push_back(r);
      return rispondi ? rispondi(r) : msgbox::defaultAnswer(r);
    });
    ModMain::OperazioneRichiesta = 0;
    ModMain::StatoConnessione = 0;
  }
  // Then the main window with the pages of `pagine` on the options `o`
  // (a dictionary of the test's own, side windows), loaded and shown.
  void Apri(const std::vector<RegistraPagine>& pagine, mainwindow::OpzioniMDIFrm o = {}, int altezza = 800) {
    o = OpzioniPagine(pagine, std::move(o));
    mdi = crea ? crea(o) : std::make_unique<mainwindow::MDIFrm>(o);
    CaricaFinestra(*mdi, altezza);
  }
  void Chiudi() {
    mdi.reset();
    msgbox::setSink({});
    ModMain::SeparatoreDecimale = separatore_;
    ModMain::OperazioneRichiesta = 0;
    ModMain::StatoConnessione = 0;
    ModMain::Dizionario = ClsLingue();
  }
  // The boxes that ask yes or no answered with what `siNo` holds when they
  // come, the others with OK.
  void RispondiSiNo(const msgbox::Answer& siNo) {
    rispondi = [&siNo](const msgbox::Request& r) { return r.buttons == msgbox::Buttons::YesNo ? siNo : msgbox::Ok; };
  }
  // Sets a value of the image, growing the block when needed.
  static void Valore(int blocco, int indice, int32_t v) { ValoreImmagine(blocco, indice, v); }
  // The dictionary in language `lingua` and every text reloaded.
  void Lingua(int lingua) {
    ModMain::Dizionario.SetIdLingua(static_cast<int16_t>(lingua));
    shell::RegistroLingua::Esegui(shell::RegistroLingua::OrdineImpostazioni(), mdi.get());
  }
  // Saves the page (or window) into <build>/screenshots/<nome>.png.
  static bool Fotografa(QWidget* w, const std::string& nome) { return kvrtest::Fotografa(w, QString::fromStdString(nome)); }
  // A recorded box as the program shows it, over the window.
  bool FotografaScatola(const msgbox::Request& r, const std::string& nome) const {
    return kvrtest::FotografaScatola(mdi.get(), r, nome);
  }

  // The main window to build (the end-to-end tests take one without its
  // own connection and poll).
  CreaFinestra crea;
  std::unique_ptr<mainwindow::MDIFrm> mdi;
  std::vector<msgbox::Request> scatole;
  // The texts of the boxes shown so far.
  std::vector<std::string> testi() const {
    std::vector<std::string> t;
    for (const auto& r : scatole) t.push_back(r.text);
    return t;
  }
  // The answer to each box; empty, the box's own default.
  std::function<msgbox::Answer(const msgbox::Request&)> rispondi;

  const QTemporaryDir& cartella() const { return cartella_; }

 private:
  QTemporaryDir cartella_;
  std::string separatore_;
};

}  // namespace kvrtest
