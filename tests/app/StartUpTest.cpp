// The start routine on a private copy of the runtime tree, with a copy of the
// test program standing in as the bridge (it logs every request it gets).
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QMainWindow>
#include <QRadioButton>
#include <QMessageBox>
#include <QPushButton>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>
#include <QWidget>
#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <functional>

#include "FakeBridge.h"
#include "TestSupport.h"
#include "app/ModMainAvvio.h"
#include "core/ClsLingue.h"
#include "core/ModPipe.h"
#include "ecu/ModBlck.h"
#include "platform/Process.h"
#include "platform/TextFile.h"
#include "platform/Wait.h"

namespace fs = std::filesystem;

namespace {

std::string dataFolder() {
  if (const char* stage = std::getenv("KVR_STAGE"); stage && fs::exists(fs::path(stage) / "lng")) return stage;
  if (const char* src = std::getenv("KVR_SOURCE_DIR")) return std::string(src) + "/data";
  return "data";
}

std::string readText(const fs::path& p) { return platform::readFileBytes(p.string()).value_or(""); }

std::vector<std::string> lines(const fs::path& p) {
  return platform::readLines(p.string()).value_or(std::vector<std::string>{});
}

// What the Yes button of a message box reads.
std::string BottoneSi() {
  QMessageBox scatola;
  scatola.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
  return scatola.button(QMessageBox::Yes)->text().toStdString();
}

// Installs the product's files under root/inst (bin, lng) with a copy of
// the test program as the bridge, and a home with a Documents folder.
class StartUpTest : public ::testing::Test {
 protected:
  void SetUp() override {
    testsupport::ensureApplication();
    ASSERT_TRUE(tmp.isValid());
    root = tmp.path().toStdString();
    base = root / "inst";
    bin = base / "bin";
    fs::create_directories(bin);
    fs::create_directories(base / "lng");
    const fs::path data = dataFolder();
    for (const char* f : {"SetObd.ini", "SetCom.ini"}) fs::copy_file(data / "bin" / f, bin / f);
    for (const char* f : {"dqn.diz", "ConfigScObd.ini"}) fs::copy_file(data / "lng" / f, base / "lng" / f);
    fs::copy_file(fakebridge::selfPath(), bin / "LinkhopQ");
    home = root / "home";
    fs::create_directories(home / "Documents");
    qputenv("HOME", QByteArray::fromStdString(home.string()));
    qputenv("XDG_CONFIG_HOME", QByteArray::fromStdString((home / ".config").string()));
    qputenv("XDG_DATA_HOME", QByteArray::fromStdString((home / ".local" / "share").string()));
    // The current language is stored: no list on this start.
    platform::writeLines((base / "lng" / "dqn.con").string(), {"1"});
    saved = ModMain::Finestre;
    ModMain::Finestre.ScegliLingua = [this] { ++languageLists; };
  }

  void TearDown() override {
    ModMain::RichiestaUscita = 1;
    platform::waitUntil([] { return ModMain::FinestraPrincipaleCaricata() == nullptr; }, 5e6);
    ModPipe::TerminaBridge();
    ModMain::Finestre = saved;
    ModMain::RichiestaUscita = 0;
  }

  void runMain(bool endLeftovers = true, ModMain::Variante v = ModMain::Variante::Principale) {
    ModMain::OpzioniAvvio o;
    o.variante = v;
    o.cartellaProgramma = bin.string();
    o.chiudiBridgeAttivi = endLeftovers;
    ModMain::Main(o);
  }

  // The user ends the program the start went on to, and the bridge ends
  // with it, ready for another start.
  void endTheProgram() {
    ModMain::RichiestaUscita = 1;
    ASSERT_TRUE(platform::waitUntil([] { return ModMain::FinestraPrincipaleCaricata() == nullptr; }, 10e6));
    ModPipe::TerminaBridge();
    ModMain::RichiestaUscita = 0;
  }

