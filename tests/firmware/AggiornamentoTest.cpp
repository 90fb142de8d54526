// The firmware update against a recording stand-in of the bridge: the order
// of the bridge's instructions and ECU frames on the carry-over and the
// boot-loader paths, and where each kind of failure stops.
#include <algorithm>
#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "core/ModMain.h"
#include "ecu/FintoBridge.h"
#include "ecu/GlobaliProcedure.h"
#include "firmware/ModFirmware.h"
#include "mainwindow/GlobaliFinestra.h"
#include "platform/TextFile.h"
#include "PagineSupporto.h"

namespace {

using firmware::Esito;

struct VistaRegistrata : firmware::VistaAggiornamento {
  std::vector<int> testi;
  double barra = 0;
  bool visibile = false;
  int avvisi = 0, disabilitata = 0;
  void TestoAvanzamento(int o) override { testi.push_back(o); }
  void LarghezzaBarra(double t) override { barra = t; }
  double Barra() const override { return barra; }
  void MostraBarra(bool v) override { visibile = v; }
  bool BarraVisibile() const override { return visibile; }
  void Disabilita() override { ++disabilitata; }
  void AvvisoNessunIndirizzo() override { ++avvisi; }
};

// Chunks 0, 2 and 7 of the image hold data; the others are all 0xFF.
constexpr int32_t kInizio = 0x10000;
const std::vector<int32_t> kChunkPieni = {0x10000, 0x10100, 0x10380};

class AggiornamentoTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fintobridge::caricaDefinizioni();
    bridge = std::make_unique<fintobridge::Bridge>();
    ModPipe::SostitutoBridge = [this](int32_t istr, const std::string& dati) {
      // The rules apply to the programming and after it, never to the
      // backup's own reads before it.
      if (istr == 8) programmazione = true;
      if (istr == 6 && rifiuta && (programmazione || !soloProgrammazione) && rifiuta(dati)) {
        bridge->registro.push_back({istr, dati});
        std::string r = fintobridge::pacchetto(6, 0, bridge->modo, {});
        r[6] = 3;
        return r;
      }
      if (istr == 6 && dati.size() > 3 && static_cast<uint8_t>(dati[3]) == 0x0A) identificaComeBoot = false;
      if (istr == 6 && dati.size() > 3 && static_cast<uint8_t>(dati[3]) == 0x21 && identificaComeBoot) {
        bridge->registro.push_back({istr, dati});
        return fintobridge::pacchetto(6, 1, bridge->modo, ModMain::IdentitaBoot);
      }
      if (istr == 17) {
        bridge->registro.push_back({istr, dati});
        return fintobridge::pacchetto(17, 1, bridge->modo, linea);
      }
      // The bridge names the port it uses in every answer.
      std::string r = bridge->servi(istr, dati);
      if (r.size() >= 8) r[6] = 3;
      return r;
    };
    ASSERT_TRUE(d.isValid());
    vista = VistaRegistrata{};
    programmazione = false;
    soloProgrammazione = true;
    identificaComeBoot = false;
    salvati = {ModMain::FileBackupConfigurazione, ModMain::FileFirmwareMkc, ModMain::FileDefaultGpl,
               ModMain::FileZoneFlashMkb, ModMain::IndirizzoIdFirmware};
    ModMain::FileBackupConfigurazione = d.path().toStdString() + "/qn.tmp";
    // A case starts without the backup an earlier one left pending.
    for (const auto& f : std::filesystem::directory_iterator(d.path().toStdString()))
      if (f.path().extension() == ".pen") std::filesystem::remove(f.path());
    ModMain::FileDefaultGpl = d.path().toStdString() + "/none.xqn";
    fwtest::PreparaImmagineFlash(d.path().toStdString() + "/fw.frh", kChunkPieni);
    ModMain::IdentitaBoot = std::string("\x42\x01\x04\x21\x00\x66", 6);
    ModMain::EcuVer2ndGen = -1;
    ModMain::EcuVerDatiIn = -1;
    ModMain::OperazioneRichiesta = 0;
    ModMain::StatoConnessione = 6;
    ModBlck::BlocchiEcu[0].RispostaGrezza = bridge->ecu.identificazione;
    ModBlck::BlocchiEcu[2].Valori[2] = 0x05;
    ModBlck::AttesaPipeUsec = 1000000;
    ModBlck::AttesaGlobaleUsec = 250000;
    ModBlck::MolAttesaGlobale = 20;
    ModPipe::PortaCorrente = 3;
  }
  void TearDown() override {
    bridge.reset();
    ModMain::FileBackupConfigurazione = salvati[0];
    ModMain::FileFirmwareMkc = salvati[1];
    ModMain::FileDefaultGpl = salvati[2];
    ModMain::FileZoneFlashMkb = salvati[3];
    ModMain::IndirizzoIdFirmware = salvati[4];
    ModMain::StatoConnessione = 0;
    ModMain::OperazioneRichiesta = 0;
  }

  // "i17", "i8:5000", "6:21", ... in order, without the direct-mode
  // switches and the pauses.
  std::vector<std::string> passi() const {
    std::vector<std::string> p;
    for (const auto& v : bridge->registro) {
      if (v.istruzione == -1 || v.istruzione == 4) continue;
      char buf[16];
      if (v.istruzione == 6) {
        std::snprintf(buf, sizeof buf, "6:%02X", v.comando());
      } else if (v.istruzione == 8) {
        const int ms = static_cast<uint8_t>(v.dati[0]) | static_cast<uint8_t>(v.dati[1]) << 8;
        std::snprintf(buf, sizeof buf, "i8:%d", ms);
      } else {
        std::snprintf(buf, sizeof buf, "i%d", v.istruzione);
      }
      p.push_back(buf);
    }
    return p;
  }
  static long posizione(const std::vector<std::string>& p, const std::string& s, long da = 0) {
    for (size_t i = static_cast<size_t>(da); i < p.size(); ++i)
      if (p[i] == s) return static_cast<long>(i);
    return -1;
  }
  static int conta(const std::vector<std::string>& p, const std::string& s) {
    return static_cast<int>(std::count(p.begin(), p.end(), s));
  }
  Esito esegui() { return firmware::EseguiAggiornamento(vista); }

  std::unique_ptr<fintobridge::Bridge> bridge;
  std::function<bool(const std::string&)> rifiuta;
  bool programmazione = false;
  bool soloProgrammazione = true;
  bool identificaComeBoot = false;
  std::string linea = std::string(1, '\0');
  VistaRegistrata vista;
  QTemporaryDir d;
  std::array<std::string, 5> salvati;
};

