#pragma once
// The changeover tests' fixture: the real main window with the changeover
// forms registered, the shipped dictionary and configuration INI, the block
// table of the product, and message boxes recorded (answers chosen by the
// test). The executor is not run: a handler's queued code and lists are
// what the tests read ("recording executor").
#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "core/ClsLingue.h"
#include "core/MessageBoxSink.h"
#include "ecu/ModBlck.h"
#include "mainwindow/MDIFrm.h"
#include "support/FinestraPagine.h"

namespace changeover {
class FRM_KVRCommutazione;
class FrmInjSetPopUp;
class FrmSeqInj;
class FrmCommutatore;
}  // namespace changeover

namespace cotest {

// The lines of a file, without their carriage returns.
std::vector<std::string> RigheFile(const std::string& percorso);
void Valore(int blocco, int indice, int32_t v);
// A plain image: 4 cylinders and coils, changeover rpm 2000, temperature
// condition on at 35, all delays 5 s, key off.
void ImmagineBase();
// The lists reset to a marker entry no handler writes.
void ListeMarcate();
bool ListeIntatte();
std::string Descrivi(const std::vector<ParametroScrittura>& l);

class CommutazioneTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
  void Crea();
  // True: every form of the program joins the main window (the shell's and
  // every page library's), not only the changeover forms.
  bool tuttoIlProgramma = false;
  // The main window the fixture creates (the end-to-end tests' own).
  virtual std::unique_ptr<mainwindow::MDIFrm> nuovaFinestra(const mainwindow::OpzioniMDIFrm& o) {
    return std::make_unique<mainwindow::MDIFrm>(o);
  }
  // The dictionary's language: 0 English, 1 Italian.
  void Lingua(int id);

  changeover::FRM_KVRCommutazione* pagina() const;
  changeover::FrmInjSetPopUp* injSet() const;
  changeover::FrmSeqInj* seqInj() const;
  changeover::FrmCommutatore* commutatore() const;

  // The libraries whose pages stand beside the changeover forms (none
  // unless a test names them before Crea).
  std::vector<kvrtest::RegistraPagine> altrePagine;
  std::vector<msgbox::Request> scatole;
  std::deque<msgbox::Answer> risposte;  // next answers; empty: the default
  std::unique_ptr<mainwindow::MDIFrm> mdi;
  QTemporaryDir cartella;
  ClsLingue salvato;
};

}  // namespace cotest
