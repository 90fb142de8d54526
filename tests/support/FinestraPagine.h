#pragma once
// What the page tests share: the product's data from the staged tree as the
// program loads it at start-up (dictionary, configuration INI, block
// definitions), and the real main window with the page libraries a test
// names and no timers of its own, with its message boxes recorded. A test program that includes this links the main window.
#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/ClsLingue.h"
#include "core/ConfigIni.h"
#include "core/MessageBoxSink.h"
#include "core/ModMain.h"
#include "core/ModPipe.h"
#include "ecu/ModBlck.h"
#include "ecu/ModBlckTipi.h"
#include "mainwindow/MDIFrm.h"
#include "shell/RegistroLingua.h"
#include "support/DefinizioniStage.h"
#include "support/DizionarioProdotto.h"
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

// The main window loaded and shown at the tests' size, no operation asked.
// The load asks for a connection (RichiestaConnessione 1), as the program's
// own does.
inline void CaricaFinestra(mainwindow::MDIFrm& mdi) {
  mdi.resize(1200, 800);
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

// The fixture of the page tests: Prepara loads the product's data and
// opens the main window, Chiudi closes it and puts back what it changed.
class FinestraPagine {
 public:
  void Prepara(const std::vector<RegistraPagine>& pagine) {
    separatore_ = ModMain::SeparatoreDecimale;
    ModMain::SeparatoreDecimale = ",";
    msgbox::setSink([this](const msgbox::Request& r) {
      scatole.push_back(r);
      return rispondi ? rispondi(r) : msgbox::defaultAnswer(r.buttons);
    });
    ASSERT_TRUE(cartella_.isValid());
    CaricaTestiProdotto(cartella_.path().toStdString());
    CaricaIniProdotto();
    ModMain::OperazioneRichiesta = 0;
    ModMain::StatoConnessione = 0;
    mdi = ApriFinestra(pagine, crea);
  }
  void Chiudi() {
    mdi.reset();
    msgbox::setSink({});
    ModMain::SeparatoreDecimale = separatore_;
    ModMain::OperazioneRichiesta = 0;
    ModMain::StatoConnessione = 0;
    ModMain::Dizionario = ClsLingue();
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

  // The main window to build (the end-to-end tests take one without its
  // own connection and poll).
  CreaFinestra crea;
  std::unique_ptr<mainwindow::MDIFrm> mdi;
  std::vector<msgbox::Request> scatole;
  // The answer to each box; empty, the box's own default.
  std::function<msgbox::Answer(const msgbox::Request&)> rispondi;

  const QTemporaryDir& cartella() const { return cartella_; }

 private:
  QTemporaryDir cartella_;
  std::string separatore_;
};

}  // namespace kvrtest