TEST_F(AggiornamentoTest, CarryOverPathInOrder) {
  const std::string b5 = fintobridge::frameRisposta(0x2B, bridge->ecu.blocchi[0x2B]);
  ASSERT_EQ(esegui(), Esito::Riuscito);
  const auto p = passi();
  ASSERT_GE(p.size(), 5u);
  // Link setting kept, the ECU on the cable identified, production data
  // read, OBD flag cleared before the backup.
  EXPECT_EQ(std::vector<std::string>(p.begin(), p.begin() + 5),
            (std::vector<std::string>{"i17", "i15", "6:21", "6:2B", "6:10"}));
  const auto scritture = bridge->con(0x10);
  ModBlck::DecodificaBlocco(fintobridge::frameRisposta(0x0D, scritture.front().payload()), ModBlck::BlocchiEcu[2]);
  EXPECT_EQ(ModBlck::BlocchiEcu[2].Valori[2] & 0x04, 0);
  // Programming: long wait, 0x06, erase, normal wait, the filled chunks, long
  // wait, end, normal wait, identification, production data.
  const long l = posizione(p, "i8:5000");
  ASSERT_GT(l, 4);
  const std::vector<std::string> attesi = {"i8:5000", "6:06", "6:07", "i8:250", "6:08", "6:08", "6:08",
                                                   "i8:5000", "6:0A", "i8:250", "6:21", "6:2C"};
  EXPECT_EQ(std::vector<std::string>(p.begin() + l, p.begin() + l + static_cast<long>(attesi.size())), attesi);
  const auto chunk = bridge->con(0x08);
  ASSERT_EQ(chunk.size(), kChunkPieni.size());
  for (size_t i = 0; i < chunk.size(); ++i)
    EXPECT_EQ(chunk[i].dati, firmware::ComponiChunk(kChunkPieni[i], ModMain::DatiFlash, kInizio).trama);
  EXPECT_EQ(bridge->con(0x2C).front().payload(), b5.substr(5, b5.size() - 6));
  // The backup went back, then block 2 with 0x8000 in value 9, a read, and
  // block 2 as saved, all of it read back after them; the link setting last.
  ASSERT_GE(p.size(), 4u);
  const auto ultimaScrittura = std::find(p.rbegin(), p.rend(), "6:10");
  ASSERT_NE(ultimaScrittura, p.rend());
  EXPECT_EQ(*(ultimaScrittura + 1), "6:0D");
  EXPECT_EQ(*(ultimaScrittura + 2), "6:10");
  EXPECT_EQ(p.back(), "i16");
  for (auto it = p.rbegin() + 1; it != ultimaScrittura; ++it) EXPECT_NE(*it, "6:15") << "nothing saved after block 2";
  const auto ultime = bridge->con(0x10);
  ASSERT_GE(ultime.size(), 3u);
  BloccoEcu b2 = ModBlck::BlocchiEcu[2];
  ModBlck::DecodificaBlocco(fintobridge::frameRisposta(0x0D, ultime[ultime.size() - 2].payload()), b2);
  EXPECT_NE(b2.Valori[9] & 0x8000, 0);
  ModBlck::DecodificaBlocco(fintobridge::frameRisposta(0x0D, ultime.back().payload()), b2);
  EXPECT_EQ(b2.Valori[9] & 0x8000, 0);
  // The OBD flag cleared for the backup is the vehicle's again.
  EXPECT_EQ(b2.Valori[2], 0x05);
  EXPECT_TRUE(ModGlobFunct::EsisteFile(ModMain::FileBackupConfigurazione));
  EXPECT_EQ(ModMain::OperazioneRichiesta, 0);
  EXPECT_EQ(vista.disabilitata, 1);
  EXPECT_FALSE(vista.visibile);
  EXPECT_EQ(vista.testi.front(), 8);
  EXPECT_EQ(vista.testi.back(), 0);
}

