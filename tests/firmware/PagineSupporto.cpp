/*
 * Drives the real main window from tests: the base fixture resets the program's global state,
 * points its folders at a temporary directory and opens the window, and the derived ones add a
 * simulated ECU, the bridge and the steps of a firmware update. Control runs through the globals
 * of ModMain and ModBlck: a helper clicks a widget or sets a request variable, Timer1_Timer is
 * called by hand so that the window acts on it, and the outcome is read back from the same
 * globals. The window exists between SetUp and TearDown, so the helpers that use mdi need SetUp
 * first. The free functions at the end build identifications, S-records and a small flash image.
 */
#include "PagineSupporto.h"

#include <QDir>
#include <QTest>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "core/FirmwareImage.h"
#include "core/ModGlobFunct.h"
#include "core/ModLingue.h"
#include "core/ModMain.h"
#include "core/ModPipe.h"
#include "ecu/GlobaliProcedure.h"
#include "ecu/ModBlck.h"
#include "ecu/ModBlckProcedure.h"
#include "ecu/ModMainEcu.h"
#include "firmware/FRM_KVRLoadSave.h"
#include "firmware/FrmFirmware.h"
#include "firmware/ModFirmware.h"
#include "gui/ComboBox.h"
#include "gui/KqButton.h"
#include "gui/Label.h"
#include "gui/ListBox.h"
#include "gui/TextBox.h"
#include "mainwindow/GlobaliFinestra.h"
#include "platform/TextFile.h"
#include "shell/BarraPulsanti.h"
#include "shell/FrmMisc.h"
#include "shell/RegistroForm.h"
#include "support/FineBridge.h"
#include "support/ProgrammaSulRig.h"
#include "support/FinestraPagine.h"
#include "support/SezioniDiverse.h"

// SetUp hands this function to ApriFinestra beside shell::RegistraForm; without it firmware() and
// file() would find no page in the window.
void RegistraPagine_firmware(mainwindow::OpzioniMDIFrm& o);

