#pragma once
// The fixture of the navigation tests: the real main window (its link
// procedures scripted, its timers ticked by the test) with the real home
// menu, corner panel, strips and port-search strip, every other page its
// stand-in, and the product's generated dictionary in both languages.
#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <memory>
#include <string>
#include <vector>

#include "core/ClsLingue.h"
#include "core/MessageBoxSink.h"
#include "core/ModMain.h"
#include "mainwindow/MainWindowTestSupport.h"
#include "support/FinestraPagine.h"

namespace shell {
class BarraPulsanti;
class FRM_KVRConnected;
class FRM_KVRMenu;
class FRM_KVRMenuTop2;
class FRM_KVRPortSearch;
}  // namespace shell

namespace navtest {

class NavTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
  // Loads the main window; tests that change the product variant call it
  // again after the change.
  void Crea();
  // True: every form of the shell that has joined the main window, not only
  // the navigation forms (the other pages stay stand-ins otherwise).
  bool tutteLeForm = false;
  // The libraries whose pages join the main window beside the shell's
  // (none unless a test names them before Crea).
  std::vector<kvrtest::RegistraPagine> altrePagine;

  template <class T>
  T* form(const std::string& nome) const {
    return dynamic_cast<T*>(mdi->Form(nome));
  }
  shell::FRM_KVRMenu* menu() const;
  shell::FRM_KVRMenuTop2* top2() const;
  shell::BarraPulsanti* topEx() const;
  shell::FRM_KVRConnected* angolo() const;
  shell::FRM_KVRPortSearch* ricerca() const;
  bool visibile(const std::string& nome) const;
  // The forms of the page area that are shown, by name.
  std::vector<std::string> formVisibili() const;
  void lingua(int id);

  std::unique_ptr<mwtest::MDIFrmProva> mdi;
  std::vector<msgbox::Request> scatole;
  QTemporaryDir cartella;
  ClsLingue salvato;
  ModMain::Variante varianteSalvata = ModMain::Variante::Principale;
};

}  // namespace navtest