TEST_F(AggiornamentoTest, BootLoaderPathWritesTheDefaultFileAndNoBackup) {
  const char* src = std::getenv("KVR_SOURCE_DIR");
  ModMain::FileDefaultGpl = std::string(src ? src : ".") + "/data/lng/06 LPG_ZR100-MAPPA.xqn";
  ModBlck::BlocchiEcu[0].RispostaGrezza = ModMain::IdentitaBoot;
  // The ECU answers as its boot loader until its new firmware restarts.
  identificaComeBoot = true;
  linea = std::string(1, '\1');
  ASSERT_EQ(esegui(), Esito::Riuscito);
  const auto p = passi();
  EXPECT_EQ(std::vector<std::string>(p.begin(), p.begin() + 5),
            (std::vector<std::string>{"i17", "i15", "6:21", "6:2B", "i8:5000"}));
  EXPECT_FALSE(ModGlobFunct::EsisteFile(ModMain::FileBackupConfigurazione));
  // The default file went to the ECU after the production data; no block-2
  // flag writes; the setting read as 1 is given back with 15.
  const long fine = posizione(p, "6:2C");
  ASSERT_GT(fine, 0);
  EXPECT_GT(p.size() - static_cast<size_t>(fine), 10u);
  EXPECT_EQ(p.back(), "i15");
  EXPECT_EQ(ModBlck::BlocchiEcu[0].RispostaGrezza, bridge->ecu.identificazione);
}