  // The files of the sibling product or of the earlier edition beside the
  // main product's; returns the product's list file.
  fs::path install(ModMain::Variante v) {
    ModMain::ImpostaNomiVariante(v);
    const fs::path data = dataFolder();
    const auto copy = [](const fs::path& from, const fs::path& to) {
      if (!fs::exists(to)) fs::copy_file(from, to);
    };
    copy(data / "bin" / ModMain::NomeFileDefinizioni, bin / ModMain::NomeFileDefinizioni);
    copy(data / "lng" / ModMain::NomeDizionario, base / "lng" / ModMain::NomeDizionario);
    copy(data / "lng" / ModMain::NomeConfigurazioneIni, base / "lng" / ModMain::NomeConfigurazioneIni);
    copy(fakebridge::selfPath(), bin / ModMain::NomeBridge);
    return base / "lng" / ModMain::NomeConfigurazioneIni;
  }

  // Instructions (and payloads) the stand-in bridge received, in order.
  std::vector<std::pair<int, std::string>> requests() {
    std::vector<std::pair<int, std::string>> out;
    for (const std::string& hex : lines(bin / "requests.log")) {
      std::string h = hex;
      const std::string bytes = ModGlobFunct::HexInStringa(h);
      if (bytes.size() >= 8) out.emplace_back(static_cast<uint8_t>(bytes[2]), bytes.substr(8));
    }
    return out;
  }