namespace fwtest {

std::string CartellaStage() { return kvrtest::CartellaStage(); }

// With KVR_SOURCE_DIR unset the parent of the working directory is used, so the data folder is
// then found when the tests run from a directory directly below the source root.
std::string CartellaSorgenti() {
  const char* s = std::getenv("KVR_SOURCE_DIR");
  return s ? s : "..";
}

// Entries are addressed relative to a section marker: its index plus n is looked up in the current
// language, so the same call gives another text after lingua().
std::string TestoDopo(const char* marcatore, int n) {
  const auto& d = ModMain::Dizionario;
  return d.VoceDizionario(d.IdLingua(), d.TrovaMarcatore(marcatore) + n);
}

// The globals get their values before ApriFinestra, so that the window and its pages start from a
// known state and not from what an earlier test in the same process left behind.
void PagineTest::SetUp() {
  using namespace ModMain;
  ASSERT_TRUE(cartella.isValid());
  // Each message box is recorded and answered at once, so no dialog waits for a user. A value of 0
  // or more in risposta stays in force for all later boxes until the test changes it. The lambda
  // refers to this fixture, which is why TearDown has to take it out again.
  msgbox::setSink([this](const msgbox::Request& r) {
    scatole.push_back(r);
    return risposta >= 0 ? static_cast<msgbox::Answer>(risposta) : msgbox::defaultAnswer(r);
  });
  StatoConnessione = 0;
  RichiestaConnessione = RichiestaOffline = RichiestaFirmware = RichiestaUscita = 0;
  OperazioneRichiesta = 0;
  SchedaCorrente = 16;
  EcuVerDatiIn = -1;
  EcuVer2ndGen = -1;
  TipoHardware = 2;
  AvviaVersionePrecedente = 0;
  ControlliNascostiVisibili = 0;
  SuffissoTitolo.clear();
  FileConfigurazioneDaCaricare.clear();
  FileConfigurazioneDaSalvare.clear();
  NotaConfigurazione.clear();
  // The explicit length gives exactly six bytes. boot() compares the whole raw answer of block 0
  // with this string, so the length counts as much as the content.
  IdentitaBoot = std::string("\x42\x01\x04\x21\x02\x64", 6);
  EstensioneFileConfigurazione = "cqn";
  EstensioneModelloConfigurazione = "xqn";
  SuffissoModelloConfigurazione = ".xqn";
  PercorsoBase = CartellaSorgenti() + "/data";
  // The trailing slash is part of the value: file paths are formed by plain concatenation, as in
  // CartellaDati + "A_X__.cqn".
  CartellaDati = percorso("Dati") + "/";
  QDir(cartella.path()).mkdir("Dati");
  FileCostruttori = percorso("Costruttori.txt");
  TitoloProgramma = "CorvidOBD KVR";
  ModBlck::CaricaDefinizioniBlocchi(CartellaStage() + "/bin/SetObd.ini");
  // Runs after the definitions are loaded, because it works on the blocks they describe. An answer
  // left by an earlier test would otherwise pass for that of the present ECU in boot(), sospeso()
  // and lingua().
  for (BloccoEcu& b : ModBlck::BlocchiEcu) b.RispostaGrezza.clear();

  // Saved before the product's texts are loaded over it; in the other order TearDown would put the
  // replacement back.
  salvato = Dizionario;
  kvrtest::CaricaTestiProdotto(cartella.path().toStdString());

  std::vector<kvrtest::RegistraPagine> pagine = {shell::RegistraForm, RegistraPagine_firmware};
  // altrePagine is read here and nowhere later, so entries added after the window is open have no
  // effect.
  pagine.insert(pagine.end(), altrePagine.begin(), altrePagine.end());
  mdi = kvrtest::ApriFinestra(pagine);
  // Zeroed a second time because opening the window may leave a request behind, and the first tick
  // of a test would then start a connection it did not ask for.
  RichiestaConnessione = 0;
}

void PagineTest::TearDown() {
  // The window goes first, while the dictionary, the message hook and the message box sink it may
  // still use on closing are in place.
  mdi.reset();
  ModMain::Dizionario = salvato;
  ModMain::MostraMessaggioFirmware = nullptr;
  msgbox::setSink({});
  ModMain::OperazioneRichiesta = 0;
  ModMain::StatoConnessione = 0;
  ModMain::ControlliNascostiVisibili = 0;
}

// The form is looked up by name on each call, so no pointer outlives a window that is closed and
// opened again within one test. The cast gives null for a form of another class.
firmware::FrmFirmware* PagineTest::firmware() const {
  return dynamic_cast<firmware::FrmFirmware*>(mdi->Form("FrmFirmware"));
}

firmware::FRM_KVRLoadSave* PagineTest::file() const {
  return dynamic_cast<firmware::FRM_KVRLoadSave*>(mdi->Form("FRM_KVRLoadSave"));
}

std::string PagineTest::percorso(const std::string& nome) const { return cartella.path().toStdString() + "/" + nome; }

void PagineTest::FileProgrammaSulRig(const std::string& programma) const {
  kvrtest::ProgrammaSulRig(programma);
  // Assigned after ProgrammaSulRig, so that this path holds whatever the shared helper has set.
  ModMain::FileBackupConfigurazione = percorso("qn.tmp");
}

std::vector<std::string> PagineTest::testi() const {
  std::vector<std::string> t;
  for (const auto& s : scatole) t.push_back(s.text);
  return t;
}

// Reads the list box itself and not the folder, so the result reflects the maker filter and the
// extension filter of the page.
QStringList PagineTest::elencoFile() const {
  QStringList l;
  auto* b = file()->get<gui::ListBox>("LstFile");
  for (int i = 0; i < b->ListCount(); ++i) l << b->List(i);
  return l;
}

// Changing the id does not retranslate what the pages already show, so each form listed here
// reloads its texts; one that is not in the window is skipped.
void PagineTest::lingua(int id) {
  ModMain::Dizionario.SetIdLingua(static_cast<int16_t>(id));
  for (const char* n : {"FrmFirmware", "FRM_KVRLoadSave", "FrmMisc", "FRM_KVRMenuTop2"})
    if (auto* p = mdi->Form(n)) p->CaricaLingua();
  // The ECU's information is composed in the language of its time, as the
  // page switch composes it on the way to the page.
  if (auto* p = mdi->Form("FrmMisc"))
    p->VisualizzaDatiCentralina(ModBlck::BlocchiEcu.empty() ? std::string() : ModBlck::BlocchiEcu[0].RispostaGrezza,
                                ModMain::FirmwareAtteso);
}

void PagineTest::fotografa(QWidget* w, const std::string& nome) {
  const QString dove = kvrtest::CartellaFoto();
  const QImage img = w->grab().toImage();
  EXPECT_FALSE(img.isNull());
  EXPECT_TRUE(img.save(dove + "/" + QString::fromStdString(nome) + ".png"));
}

}  // namespace fwtest