TEST_F(AggiornamentoTest, EachFailureStopsWhereItShould) {
  struct Caso {
    const char* nome;
    std::function<bool(const std::string&, int&)> rifiuta;  // frame, count of that command so far
    Esito esito;
    std::vector<std::string> mai;  // never sent after the failure
    bool restauro;                  // the backup written back
  };
  auto cmd = [](int c) { return [c](const std::string& f, int&) { return static_cast<uint8_t>(f[3]) == c; }; };
  const Caso casi[] = {
      {"block 5 read", cmd(0x2B), Esito::ClasseA, {"6:06", "6:07", "6:08"}, false},
      {"OBD flag write", cmd(0x10), Esito::ClasseA, {"6:06", "6:07"}, false},
      {"enter programming", cmd(0x06), Esito::ClasseA, {"6:07", "6:08", "6:0A"}, false},
      {"erase", cmd(0x07), Esito::ClasseB, {"6:08", "6:0A", "6:2C"}, false},
      {"middle chunk",
       [](const std::string& f, int& n) { return static_cast<uint8_t>(f[3]) == 0x08 && ++n == 2; },
       Esito::ClasseB, {"6:0A", "6:2C"}, false},
      // The ECU is asked what it answers as after the stop, nothing more.
      {"end of programming", cmd(0x0A), Esito::ClasseA, {"6:2C", "6:0D"}, false},
      {"identification", cmd(0x21), Esito::ClasseC, {"6:2C"}, true},
      {"production data write", cmd(0x2C), Esito::ClasseC, {}, true},
  };
  for (const Caso& c : casi) {
    SCOPED_TRACE(c.nome);
    TearDown();
    SetUp();
    int n = 0;
    rifiuta = [&](const std::string& f) { return c.rifiuta(f, n); };
    soloProgrammazione = c.esito != Esito::ClasseA || std::string(c.nome) == "end of programming" ||
                         std::string(c.nome) == "enter programming";
    const auto b5prima = ModBlck::BlocchiEcu[5].Valori;
    EXPECT_EQ(esegui(), c.esito);
    const auto p = passi();
    const long inizio = std::max(posizione(p, "i8:5000"), 0L);
    for (const std::string& s : c.mai) EXPECT_EQ(posizione(p, s, inizio), -1) << s;
    EXPECT_EQ(p.back(), "i16");
    EXPECT_FALSE(vista.visibile);
    // Written back or not: block 3's write (0x11) follows the programming
    // only when the configuration was restored.
    const long fine = std::max(posizione(p, "6:0A"), 0L);
    EXPECT_EQ(posizione(p, "6:11", fine) > fine && fine > 0, c.restauro);
    // A failed production-data read leaves block 5 as it was, and the ECU
    // keeps its OBD flag untouched: the update stopped before it wrote
    // anything.
    if (std::string(c.nome) == "block 5 read") {
      EXPECT_EQ(ModBlck::BlocchiEcu[5].Valori, b5prima);
      EXPECT_TRUE(bridge->con(0x10).empty());
    }
  }
}

// The pending backup's name is taken while the backup is saved: the folder
// takes files, this one alone cannot be written. The update stops before
// the programming, names the file, and gives the OBD flag back, read so.
TEST_F(AggiornamentoTest, APendingBackupThatAloneCannotBeWrittenIsNamedAndTheObdFlagGoesBack) {
  bool preso = false;
  bridge->sostituisci = [&](const std::string& f) -> std::string {
    if (!preso && static_cast<uint8_t>(f[3]) == 0x10) {
      const std::string b5 = fintobridge::frameRisposta(0x2B, bridge->ecu.blocchi[0x2B]);
      preso = std::filesystem::create_directory(firmware::FileInSospeso(firmware::SerialeProduzione(b5)));
    }
    return {};
  };
  firmware::DettagliAggiornamento dettagli;
  EXPECT_EQ(firmware::EseguiAggiornamento(vista, {}, &dettagli), Esito::ClasseA);
  ASSERT_TRUE(preso);
  const std::string b5 = fintobridge::frameRisposta(0x2B, bridge->ecu.blocchi[0x2B]);
  EXPECT_EQ(dettagli.sospesoNonScritto, firmware::FileInSospeso(firmware::SerialeProduzione(b5)));
  EXPECT_TRUE(dettagli.cartellaNonScrivibile.empty());
  const auto p = passi();
  EXPECT_EQ(posizione(p, "6:06"), -1);
  // Off for the backup, on again after the stop, then read.
  const auto scritture = bridge->con(0x10);
  ASSERT_EQ(scritture.size(), 2u);
  BloccoEcu b2 = ModBlck::BlocchiEcu[2];
  ModBlck::DecodificaBlocco(fintobridge::frameRisposta(0x0D, scritture.back().payload()), b2);
  EXPECT_EQ(b2.Valori[2], 0x05);
  EXPECT_GT(posizione(p, "6:0D", posizione(p, "6:10", posizione(p, "6:10") + 1)), 0);
  EXPECT_TRUE(dettagli.ecuInvariata);
}