  QTemporaryDir tmp;
  fs::path root, base, bin, home;
  ModMain::FinestreAvvio saved;
  int languageLists = 0;
  testsupport::CapturedBoxes boxes;
};

TEST_F(StartUpTest, RunsTheStepsAndIntroducesItselfToTheBridge) {
  ModMain::SchedaCorrente = 3;
  ModMain::EcuVerNewMka = 0;
  ModMain::RecordArchivioDaCancellare = 5;
  runMain();

  // Names and paths of the main product under the installation's base.
  EXPECT_EQ(ModMain::NomeBridge, "LinkhopQ");
  EXPECT_EQ(ModMain::PercorsoBase, base.string());
  EXPECT_EQ(ModMain::FileDefinizioniBlocchi, (bin / "SetObd.ini").string());
  EXPECT_EQ(ModMain::IndirizzoIdFirmware, "00FFE000");
  EXPECT_EQ(ModMain::IdentitaBoot, std::string("\x42\x01\x04\x21\x00\x66", 6));
  EXPECT_EQ(ModMain::SchedaCorrente, 16);
  EXPECT_EQ(ModMain::EcuVerNewMka, -1);
  EXPECT_EQ(ModMain::RecordArchivioDaCancellare, -1);
  EXPECT_EQ(ModMain::PrimoAvvioOffline, 1);
  EXPECT_EQ(languageLists, 0);

  // The bridge runs from the program's folder and got, in order: the
  // program's name, close the port, list the USB devices.
  ASSERT_TRUE(ModPipe::BridgeAttivo());
  const auto got = requests();
  ASSERT_EQ(got.size(), 3u);
  EXPECT_EQ(got[0].first, 14);
  EXPECT_EQ(got[0].second, "kvr_app_tests.exe");
  EXPECT_EQ(got[1], std::make_pair(2, std::string(1, '\0')));
  EXPECT_EQ(got[2], std::make_pair(5, std::string(1, '\0')));

  // Block definitions loaded, then block 3 value 4 forced to 2.
  EXPECT_GT(ModBlck::AttesaPipeUsec, 0);
  ASSERT_GT(ModBlck::BlocchiEcu.size(), 3u);
  ASSERT_GT(ModBlck::BlocchiEcu[3].Valori.size(), 4u);
  EXPECT_EQ(ModBlck::BlocchiEcu[3].Valori[4], 2);

  // Data folder in Documents; this PC's code file made once.
  EXPECT_EQ(ModMain::CartellaDati, (home / "Documents" / "KVR_Data").string() + "/");
  EXPECT_TRUE(fs::is_directory(ModMain::CartellaDati));
  EXPECT_EQ(readText(home / "Documents" / "sdk_id.ini").size(), 201u);
  ASSERT_EQ(ModMain::CodicePc.size(), 8u);
  for (int i = 0; i < 3; ++i) EXPECT_TRUE(ModMain::CodicePc[i] >= 64 && ModMain::CodicePc[i] <= 79);
  for (int i = 3; i < 8; ++i) EXPECT_TRUE(ModMain::CodicePc[i] >= '0' && ModMain::CodicePc[i] <= '9');
  EXPECT_EQ(ModArchivioDatiInstallatore::LeggiCodicePc(), ModMain::CodicePc);

  // The main window holds the program; closing it ends the bridge with
  // instruction 1.
  QMainWindow* w = ModMain::FinestraPrincipaleCaricata();
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(w->windowTitle().toStdString(), "CorvidOBD_KVR");
  EXPECT_EQ(ModMain::RichiestaConnessione, 1);
  EXPECT_TRUE(boxes.boxes().empty()) << boxes.texts().front();
  ModMain::RichiestaUscita = 1;
  ASSERT_TRUE(platform::waitUntil([] { return ModMain::FinestraPrincipaleCaricata() == nullptr; }, 10e6));
  EXPECT_EQ(requests().back().first, 1);
  EXPECT_TRUE(platform::waitUntil([] { return !ModPipe::BridgeAttivo(); }, 10e6));
}

TEST_F(StartUpTest, FirstStartAsksForTheLanguageBetweenDictionaryAndBlockDefinitions) {
  fs::remove(base / "lng" / "dqn.con");
  ModBlck::AttesaPipeUsec = -7;
  bool dictionaryLoaded = false, definitionsLoaded = true, bridgeRunning = false;
  ModMain::Finestre.ScegliLingua = [&] {
    ++languageLists;
    dictionaryLoaded = ModMain::Dizionario.UboundLingue() >= 1;
    definitionsLoaded = ModBlck::AttesaPipeUsec != -7;
    bridgeRunning = ModPipe::BridgeAttivo();
    ModMain::Dizionario.SetIdLingua(1);
  };
  runMain();
  EXPECT_EQ(languageLists, 1);
  EXPECT_TRUE(dictionaryLoaded);
  EXPECT_FALSE(definitionsLoaded);
  EXPECT_TRUE(bridgeRunning);
  EXPECT_EQ(ModMain::Dizionario.IdLingua(), 1);
  // Qt's own buttons speak the language chosen too.
  EXPECT_EQ(BottoneSi(), "&Sì");

  // The next start finds the language stored.
  ModMain::RichiestaUscita = 1;
  platform::waitUntil([] { return ModMain::FinestraPrincipaleCaricata() == nullptr; }, 10e6);
  ModPipe::TerminaBridge();
  runMain();
  EXPECT_EQ(languageLists, 1);
}

// A first start on a dictionary that cannot be read: the box names it, and
// no language list with nothing to choose holds the start; block
// definitions that cannot be read end the start after their box.
TEST_F(StartUpTest, FilesThatCannotBeReadAreNamedAndHoldNothing) {
  fs::remove(base / "lng" / "dqn.con");
  platform::writeFileBytes((base / "lng" / "dqn.diz").string(), "");
  runMain();
  EXPECT_EQ(languageLists, 0);
  ASSERT_EQ(boxes.texts().size(), 1u);
  EXPECT_NE(boxes.texts()[0].find("\r\nFile: dqn.diz\r\nFolder: " + (base / "lng").string()), std::string::npos);
  EXPECT_NE(ModMain::FinestraPrincipaleCaricata(), nullptr);
  EXPECT_FALSE(ModMain::AvvioInterrotto);
  ASSERT_NO_FATAL_FAILURE(endTheProgram());

  platform::writeFileBytes((bin / "SetObd.ini").string(), "[MSG]\r\n0\r\n");
  runMain();
  EXPECT_TRUE(ModMain::AvvioInterrotto);
  EXPECT_EQ(ModMain::FinestraPrincipaleCaricata(), nullptr);
  EXPECT_FALSE(ModPipe::BridgeAttivo());
  ASSERT_EQ(boxes.texts().size(), 3u);
  EXPECT_NE(boxes.texts()[2].find("\r\nFile: SetObd.ini\r\nFolder: " + bin.string()), std::string::npos);
  ModMain::AvvioInterrotto = false;
}

// A file cut short or of other content that still reads in part: one box,
// in the user's words (the dictionary's own box in fixed English), naming
// the file and its folder, and the start goes on to the main window. The
// lists of parts and settings are checked whole for each product: random
// bytes, or a file ending at a section's key, give the box as a quarter of
// the file does.
TEST_F(StartUpTest, FilesCutShortAreNamedInOneBoxAndTheStartGoesOn) {
  using V = ModMain::Variante;
  const fs::path lng = base / "lng";
  const std::string dictionary = readText(lng / "dqn.diz");
  std::string random;
  for (int i = 0; i < 4096; ++i) random += static_cast<char>((i * 7919 + i / 13) & 0xFF);
  const auto quarter = [](const std::string& s) { return s.substr(0, s.size() / 4); };
  const auto afterPathDefault = [](const std::string& s) {
    const std::string key = "[Path Default]";
    return s.substr(0, s.find(key) + key.size());
  };
  struct Case {
    const char* name;
    V product;
    const char* language;
    bool lists;  // the lists of parts and settings, else the dictionary
    std::function<std::string(const std::string&)> damage;  // empty text: the file removed
    std::vector<std::string> says;
  };
  const std::string lngFolder = "\r\nFolder: " + lng.string();
  const std::string listsEn = "The program's lists of injectors, sensors and settings cannot be read whole";
  const Case cases[] = {
      {"lists cut at a quarter", V::Principale, "0", true, quarter,
       {listsEn, "\r\nFile: ConfigScObd.ini" + lngFolder}},
      {"lists cut at a quarter, in Italian", V::Principale, "1", true, quarter,
       {"Gli elenchi di iniettori, sensori e impostazioni del programma non possono essere letti per intero",
        "\r\nFile: ConfigScObd.ini\r\nCartella: " + lng.string()}},
      {"lists missing", V::Principale, "0", true, [](const std::string&) { return std::string(); },
       {listsEn, "\r\nFile: ConfigScObd.ini" + lngFolder}},
      {"lists of random bytes", V::Principale, "0", true, [&](const std::string&) { return random; },
       {listsEn, "\r\nFile: ConfigScObd.ini" + lngFolder}},
      {"lists cut after [Path Default]", V::Principale, "0", true, afterPathDefault,
       {listsEn, "\r\nFile: ConfigScObd.ini" + lngFolder}},
      {"sibling product's lists of random bytes", V::Gemella, "0", true, [&](const std::string&) { return random; },
       {listsEn, "\r\nFile: ConfigVantry.ini" + lngFolder}},
      {"sibling product's lists cut after [Path Default]", V::Gemella, "1", true, afterPathDefault,
       {"Gli elenchi di iniettori", "\r\nFile: ConfigVantry.ini"}},
      {"earlier edition's lists of random bytes", V::EdizionePrecedente, "0", true,
       [&](const std::string&) { return random; }, {listsEn, "\r\nFile: ConfigScale.ini" + lngFolder}},
      {"earlier edition's lists cut after [Path Default]", V::EdizionePrecedente, "0", true, afterPathDefault,
       {listsEn, "\r\nFile: ConfigScale.ini" + lngFolder}},
      {"dictionary cut at a quarter, in Italian", V::Principale, "1", false,
       [&](const std::string&) { return quarter(dictionary); },
       {"The language dictionary cannot be read whole", "\r\nFile: dqn.diz" + lngFolder}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path lists = install(c.product);
    const fs::path file = c.lists ? lists : lng / ModMain::NomeDizionario;
    const std::string whole = readText(file), damaged = c.damage(whole);
    if (damaged.empty()) fs::remove(file);
    else platform::writeFileBytes(file.string(), damaged);
    platform::writeLines((lng / ModMain::NomeLinguaCorrente).string(), {c.language});
    boxes.clear();
    runMain(true, c.product);
    ASSERT_EQ(boxes.texts().size(), 1u) << boxes.joined();
    for (const std::string& t : c.says) EXPECT_NE(boxes.texts()[0].find(t), std::string::npos) << boxes.texts()[0];
    for (const char* internal : {"LeggiTipo", "_Err", "Subscript", "mismatch", "configuration file"})
      EXPECT_EQ(boxes.texts()[0].find(internal), std::string::npos) << boxes.texts()[0];
    EXPECT_NE(ModMain::FinestraPrincipaleCaricata(), nullptr);
    EXPECT_FALSE(ModMain::AvvioInterrotto);
    ASSERT_NO_FATAL_FAILURE(endTheProgram());
    platform::writeFileBytes(file.string(), whole);
    // Whole again: no box.
    boxes.clear();
    runMain(true, c.product);
    EXPECT_TRUE(boxes.texts().empty()) << boxes.joined();
    ASSERT_NO_FATAL_FAILURE(endTheProgram());
  }
}

TEST_F(StartUpTest, LanguageListEndsOnlyWithAChoice) {
  ModMain::Dizionario = ClsLingue();
  ModMain::Dizionario.SetPathDizionario((base / "lng" / "dqn.diz").string());
  ModMain::Dizionario.SetPathAttualeLingua((base / "lng" / "dqn.con").string());
  fs::remove(base / "lng" / "dqn.con");
  ModMain::Dizionario.LoadDizionario();
  ASSERT_EQ(ModMain::Dizionario.IdLingua(), -1);

  int closeTries = 0;
  QTimer driver;
  QObject::connect(&driver, &QTimer::timeout, [&] {
    auto* list = qobject_cast<QDialog*>(QApplication::activeModalWidget());
    if (!list) return;
    if (closeTries < 2) {
      ++closeTries;
      list->close();   // refused
      list->reject();  // refused (Esc)
      return;
    }
    if (auto* italian = list->findChild<QRadioButton*>("Lingua1")) italian->click();
  });
  driver.start(20);
  ModMain::FinestreProvvisorie().ScegliLingua();
  EXPECT_EQ(closeTries, 2);
  EXPECT_EQ(ModMain::Dizionario.IdLingua(), 1);
}

TEST_F(StartUpTest, LeftoverBridgesOfThisInstallationAreEndedOthersLeftAlone) {
  fs::create_directories(root / "other" / "bin");
  fs::copy_file(bin / "LinkhopQ", root / "other" / "bin" / "LinkhopQ");
  platform::ChildProcess leftover, foreign;
  ASSERT_TRUE(leftover.start((bin / "LinkhopQ").string()));
  ASSERT_TRUE(foreign.start((root / "other" / "bin" / "LinkhopQ").string()));
  runMain();
  EXPECT_FALSE(leftover.running());
  EXPECT_TRUE(foreign.running());
  EXPECT_TRUE(ModPipe::BridgeAttivo());
  EXPECT_NE(ModPipe::PidBridge(), leftover.pid());
  foreign.kill();
}

TEST_F(StartUpTest, MissingBridgeIsReportedAndTheStartGoesOn) {
  fs::remove(bin / "LinkhopQ");
  runMain();
  EXPECT_TRUE(boxes.shown("Error 005 - Can't create process\r\nFile: LinkhopQ\r\nFolder: " + bin.string()));
  // Every request of the introduction ends with the time-out, which asks to
  // go offline and quit; the main window is loaded all the same.
  EXPECT_TRUE(boxes.shown("Error 007 - Time Out"));
  EXPECT_EQ(ModMain::RichiestaOffline, 1);
  EXPECT_NE(ModMain::FinestraPrincipaleCaricata(), nullptr);
  // Its first tick serves the quit request.
  EXPECT_TRUE(platform::waitUntil([] { return ModMain::FinestraPrincipaleCaricata() == nullptr; }, 10e6));
}

TEST_F(StartUpTest, DataFolderAndThePreviousProductsFiles) {
  ModMain::PercorsoBase = base.string();
  const fs::path old = root / "Quillon" / "DATA";
  fs::create_directories(old);
  platform::writeFileBytes((old / "a.cqn").string(), "old a");
  platform::writeFileBytes((old / "b.cqn").string(), "old b");
  const fs::path data = home / "Documents" / "KVR_Data";
  fs::create_directories(data);
  platform::writeFileBytes((data / "b.cqn").string(), "user's b");

  ModMain::PreparaCartellaDati();
  EXPECT_EQ(ModMain::CartellaDati, data.string() + "/");
  EXPECT_EQ(readText(data / "a.cqn"), "old a");
  EXPECT_EQ(readText(data / "b.cqn"), "user's b");

  // Without a Documents folder the data stay under the base; nothing copied.
  fs::remove_all(home / "Documents");
  ModMain::PreparaCartellaDati();
  EXPECT_EQ(ModMain::CartellaDati, (base / "Data").string() + "/");
  EXPECT_TRUE(fs::is_directory(base / "Data"));
  EXPECT_FALSE(fs::exists(base / "Data" / "a.cqn"));
}

TEST_F(StartUpTest, WithoutADocumentsFolderThisPcsCodeFileIsInTheUsersDataFolder) {
  fs::remove_all(home / "Documents");
  runMain();
  const std::string dati = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation).toStdString();
  ASSERT_EQ(dati.rfind((home / ".local" / "share").string(), 0), 0u) << dati;
  EXPECT_EQ(readText(fs::path(dati) / "sdk_id.ini").size(), 201u);
  // A code of this PC, not the one of every PC without the folder.
  EXPECT_NE(ModMain::CodicePc, "```PPPPP");
  ASSERT_EQ(ModMain::CodicePc.size(), 8u);
  for (int i = 0; i < 3; ++i) EXPECT_TRUE(ModMain::CodicePc[i] >= 64 && ModMain::CodicePc[i] <= 79);
  EXPECT_EQ(ModArchivioDatiInstallatore::LeggiCodicePc(), ModMain::CodicePc);
  EXPECT_FALSE(fs::exists(home / "Documents"));
}

TEST_F(StartUpTest, TemplatesAreListedInNameOrderWhateverTheFolderKeeps) {
  // The shipped templates, written in reverse, and a few more names; the
  // folder's own order is the file system's.
  std::vector<std::string> shipped;
  for (const auto& e : fs::directory_iterator(fs::path(dataFolder()) / "lng"))
    if (e.path().extension() == ".xqn") shipped.push_back(e.path().stem().string());
  std::sort(shipped.rbegin(), shipped.rend());
  for (const std::string& n : shipped)
    fs::copy_file(fs::path(dataFolder()) / "lng" / (n + ".xqn"), base / "lng" / (n + ".xqn"));
  for (const char* n : {"zz last", "AB upper", "aa lower", "10 ten", "01 one"})
    platform::writeFileBytes((base / "lng" / (std::string(n) + ".xqn")).string(), "[BLK_0]\r\n");
  fs::create_directories(base / "lng" / "00 folder.xqn");
  const auto salvatoBase = ModMain::PercorsoBase;
  const auto salvatoSuffisso = ModMain::SuffissoModelloConfigurazione;
  ModMain::PercorsoBase = base.string();
  ModMain::SuffissoModelloConfigurazione = ".xqn";
  // The ids are read with block 15's layout.
  ModBlck::CaricaDefinizioniBlocchi((bin / "SetObd.ini").string());

  ModMain::ElencaFileConfigurazione();
  std::vector<std::string> atteso = {"01 one", "10 ten", "aa lower", "AB upper", "zz last"};
  atteso.insert(atteso.end(), shipped.begin(), shipped.end());
  std::sort(atteso.begin(), atteso.end(), [](std::string a, std::string b) {
    for (auto* t : {&a, &b})
      for (char& c : *t) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return a < b;
  });
  EXPECT_EQ(ModMain::NomiConfigurazioniSistema, atteso);
  // The changeover page names the first template of the ECU's system id:
  // the LPG map template, before its line partner.
  ASSERT_EQ(ModMain::IdConfigurazioniSistema.size(), atteso.size());
  size_t primo = 0;
  while (primo < atteso.size() && ModMain::IdConfigurazioniSistema[primo] != 6) ++primo;
  ASSERT_LT(primo, atteso.size());
  EXPECT_EQ(ModMain::NomiConfigurazioniSistema[primo], "06 LPG_ZR100-MAPPA");

  ModMain::PercorsoBase = salvatoBase;
  ModMain::SuffissoModelloConfigurazione = salvatoSuffisso;
}

TEST_F(StartUpTest, EachProgramStartsItsOwnProduct) {
  struct Case {
    ModMain::Variante v;
    const char* title;
    const char* bridge;
    const char* dictionary;
  };
  for (const Case& c : {Case{ModMain::Variante::Principale, "CorvidOBD_KVR", "LinkhopQ", "dqn.diz"},
                        Case{ModMain::Variante::Gemella, "CorvidVRX_KVR", "LinkhopV", "dvr.diz"},
                        Case{ModMain::Variante::EdizionePrecedente, "KVRMKA", "Linkhop", "diz.diz"}}) {
    ModMain::ImpostaNomiVariante(c.v);
    EXPECT_EQ(ModMain::TitoloVariante(c.v), c.title);
    EXPECT_EQ(ModMain::NomeBridge, c.bridge);
    EXPECT_EQ(ModMain::NomeDizionario, c.dictionary);
  }
}

}  // namespace
