#pragma once
// The real main window with the real shell forms and the firmware library's
// pages, the product's dictionary (English first), and the firmware page's
// and files page's folders in a temporary folder of the test.
#include <gtest/gtest.h>

#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QWidget>
#include <functional>
#include <map>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "core/ClsLingue.h"
#include "core/MessageBoxSink.h"
#include "firmware/ModFirmware.h"
#include "integration/BridgeRig.h"
#include "mainwindow/MDIFrm.h"
#include "support/ControlloEcusim.h"

// A page text in a failed expectation reads as text.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace firmware {
class FrmFirmware;
class FRM_KVRLoadSave;
}  // namespace firmware

namespace fwtest {

std::string CartellaStage();
std::string CartellaSorgenti();
// Entry `n` after `marcatore` in the dictionary's current language, as the
// program has it (8-bit); "" when there is no such marker.
std::string TestoDopo(const char* marcatore, int n);

class PagineTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  firmware::FrmFirmware* firmware() const;
  firmware::FRM_KVRLoadSave* file() const;
  std::string percorso(const std::string& nome) const;
  // The program's folder and port file in `programma` (the rig's bridge
  // folder), its firmware and default files from the staged tree, the
  // backup in this test's folder, and the port a USB one.
  void FileProgrammaSulRig(const std::string& programma) const;
  // The message boxes shown so far (their texts).
  std::vector<std::string> testi() const;
  // The names the files page lists.
  QStringList elencoFile() const;
  void lingua(int id);
  // Saves the page (and the window) into <build>/screenshots.
  void fotografa(QWidget* w, const std::string& nome);

  // Page libraries beyond the shell's and the firmware's, set before SetUp.
  std::vector<void (*)(mainwindow::OpzioniMDIFrm&)> altrePagine;
  std::unique_ptr<mainwindow::MDIFrm> mdi;
  std::vector<msgbox::Request> scatole;
  // The answer of the next message boxes (default: the box's own default).
  int risposta = -1;
  QTemporaryDir cartella;
  ClsLingue salvato;
};

}  // namespace fwtest

namespace fwtest {

// The main window above with ecusim on a pseudo-terminal and the real
// bridge on it, which the test starts in `cartella_`; the bridge is ended
// before the window.
class RigPagine : public PagineTest, public kvrtest::ControlloEcusim {
 protected:
  void TearDown() override;
  // Once the link is back: the window's ticks, a connection asked for
  // again whenever one has given up, until connected (20 ticks at most).
  void riconnetti();
  // The sections of what ecusim holds in its working memory, dumped into
  // `nome` in the rig's folder.
  std::map<std::string, std::string> sezioniEcu(const std::string& nome);
  // ecusim on the older firmware with the LPG template as its configuration
  // and the key off, and the bridge on it; `altri`: further ecusim
  // arguments, `impostazioni`: the bridge's settings.
  void avviaEcuVecchia(const std::vector<std::string>& altri = {}, const std::vector<std::string>& impostazioni = {});
  // The program's files beside the rig, the window's tick connected, the
  // files page open.
  void collegaSullaPaginaFile();
  static void clic(QWidget* w);
  // A click in the files page's field `campo`, then the keys, where the
  // click put the cursor.
  void digita(const char* campo, const char* testo);
  // The files page's open panel with the listed file `nome` clicked.
  void scegliNelPannello(const std::string& nome);
  // The window's ticks until the link is idle: connected, with nothing
  // asked for or pending (20 ticks at most).
  void finoAlCollegamento();

  rig::Cartella cartella_;
  rig::Ecusim ecu;
};

// The rig with ecusim on an older firmware, the LPG template as its
// configuration and the key off, and the bridge with fewer resends and a
// shorter long wait: each cut of an update costs the bridge's tries at that
// wait. The firmware page's buttons clicked as the user clicks them.
class RigAggiornamento : public RigPagine {
 protected:
  // After PagineTest::SetUp; `altri`: further ecusim arguments. ecusim logs
  // every request it gets into `registro`.
  void avviaRig(const std::vector<std::string>& altri = {});
  void TearDown() override;

  // Text `n` of the firmware page, and the same as the program's 8-bit text.
  QString t(int n) const;
  std::string t8(int n) const;
  using RigPagine::clic;
  // The firmware page's button `pulsante`.
  void clic(const char* pulsante);
  // A button of the main-sections strip (4 the files page, 5 the firmware page).
  void sezione(int pulsante);
  // Update, the tick that enters the update state, then OK.
  firmware::Esito aggiorna();
  // On the files page: all files listed, the file `nome` clicked in the
  // list, then OK, which queues its load.
  void apriDallaPaginaFile(const std::string& nome);
  // The ECU answers as its boot loader (whose image is not read).
  static bool boot();
  // Ticks of the main window until `fatto`, within a deadline.
  bool finche(const std::function<bool()>& fatto, int secondi = 60);
  // Connected, or in touch with a boot loader (which is not read), and on
  // the firmware page.
  void connetti();
  // The connection that follows an update: connected, or in touch with a
  // boot loader.
  void ricollega();
  // Cancel, and that connection.
  void annullaERicollega();
  // Requests of ECU command `c` that ecusim got so far.
  int richieste(uint8_t c) const;
  // The vehicle's own settings, unlike the template ecusim starts from: two
  // map cells, a configuration byte, the OBD adaptation on (2:2 = 5).
  void veicolo();
  // The ECU's whole configuration in its working memory: every section of
  // its dump but the identification and what the ECU rewrites itself.
  std::map<std::string, std::string> configurazione();
  // The sections that differ between two configurations.
  static std::vector<std::string> differenze(const std::map<std::string, std::string>& a,
                                             const std::map<std::string, std::string>& b);
  // The connected ECU's pending backup.
  std::string sospeso() const;
  // The file the page's message names on the line after +20 (a copy of the
  // vehicle's configuration to open), "" when it names none.
  std::string copiaNominata() const;

  std::string registro;
};

// The update rig on an ECU of serial number 1111 that checks the image it is
// flashed with against the shipped one.
class RigAggiornamentoSeriale : public RigAggiornamento {
 protected:
  void SetUp() override;
  // The page's progress text.
  QString avanzamento() const;

  std::string stage;
};

// The hex of the older firmware the simulated ECU starts with in the
// end-to-end tests: 05.70 of 03/03/2015, the shipped image's product words.
std::string IdentificazioneVecchia();

// A small, whole MKC firmware file at `fileFirmware` with its zone file
// beside it (zone 0 from 0x10000, 1 KiB), read as the update reads it: chunk
// 0x10000 holds the identification this product accepts, the other chunks
// at the given addresses a marked byte, the rest is 0xFF.
void PreparaImmagineFlash(const std::string& fileFirmware, const std::vector<int32_t>& chunkPieni);
// A well-formed S2 record.
std::string RecordS2(int32_t indirizzo, const std::string& dati);

}  // namespace fwtest