TEST_F(AggiornamentoTest, ReidentificationReconnectsALostLinkAndGivesUpAfter21Tries) {
  int volte = 0;
  rifiuta = [&](const std::string& f) { return static_cast<uint8_t>(f[3]) == 0x21 && ++volte <= 3; };
  ASSERT_EQ(esegui(), Esito::Riuscito);
  auto p = passi();
  const long prima = posizione(p, "6:0A");
  std::vector<std::string> tentativi(p.begin() + prima + 2, p.begin() + prima + 2 + 8);
  EXPECT_EQ(tentativi, (std::vector<std::string>{"6:21", "i3", "6:21", "i3", "6:21", "i3", "6:21", "6:2C"}));
  for (const auto& v : bridge->registro) {
    if (v.istruzione == 3) {
      EXPECT_EQ(v.dati, std::string(1, '\3'));
    }
  }

  TearDown();
  SetUp();
  rifiuta = [](const std::string& f) { return static_cast<uint8_t>(f[3]) == 0x21; };
  EXPECT_EQ(esegui(), Esito::ClasseC);
  const auto p2 = passi();
  // The tries that follow the end of the programming, up to the restore
  // that is attempted all the same.
  int tentativiFatti = 0;
  for (size_t i = static_cast<size_t>(posizione(p2, "6:0A")) + 2; i < p2.size() && (p2[i] == "6:21" || p2[i] == "i3"); ++i)
    tentativiFatti += p2[i] == "6:21";
  EXPECT_EQ(tentativiFatti, 21);
}

TEST_F(AggiornamentoTest, AnImageWithoutAddressesIsRefusedAtOkAndAnUnsoundBackupBlock2IsNotWritten) {
  // The image is read again when the update starts: one without a data
  // record in the zones, or with a damaged one, sends nothing at all.
  for (const char* immagine : {"S0030000FC\r\nS804010000FA\r\n", "S2143000000000\r\nS804010000FA\r\n"}) {
    SCOPED_TRACE(immagine);
    TearDown();
    SetUp();
    ASSERT_TRUE(platform::writeFileBytes(ModMain::FileFirmwareMkc, immagine));
    firmware::DettagliAggiornamento d;
    EXPECT_EQ(firmware::EseguiAggiornamento(vista, {}, &d), Esito::ClasseA);
    EXPECT_FALSE(d.immagine.valida());
    EXPECT_TRUE(d.ecuInvariata);
    EXPECT_TRUE(bridge->registro.empty());
    EXPECT_EQ(vista.disabilitata, 1);
  }
  // No address left to mark: the warning, and no erase.
  ModMain::RigheImmagineFirmware = {"S0030000FC"};
  bool inviata = true;
  EXPECT_FALSE(firmware::EraseAllFlash(vista, &inviata));
  EXPECT_FALSE(inviata);
  EXPECT_EQ(vista.avvisi, 1);

  // The backup's [BLK_2] line is spoiled between the save and the restore:
  // the file goes back without block 2's flag writes.
  TearDown();
  SetUp();
  bridge->sostituisci = [this](const std::string& f) -> std::string {
    if (static_cast<uint8_t>(f[3]) == 0x0A) {
      auto righe = platform::readLines(ModMain::FileBackupConfigurazione).value_or(std::vector<std::string>{});
      for (size_t i = 0; i + 1 < righe.size(); ++i)
        if (righe[i] == "[BLK_2]") righe[i + 1] = "42010A0D00";
      platform::writeLines(ModMain::FileBackupConfigurazione, righe);
    }
    return {};
  };
  // The loader refuses such a file as a whole: nothing of it is written, no
  // block-2 write either, and the outcome says the restore failed.
  EXPECT_EQ(esegui(), Esito::ClasseC);
  const auto p = passi();
  EXPECT_EQ(posizione(p, "6:10", posizione(p, "6:2C")), -1);
}

}  // namespace