namespace fwtest {

void RigPagine::TearDown() {
  kvrtest::ChiudiBridge();
  PagineTest::TearDown();
}

std::map<std::string, std::string> RigPagine::sezioniEcu(const std::string& nome) {
  const std::string f = (cartella_.p / nome).string();
  // The file is read straight after this call, so the dump has to be complete when dato returns. A
  // file that cannot be read counts as one without lines.
  dato("dump-ram " + f);
  return ModMain::LeggiSezioni(platform::readLines(f).value_or(std::vector<std::string>{}));
}

void RigPagine::riconnetti() {
  for (int i = 0; i < 20 && ModMain::StatoConnessione != 2; ++i) {
    // The request is repeated only once it is back at 0, so an attempt that is still running is
    // not started afresh.
    if (ModMain::RichiestaConnessione == 0) ModMain::RichiestaConnessione = 1;
    mdi->Timer1_Timer();
  }
  ASSERT_EQ(ModMain::StatoConnessione, 2);
}

void RigPagine::avviaEcuVecchia(const std::vector<std::string>& altri, const std::vector<std::string>& impostazioni) {
  std::vector<std::string> argomenti = {"--seed", CartellaStage() + "/lng/06 LPG_ZR100-MAPPA.xqn", "--set",
                                        "ident=" + IdentificazioneVecchia(), "--set", "engine=manual", "--set", "key=off"};
  // The caller's arguments follow the fixed ones, so an option given again reaches ecusim last.
  argomenti.insert(argomenti.end(), altri.begin(), altri.end());
  avviaEcuEBridge(cartella_, ecu, argomenti, impostazioni);
}

void RigPagine::collegaSullaPaginaFile() {
  FileProgrammaSulRig(cartella_.p.string());
  // Comes after FileProgrammaSulRig, because the identification is read from the firmware image
  // whose path is set there.
  ModMain::FirmwareAtteso = ModMain::LeggiIdFirmware(2);
  ModMain::StatoConnessione = 0;
  ModMain::RichiestaConnessione = 1;
  mdi->Timer1_Timer();
  ASSERT_EQ(ModMain::StatoConnessione, 2);
  // Drops whatever operation the connection queued: the files page refuses to save while one is
  // pending.
  ModMain::OperazioneRichiesta = 0;
  mdi->SelezioneScheda(21);
}

void RigPagine::clic(QWidget* w) {
  ASSERT_NE(w, nullptr);
  // A real mouse event passes through Qt's event handling, so a disabled button does not react to
  // it, whereas a direct call of its handler would run.
  QTest::mouseClick(w, Qt::LeftButton, {}, w->rect().center());
}

void RigPagine::digita(const char* campo, const char* testo) {
  auto* p = file();
  QWidget* w = p->get<gui::ComboBox>(campo) ? static_cast<QWidget*>(p->get<gui::ComboBox>(campo))
                                            : static_cast<QWidget*>(p->get<gui::TextBox>(campo));
  clic(w);
  // A composite field passes its keyboard focus to an inner editor; the keys have to go there, or
  // they would not arrive as typed text.
  QTest::keyClicks(w->focusProxy() ? w->focusProxy() : w, testo);
}

void RigPagine::scegliNelPannello(const std::string& nome) {
  mdi->SelezioneScheda(21);
  auto* f = file();
  if (f->PannelloAperto() != 2) clic(f->get<gui::KqButton>("CmdApriTutto"));
  auto* elenco = f->get<gui::ListBox>("LstFile");
  const auto trovati = elenco->findItems(ModLingue::TestoInterfaccia(nome), Qt::MatchExactly);
  ASSERT_EQ(trovati.size(), 1) << nome;
  // Item rectangles of a Qt list are in viewport coordinates, and the viewport is the widget that
  // takes the mouse events, so the click is sent there and not to the list.
  QTest::mouseClick(elenco->viewport(), Qt::LeftButton, {}, elenco->visualItemRect(trovati[0]).center());
}

void RigPagine::finoAlCollegamento() {
  using namespace ModMain;
  // State 2 alone is not the end: a connection, firmware request or operation still pending would
  // be acted on by the next tick, in the middle of the test's own steps.
  for (int i = 0; i < 20 && (StatoConnessione != 2 || RichiestaConnessione != 0 || RichiestaFirmware != 0 ||
                              OperazioneRichiesta != 0);
       ++i)
    mdi->Timer1_Timer();
  ASSERT_EQ(ModMain::StatoConnessione, 2);
}

void RigAggiornamento::avviaRig(const std::vector<std::string>& altri) {
  registro = (cartella_.p / "sim.log").string();
  std::vector<std::string> argomenti = {"--log", registro};
  argomenti.insert(argomenti.end(), altri.begin(), altri.end());
  avviaEcuVecchia(argomenti, {"[NumResend]", "2"});
  // A fatal assertion returns only from the function it stands in, so a failed start has to be
  // asked for here before the set-up goes on.
  if (::testing::Test::HasFatalFailure()) return;
  FileProgrammaSulRig(cartella_.p.string());
  // The simulator's --fast steps are well within it.
  ModBlck::MolAttesaGlobale = 3;
}

void RigAggiornamento::TearDown() {
  // Cleared before the bridge and the window go, so that a hook installed by a test is not called
  // during the shutdown.
  ModBlck::PausaProcedura = nullptr;
  RigPagine::TearDown();
}

QString RigAggiornamento::t(int n) const { return firmware()->T(n); }

std::string RigAggiornamento::t8(int n) const { return ModLingue::TestoProdotto(t(n)); }

void RigAggiornamento::clic(const char* pulsante) { clic(firmware()->get<gui::KqButton>(pulsante)); }

void RigAggiornamento::sezione(int pulsante) {
  auto* s = dynamic_cast<shell::BarraPulsanti*>(mdi->Form("FRM_KVRMenuTop2"));
  ASSERT_NE(s, nullptr);
  // The strip's buttons are addressed one higher than its sections: sezione(4), the files page,
  // clicks BUT_Menu(5).
  clic(s->BUT_Menu(pulsante + 1));
}

bool RigAggiornamento::finche(const std::function<bool()>& fatto, int secondi) {
  const auto fine = std::chrono::steady_clock::now() + std::chrono::seconds(secondi);
  // The condition is tested before the first tick, so one that already holds costs none. The
  // deadline is compared between ticks, and a long tick can therefore run past it.
  while (!fatto()) {
    if (std::chrono::steady_clock::now() > fine) return false;
    mdi->Timer1_Timer();
  }
  return true;
}

void RigAggiornamento::connetti() {
  ModMain::RichiestaConnessione = 1;
  // One tick runs before the wait, because finche tests its condition first and a state left from
  // an earlier connection could satisfy it before the request is taken up.
  mdi->Timer1_Timer();
  ASSERT_TRUE(finche([] { return ModMain::StatoConnessione == 2 || boot(); }));
  ASSERT_EQ(ModMain::SchedaCorrente, 13);
}

void RigAggiornamento::ricollega() {
  ASSERT_TRUE(finche([] {
    // Both requests must be back at 0, otherwise state 2 could still be the one from before the
    // update. A boot loader ends in state 0, and its identification tells it from a plain
    // disconnection.
    return ModMain::RichiestaFirmware == 0 && ModMain::RichiestaConnessione == 0 &&
           (ModMain::StatoConnessione == 2 || (ModMain::StatoConnessione == 0 && boot()));
  }));
}

void RigAggiornamento::annullaERicollega() {
  clic("CmdCancel");
  ricollega();
}

int RigAggiornamento::richieste(uint8_t c) const {
  char frame[16];
  // For c = 0x21 the text searched for is " T 41020321", 11 characters that fit the buffer with
  // their terminator. Whatever data follow in the log line do not matter; an unreadable log counts
  // as 0.
  std::snprintf(frame, sizeof frame, " T 410203%02X", c);
  const std::string r = platform::readFileBytes(registro).value_or("");
  int n = 0;
  for (size_t p = r.find(frame); p != std::string::npos; p = r.find(frame, p + 1)) ++n;
  return n;
}

void RigAggiornamento::veicolo() {
  dato("map 4,5=201");
  dato("map 6,7=202");
  dato("cb 3=77");
  dato("set 2:2=5");
}

std::map<std::string, std::string> RigAggiornamento::configurazione() {
  std::map<std::string, std::string> c = sezioniEcu("ram.txt");
  for (const char* propria : {"[INFO]", "[NOTE]", "[FW]", "[BLK_1]", "[ERROR_ECU]", "[FREEZE_FRAME]", "[OBD_DATA]",
                              "[OBD_DATA_VAR]", "[OBD_INFO_ERR]", "[BLK_DINST]"})
    c.erase(propria);
  // A backup written back marks the injector sequence as not acquired
  // (block 15, values 77 to 85, bit 0x80): the ECU acquires it again.
  if (auto b = c.find("[BLK_6]"); b != c.end()) {
    // Works on a copy, so decoding the dump leaves the program's own block 15 as the last reading
    // set it.
    BloccoEcu b15 = ModBlck::BlocchiEcu[15];
    ModBlck::DecodificaBlocco(ModBlck::RispostaDaHex(b->second), b15);
    // Clears the one bit and keeps the rest: 0x85 becomes 0x05. The size check covers a definition
    // with fewer values.
    for (size_t v = 77; v <= 85 && v < b15.Valori.size(); ++v) b15.Valori[v] &= ~0x80;
    std::string dati;
    ModBlck::CodificaBlocco(dati, b15);
    b->second = ModGlobFunct::StringaInHex(dati);
  }
  return c;
}

std::vector<std::string> RigAggiornamento::differenze(const std::map<std::string, std::string>& a,
                                                      const std::map<std::string, std::string>& b) {
  return kvrtest::SezioniDiverse(a, b);
}

std::string RigAggiornamento::copiaNominata() const {
  const QString m = firmware()->Messaggio();
  const QString prima = "\n" + t(20) + "\n";
  // The last occurrence counts. In a message ending "\n<text 20>\n/d/a.cqn\nmore" the name is what
  // follows up to the next line break, "/d/a.cqn".
  const int i = m.lastIndexOf(prima);
  return i < 0 ? std::string() : ModLingue::TestoProdotto(m.mid(i + prima.size()).section('\n', 0, 0));
}

std::string RigAggiornamento::sospeso() const {
  // The path derives from the serial number in the raw answer of block 5, so that block must have
  // been read from the ECU first.
  return firmware::FileInSospeso(firmware::SerialeProduzione(ModBlck::BlocchiEcu[5].RispostaGrezza));
}

// The click on OK returns when the procedure has ended, which is why the outcome can be read
// straight after it.
firmware::Esito RigAggiornamento::aggiorna() {
  clic("CmdUpdate");
  mdi->Timer1_Timer();
  // EXPECT and not ASSERT, since a fatal assertion cannot stand in a function that returns a
  // value.
  EXPECT_EQ(ModMain::StatoConnessione, 6);
  clic("CmdOk");
  return firmware()->UltimoEsito();
}

void RigAggiornamento::apriDallaPaginaFile(const std::string& nome) {
  sezione(4);
  auto* f = file();
  ASSERT_TRUE(f->isVisible());
  clic(f->get<gui::KqButton>("CmdApriTutto"));
  auto* elenco = f->get<gui::ListBox>("LstFile");
  QListWidgetItem* voce = nullptr;
  for (int i = 0; i < elenco->count(); ++i)
    if (elenco->item(i)->text().toStdString() == nome) voce = elenco->item(i);
  ASSERT_NE(voce, nullptr) << nome;
  QTest::mouseClick(elenco->viewport(), Qt::LeftButton, {}, elenco->visualItemRect(voce).center());
  clic(f->get<gui::KqButton>("CmdOk"));
  ASSERT_EQ(ModMain::OperazioneRichiesta, 18);
}

bool RigAggiornamento::boot() { return ModBlck::BlocchiEcu[0].RispostaGrezza == ModMain::IdentitaBoot; }

void RigAggiornamentoSeriale::SetUp() {
  PagineTest::SetUp();
  stage = CartellaStage();
  avviaRig({"--set", "expect_image=" + stage + "/bin/KvrQuillon_MKC.frh", "--set", "serial=1111"});
}

QString RigAggiornamentoSeriale::avanzamento() const { return firmware()->get<gui::Label>("LblBackBar")->Caption(); }

std::string IdentificazioneVecchia() {
  std::string id = std::string("\x05\x70\x03\x03\x20\x15", 6) + " KVRQ QN MKC";
  // Six bytes and twelve characters of text make 18; blanks fill the identification up to 38.
  id.resize(38, ' ');
  return ModGlobFunct::StringaInHex(id);
}

std::string RecordS2(int32_t indirizzo, const std::string& dati) {
  std::string b;
  // The count covers what follows it: three address bytes, the data and the checksum. It is one
  // byte, so a record holds at most 251 data bytes.
  b += static_cast<char>(dati.size() + 4);
  b += static_cast<char>((indirizzo >> 16) & 0xFF);
  b += static_cast<char>((indirizzo >> 8) & 0xFF);
  b += static_cast<char>(indirizzo & 0xFF);
  b += dati;
  unsigned somma = 0;
  for (unsigned char c : b) somma += c;
  // The checksum is the ones' complement of the low byte of the sum. For address 0x10005 and data
  // 5A the bytes are 05 01 00 05 5A, their sum is 0x65 and the checksum 0x9A.
  b += static_cast<char>(~somma & 0xFF);
  return "S2" + ModGlobFunct::StringaInHex(b);
}

void PreparaImmagineFlash(const std::string& fileFirmware, const std::vector<int32_t>& chunkPieni) {
  using namespace ModMain;
  FileFirmwareMkc = fileFirmware;
  FileZoneFlashMkb = std::filesystem::path(fileFirmware).replace_filename("Flash_MKB.ini").string();
  ASSERT_TRUE(platform::writeFileBytes(FileZoneFlashMkb, "H00010000 H000103FF\r\n"));
  // The identification this product accepts, in chunk 0; a marked byte in
  // each other chunk.
  std::string id = firmware::IdentificazioneAttesa(2);
  if (id.empty()) id = std::string("\x05\x71\x03\x03\x20\x15 KVRQ QN MKC", 17);
  id.resize(38, ' ');
  std::string righe = "S0030000FC\r\n[AdrFrmwarEcu]\r\n00010000\r\n" + RecordS2(0x10000, id) + "\r\n";
  // Chunk 0x10000 is skipped because it already holds the identification. For another one the mark
  // lies five bytes in: 0x10100 gets 5A at 0x10105.
  for (int32_t a : chunkPieni)
    if (a != 0x10000) righe += RecordS2(a + 5, "\x5A") + "\r\n";
  // The closing S8 record carries the address 0x10000: 04 + 01 + 00 + 00 is 05, and its complement
  // FA is the checksum.
  ASSERT_TRUE(platform::writeFileBytes(fileFirmware, righe + "S804010000FA\r\n"));
  TipoHardware = 2;
  // Reads the file back through the program's own reader, so a malformed image fails here with the
  // reader's reason and not later in the middle of an update.
  ASSERT_EQ(LeggiIdFirmware(2), id) << static_cast<int>(UltimoDifettoImmagine.difetto);
}

}  // namespace fwtest
