#pragma once
// The scan-tool window's tests: the real main window with the diagnosis
// library registered, the product's dictionary with a language the test
// chooses, and a base folder of its own holding copies of the scan tool's
// definition files (the window writes bin/SelPar.ini there).
#include <gtest/gtest.h>

#include <QApplication>
#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "core/ClsLingue.h"
#include "core/MessageBoxSink.h"
#include "core/ModMain.h"
#include "core/ModPipe.h"
#include "diagnosis/FrmTester.h"
#include "diagnosis/ModTester.h"
#include "diagnosis/ModTesterReport.h"
#include "ecu/ModBlck.h"
#include "gui/AnsiText.h"
#include "gui/Dictionary.h"
#include "gui/FlexGrid.h"
#include "gui/KqButton.h"
#include "gui/TextBox.h"
#include "mainwindow/MDIFrm.h"
#include "platform/TextFile.h"
#include "support/TestStage.h"
#include "support/ValoreImmagine.h"

void RegistraPagine_diagnosis(mainwindow::OpzioniMDIFrm& o);
void RegistraPagine_obd(mainwindow::OpzioniMDIFrm& o);

namespace scantest {

namespace fs = std::filesystem;

// The product's dictionary with the language chosen by the test.
class DizionarioProdotto : public gui::TextSource {
 public:
  int lingua = 0;
  int IdLingua() const override { return lingua; }
  std::string VoceDizionario(int lang, int entry) const override { return ModMain::Dizionario.VoceDizionario(lang, entry); }
  int UboundVoci() const override { return ModMain::Dizionario.UboundVoci(); }
};

inline void valore(int blocco, int indice, int32_t v) { kvrtest::ValoreImmagine(blocco, indice, v); }

// Supported-PID bits of block 19.
inline void supporta(std::initializer_list<int> pids) {
  for (int p : pids) {
    const int v = 20 + (p - 1) / 8;
    valore(19, v, ModBlck::ValoreBlocco(19, v) | (1 << (7 - (p - 1) % 8)));
  }
}

// The conditions under which the scan is possible: OBD on, a protocol, an
// engine ECU found, the key on.
inline void obdPronto() {
  valore(2, 2, 0x04);
  valore(12, 1, 6);
  valore(12, 0, 2);
  valore(1, 37, 1);
  valore(2, 0, 0);
}

class ScanToolTest : public ::testing::Test {
 protected:
  void SetUp() override {
    base_ = fs::temp_directory_path() / ("kvr_scantool_" + std::to_string(::getpid()) + "_" +
                                          ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(base_);
    fs::create_directories(base_ / "lng");
    fs::create_directories(base_ / "bin");
    const fs::path stage = kvrtest::CartellaStage();
    for (const char* f : {"PIDs$01$02.ini", "DTC_DESC.ini", "INFO_DESC.OBD", "scan.html"})
      fs::copy_file(stage / "lng" / f, base_ / "lng" / f);
    fs::copy_file(stage / "bin" / "SelPar.ini", base_ / "bin" / "SelPar.ini");
    percorsoBase_ = ModMain::PercorsoBase;
    ModMain::PercorsoBase = base_.string();
    ModMain::TitoloProgramma = "KVR";
    ModMain::Dizionario.CaricaDaByte(platform::readFileBytes((stage / "lng" / "dqn.diz").string()).value_or(""));
    ModBlck::CaricaDefinizioniBlocchi((stage / "bin" / "SetObd.ini").string());
    ModBlck::ModificheBlocco19 = ModBlck::ListaVuota();
    ModBlck::ModificheBlocco2 = ModBlck::ListaVuota();
    ModMain::OperazioneRichiesta = 0;
    msgbox::setSink([this](const msgbox::Request& r) {
      scatole.push_back(r.text);
      return msgbox::defaultAnswer(r.buttons);
    });
    diagnosis::ModTester::ApriReport = [this](const std::string& p) {
      aperti.push_back(p);
      return true;
    };
    obdPronto();
    // A car supporting the fixed PIDs, MIL (PID 1), coolant, rpm and speed.
    supporta({0x01, 0x03, 0x04, 0x05, 0x06, 0x07, 0x0B, 0x0C, 0x0D, 0x0E, 0x0F, 0x11, 0x13, 0x14, 0x1C, 0x1F, 0x20, 0x21});
    valore(19, 0, 0x03);
    valore(19, 7, 0x01);
    valore(19, 8, 0x05);
    valore(19, 9, 0x0C);
    for (int v = 52; v <= 59; ++v) valore(19, v, v - 50);
    for (int v : {16, 17, 18, 19, 60, 61}) valore(19, v, v);
  }
  void TearDown() override {
    mdi.reset();
    msgbox::setSink({});
    diagnosis::ModTester::ApriReport = nullptr;
    ModMain::OperazioneRichiesta = 0;
    ModMain::StatoConnessione = 0;
    ModMain::PercorsoBase = percorsoBase_;
    std::error_code ec;
    fs::remove_all(base_, ec);
  }

  // The main window, loaded, with the scan tool in its registry.
  virtual std::unique_ptr<mainwindow::MDIFrm> NuovaFinestra(const mainwindow::OpzioniMDIFrm& o) {
    return std::make_unique<mainwindow::MDIFrm>(o);
  }
  void CreaFinestraPrincipale() {
    mainwindow::OpzioniMDIFrm o;
    o.timerReali = timerReali;
    o.dizionario = &dizionario;
    RegistraPagine_diagnosis(o);
    mdi = NuovaFinestra(o);
    mdi->resize(1200, 800);
    mdi->MDIForm_Load();
    mdi->show();
    ModMain::OperazioneRichiesta = 0;
    if (timerReali) return;  // the window connects on its own first tick
    // Connected, as the scan tool is used: without the link its requests
    // are not sent.
    ModMain::RichiestaConnessione = 0;
    ModMain::StatoConnessione = 2;
  }
  // Opens the scan tool as the OBD page's button does.
  diagnosis::FrmTester* Apri() {
    if (!mdi) CreaFinestraPrincipale();
    auto* t = qobject_cast<diagnosis::FrmTester*>(mdi->Finestra("FrmTester"));
    if (t) t->show();
    QApplication::processEvents();
    return t;
  }
  // Closes the scan tool as its close box does, and lets it go.
  static void ChiudiTester(diagnosis::FrmTester* t) {
    t->close();
    QApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
  // The scan tool opened afresh in `lingua`, as after a language change:
  // its names and captions are loaded with it.
  diagnosis::FrmTester* ApriIn(int lingua) {
    if (mdi)
      if (auto* t = qobject_cast<diagnosis::FrmTester*>(mdi->FinestraCaricata("FrmTester"))) ChiudiTester(t);
    dizionario.lingua = lingua;
    return Apri();
  }
  void Fotografa(diagnosis::FrmTester* t, const std::string& nome) {
    QApplication::processEvents();
    EXPECT_TRUE(t->grab().toImage().save(kvrtest::CartellaFoto() + "/" + QString::fromStdString(nome)));
  }

  std::string cella(diagnosis::FrmTester* t, int r, int c) const { return gui::toAnsi(t->GrdPid()->TextMatrix(r, c)); }
  // Where the outcome of the request of a button shows: the row of the
  // code that stored the freeze frame, the first row of a code list, the
  // title row of the vehicle information (which lists nothing after a
  // failed first request); -1, -1 when the grid shows none of them.
  std::pair<int, int> cellaEsito(diagnosis::FrmTester* t, const std::string& pulsante) const {
    gui::FlexGrid* g = t->GrdPid();
    if (pulsante == "CmdVin") return {0, 0};
    if (pulsante != "CmdFreeze") return {g->Rows() > 1 ? 1 : -1, 0};
    for (int r = 1; r < g->Rows(); ++r)
      if (cella(t, r, 0) == "2 " && g->RowHeight(r) > 0) return {r, 2};
    return {-1, -1};
  }
  // The text there.
  std::string esito(diagnosis::FrmTester* t, const std::string& pulsante) const {
    const auto [r, c] = cellaEsito(t, pulsante);
    return r < 0 ? "(no row)" : cella(t, r, c);
  }
  // The grid row of a definition index (column 3), -1 when none.
  int rigaDefinizione(diagnosis::FrmTester* t, size_t k) const {
    for (int r = 1; r < t->GrdPid()->Rows(); ++r)
      if (cella(t, r, 3) == std::to_string(k)) return r;
    return -1;
  }
  // The index of the first definition of a PID.
  static size_t definizioneDi(int pid) {
    for (size_t i = 0; i < diagnosis::DefinizioniPid.size(); ++i)
      if (diagnosis::DefinizioniPid[i].Pid == pid) return i;
    return SIZE_MAX;
  }
  std::string selPar() const { return platform::readFileBytes((base_ / "bin" / "SelPar.ini").string()).value_or("?"); }

  // The main window's own timers run it, as in the program.
  bool timerReali = false;
  fs::path base_;
  std::string percorsoBase_;
  DizionarioProdotto dizionario;
  std::unique_ptr<mainwindow::MDIFrm> mdi;
  std::vector<std::string> scatole, aperti;
};

}  // namespace scantest
