#include "app/ModMainAvvio.h"

#include <QPointer>
#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QScreen>
#include <QTimer>
#include <QWidget>
#include <algorithm>
#include <cmath>
#include <filesystem>

#include "core/ClsLingue.h"
#include "core/ConfigIni.h"
#include "core/FirmwareImage.h"
#include "core/ModGlobFunct.h"
#include "core/MessageBoxSink.h"
#include "core/ModLingue.h"
#include "core/ModPipe.h"
#include "ecu/ModBlck.h"
#include "ecu/ModBlckProcedure.h"
#include "ecu/ModBlckTipi.h"
#include "ecu/ModMainEcu.h"
#include "platform/Folder.h"
#include "platform/Process.h"
#include "platform/System.h"
#include "platform/TextFile.h"
#include "gui/Keyboard.h"
#include "gui/MessageBoxes.h"
#include "gui/QtTranslations.h"

namespace fs = std::filesystem;

namespace ModMain {
namespace {

std::string minuscolo(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return s;
}

// The file a running process executes, "" when it cannot be told.
std::string eseguibileDelProcesso(int64_t pid) {
  const QString destinazione = QFileInfo(QStringLiteral("/proc/%1/exe").arg(pid)).symLinkTarget();
  return destinazione.toStdString();
}

std::string percorsoCanonico(const std::string& percorso) {
  std::error_code ec;
  const fs::path p = fs::weakly_canonical(percorso, ec);
  return ec ? percorso : p.string();
}

// Running processes that are this installation's bridge: named as the
// bridge and running its file. A bridge of another installation belongs to
// another program that may be writing an ECU right now; it is left alone.
std::vector<int64_t> bridgeDiQuestaInstallazione() {
  std::vector<int64_t> trovati;
  const std::string nome = minuscolo(NomeBridge);
  const std::string file = percorsoCanonico(PercorsoBridge());
  for (const platform::ProcessInfo& p : platform::listProcesses()) {
    if (minuscolo(p.name) != nome) continue;
    const std::string esegue = eseguibileDelProcesso(p.pid);
    if (!esegue.empty() && percorsoCanonico(esegue) == file) trovati.push_back(p.pid);
  }
  return trovati;
}

bool TestNTSistema() { return ModGlobFunct::TestNT(InfoSistema); }

// Whether the configuration INI was read whole: false when it could not be
// read, or lacks a section the program reads (whole, with its value lines),
// or when its type lists met a line they lack.
bool configurazioneIntegra = true;

// Steps 12 to 14: configuration INI, version thresholds, coefficient files.
void CaricaConfigurazione() {
  configurazioneIntegra =
      LeggiFileConfig(FileConfigurazioneIni, RigheConfigSc) && SezioneMancante(RigheConfigSc).empty();
  ImpostaVersioniEDefault(RigheConfigSc);
  CaricaCoefficienti(CartellaLingue(), TabellaCoefficienti);
}

// Step 16: the identification of the firmware image for TipoHardware.
void CaricaIdFirmware() { FirmwareAtteso = LeggiIdFirmware(TipoHardware); }

// Steps 25 and 26: type lists, tolerances and default files; smoothing
// constants. The type lists report each line they miss in a box naming the
// reader: a file cut short would show a row of them, none saying which
// file. They are gathered into the one box that does.
void CaricaListeConfigurazione() {
  {
    msgbox::Gathered righeMancanti;
    ModBlck::LeggiTipo_Inj_SensLevel_Lambda(RigheConfigSc);
    if (!righeMancanti.boxes().empty()) configurazioneIntegra = false;
  }
  if (!configurazioneIntegra) AvvisaConfigurazioneIlleggibile();
  LeggiCostantiK(RigheConfigSc);
}

}  // namespace

std::string TitoloVariante(Variante variante) {
  switch (variante) {
    case Variante::Gemella:
      return "CorvidVRX_KVR";
    case Variante::EdizionePrecedente:
      return "KVRMKA";
    case Variante::Principale:
      break;
  }
  return "CorvidOBD_KVR";
}

void ElencaFileConfigurazione() {
  NomiConfigurazioniSistema.clear();
  IdConfigurazioniSistema.clear();
  // In name order: the changeover page takes the first template of the ECU's
  // system id, so the map template of a system comes before its line partner.
  const std::string cartella = CartellaLingue();
  for (const std::string& nome : platform::listFiles(cartella)) {
    const std::string& suffisso = SuffissoModelloConfigurazione;
    if (suffisso.empty() || nome.size() <= suffisso.size() ||
        nome.compare(nome.size() - suffisso.size(), suffisso.size(), suffisso) != 0)
      continue;
    int32_t id = 0;
    LeggiSezioneInBlocco(15, (fs::path(cartella) / nome).string(), "[BLK_6]", 47, id);
    NomiConfigurazioniSistema.push_back(nome.substr(0, nome.size() - 4));
    IdConfigurazioniSistema.push_back(id);
  }
}

void ChiudiBridgeAttivi() {
  // Each leftover is ended by its pid and awaited, so none is left when the
  // new bridge opens the port.
  for (int64_t pid : bridgeDiQuestaInstallazione()) {
    if (pid == ModPipe::PidBridge()) continue;
    platform::endProcess(static_cast<pid_t>(pid), 2000);
  }
}

bool BridgeInEsecuzione() {
  if (!TestNTSistema()) return true;
  return ModPipe::BridgeAttivo() || !bridgeDiQuestaInstallazione().empty();
}

void ComunicaNomeProgramma() {
  const std::string proprio = QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName().toStdString();
  const std::string nome = proprio + ".exe";
  // Linux processes carry no extension: the program finds itself under its
  // own name. Without it the bridge keeps no client to watch.
  bool trovato = false;
  if (!proprio.empty()) {
    for (const std::string& p : ModGlobFunct::ElencaProcessi()) {
      if (minuscolo(p) == minuscolo(proprio) || minuscolo(p) == minuscolo(nome)) {
        trovato = true;
        break;
      }
    }
  }
  ModPipe::InviaComando(14, trovato ? nome : std::string(), ModBlck::AttesaPipeUsec);
}

void ImpostaInCima(QWidget* finestra, bool inCima) {
  if (!finestra) return;
  const bool visibile = finestra->isVisible();
  const QRect posto = finestra->geometry();
  finestra->setWindowFlag(Qt::WindowStaysOnTopHint, inCima);
  // Changing a window flag hides the window; it comes back where it was.
  finestra->setGeometry(posto);
  if (visibile) finestra->show();
}

void ImpostaInCimaSeNT(QWidget* finestra, bool inCima) {
  if (TestNTSistema()) ImpostaInCima(finestra, inCima);
}

bool CartellaDocumenti(std::string& cartella) {
  return firmware::ModArchivioDatiInstallatore::CartellaDocumenti(cartella);
}

void PreparaCartellaDati() {
  std::error_code ec;
  std::string documenti;
  if (!CartellaDocumenti(documenti)) {
    CartellaDati = PercorsoBase + "/Data/";
    fs::create_directories(CartellaDati, ec);
    return;
  }
  CartellaDati = documenti + "/KVR_Data/";
  fs::create_directories(CartellaDati, ec);

  // The previous product kept its data two levels above the program folder.
  const std::string precedente = ModGlobFunct::CartellaSuperiore(PercorsoBase) + "/Quillon/DATA";
  if (!fs::is_directory(precedente, ec) || !fs::is_directory(CartellaDati, ec)) return;
  for (const std::string& nome : platform::listFiles(precedente)) {
    std::error_code e2;
    // Files already in the data folder are the user's newer ones: kept.
    fs::copy_file(fs::path(precedente) / nome, fs::path(CartellaDati) / nome, fs::copy_options::skip_existing, e2);
  }
}

namespace {

// The start-up's own texts, after their marker; in English when the
// dictionary lacks them.
const char* const kSezioneAvvio = "[ModMain_Avvio]";
const char* const kTestiAvvioRiserva[] = {
    "",
    "The block definitions file cannot be read: it is missing, empty or damaged. Without it the program "
    "cannot reach the ECU, and it closes. Reinstall the program.",
    "File:",
    "The program's lists of injectors, sensors and settings cannot be read whole: their file is missing, cut "
    "short or damaged. The program goes on, but some lists on its pages may be missing or incomplete. Reinstall "
    "the program.",
    "Folder:"};

std::string testoAvvio(int n) {
  const int lingua = Dizionario.IdLingua() < 0 ? 0 : Dizionario.IdLingua();
  // Without the marker every text after it reads empty: the English stands.
  const std::string t = Dizionario.VoceDizionario(lingua, Dizionario.TrovaMarcatore(kSezioneAvvio) + n);
  return t.empty() ? std::string(kTestiAvvioRiserva[n]) : t;
}

// The two lines that tell the user where to look: the file's name, then
// its folder.
std::string righeFile(const std::string& percorso, const std::string& file, const std::string& cartella) {
  const fs::path p(percorso);
  return "\r\n" + file + " " + p.filename().string() + "\r\n" + cartella + " " + p.parent_path().string();
}

// The markers the pages search in the current language: standing elsewhere
// in another language, or missing, they give that page empty or shifted
// texts. The last of them closes the dictionary, so a cut file lacks it.
const std::vector<std::string> kMarcatoriInOgniLingua = {
    "[Frm_Param]", "[Frm_Matrix]", "[Frm_Retta]",  "[Start_KVR_FRM_MTOP]", "[Frm_SelAlim]",
    "[ABOUT]",     "[Frm_Wizard]", "[FrmTestOBD]", "[ERROR_ECU_max_255]", "[END_ERROR_ECU]"};

}  // namespace

void AvvisaDizionarioIlleggibile() {
  // The dictionary is what is damaged: its own words cannot be trusted.
  msgbox::show(msgbox::Icon::Critical, TitoloProgramma,
               "The language dictionary cannot be read whole: it is missing, empty, cut short or damaged. The "
               "program goes on, but every text it lacks stays empty. Reinstall the program." +
                   righeFile(PercorsoDizionario(), "File:", "Folder:"));
}

void AvvisaDefinizioniIlleggibili() {
  msgbox::show(msgbox::Icon::Critical, TitoloProgramma,
               testoAvvio(1) + righeFile(FileDefinizioniBlocchi, testoAvvio(2), testoAvvio(4)));
}

void AvvisaConfigurazioneIlleggibile() {
  msgbox::show(msgbox::Icon::Critical, TitoloProgramma,
               testoAvvio(3) + righeFile(FileConfigurazioneIni, testoAvvio(2), testoAvvio(4)));
}

void Main(const OpzioniAvvio& opzioni) {
  AvvioInterrotto = false;
  // 1. Product-variant names.
  ImpostaNomiVariante(opzioni.variante);
  TitoloProgramma = TitoloVariante(opzioni.variante);

  // 2. First values of the shared state.
  AvviaVersionePrecedente = 0;
  AggiornamentoFirmwareSuggerito = 0;
  VistaObdMobile = 0;
  ChiudiObdMobile = 0;
  WizardAttivo = 0;
  DiagnosiConclusa = 0;
  InfoObdInAttesa = 0;
  SchedaCorrente = 16;
  TipoHardware = 2;
  EcuVerNewMka = -1;
  EcuVerDatiIn = -1;
  EcuVer2ndGen = -1;
  TaraturaDaArchiviare = 0;
  RecordArchivioDaCancellare = -1;
  ModificaDaArchiviare = 0;

  // 3., 4. Locale and system.
  SeparatoreDecimale = ModGlobFunct::LeggiImpostazioneLocale(0, 14);
  if (SeparatoreDecimale.empty()) SeparatoreDecimale = ".";
  ModGlobFunct::VersioneWindows(InfoSistema);

  // 5. Splash, without waiting. A click ends it at any time, so it is only
  // ever reached through a guarded pointer.
  QPointer<QWidget> splash = Finestre.MostraSplash ? Finestre.MostraSplash() : nullptr;

  // 6. Leftover bridges need the bridge's path, which the paths below give;
  // it depends only on the program's folder and the variant's bridge name.
  CostruisciPercorsi(opzioni.cartellaProgramma);
  if (opzioni.chiudiBridgeAttivi) ChiudiBridgeAttivi();

  // 7.
  RispostaAbilAutoAdat = 0;
  ModBlck::FinestraDisabilitaAdattamento = 0;

  // 8.-10. Base folder, firmware identification address, every path.
  IndirizzoIdFirmware = "00FFE000";
  CostruisciPercorsi(opzioni.cartellaProgramma);

  // 11. This PC's code.
  CodicePc = ModArchivioDatiInstallatore::LeggiCodicePc();

  // 12.-14. Configuration INI, version thresholds, coefficient files.
  CaricaConfigurazione();

  // 15. Data folder.
  PreparaCartellaDati();

  // 16. Firmware identification of the image for the default hardware.
  CaricaIdFirmware();

  // 17. The bridge; a failure is reported there and the start goes on.
  ModPipe::AvviaBridge();

  // 18.-20. Dictionary, interface font, language on the first start.
  Dizionario = ClsLingue();
  Dizionario.SetPathDizionario(PercorsoDizionario());
  Dizionario.SetPathAttualeLingua(PercorsoLinguaCorrente());
  Dizionario.LoadDizionario();
  ModLingue::CaricaFont(FileFont);
  // A dictionary missing, empty or of other content gives no text at all,
  // one cut short none after the cut: said in the program's own words. No
  // language list with nothing in it to choose (it could never be closed).
  const bool dizionarioLetto = !Dizionario.VoceDizionario(0, 0).empty();
  if (!Dizionario.Integro(kMarcatoriInOgniLingua)) AvvisaDizionarioIlleggibile();
  if (dizionarioLetto && Dizionario.IdLingua() == -1 && Finestre.ScegliLingua) Finestre.ScegliLingua();
  gui::applyQtTranslations(Dizionario);

  // 21. Identity of an ECU waiting in its boot loader, until the block
  // definitions give their own at connection.
  std::string boot = "420104210066";
  IdentitaBoot = ModGlobFunct::HexInStringa(boot);

  // 22. Block definitions, pipe and global waits, port type, firmware lists.
  ModBlck::CaricaDefinizioniBlocchi(FileDefinizioniBlocchi);
  // Without its blocks the program could only search for the ECU for ever:
  // the user is told which file, and the program ends.
  AvvioInterrotto = !ModBlck::DefinizioniUtilizzabili();
  if (AvvioInterrotto) {
    AvvisaDefinizioniIlleggibili();
    if (ModPipe::BridgeAttivo()) ModPipe::InviaComando(1, {}, ModBlck::AttesaPipeUsec > 0 ? ModBlck::AttesaPipeUsec : 2000000);
    ModPipe::TerminaBridge();
    if (splash) splash->close();
    return;
  }

  // 23., 24. Introduction to the bridge: own name, close the port, list the
  // USB devices. Their results are not looked at.
  ComunicaNomeProgramma();
  ModPipe::InviaComando(2, std::string(1, '\0'), ModBlck::AttesaPipeUsec);
  ModPipe::InviaComando(5, std::string(1, '\0'), ModBlck::AttesaPipeUsec);

  // 25., 26. Type lists and smoothing constants of the configuration INI.
  CaricaListeConfigurazione();

  // 27., 28.
  PrimoAvvioOffline = 1;
  ImpostaInCimaSeNT(splash, true);

  // 29. Configuration templates.
  ElencaFileConfigurazione();

  // 30. Block 3 value 4 starts as 2 whatever the definitions say. A table
  // without it (short or missing definitions) is left as it is: growing one
  // array alone would break the block's layout.
  if (ModBlck::BlocchiEcu.size() > 3 && ModBlck::BlocchiEcu[3].Valori.size() > 4) {
    ModBlck::BlocchiEcu[3].Valori[4] = 2;
  }

  // 31. The main window; from here the program lives on its timers.
  if (Finestre.CaricaFinestraPrincipale) Finestre.CaricaFinestraPrincipale(splash);
}

int AvviaProgramma(int argc, char** argv, Variante variante) {
  QApplication applicazione(argc, argv);
  // Forms with KeyPreview see the keys before the focused control (Esc to
  // the home page, the service gestures), as every page expects.
  gui::KeyPreviewFilter anteprimaTasti;
  applicazione.installEventFilter(&anteprimaTasti);
  // A box shown under the busy hourglass has the default pointer while it
  // is open, as the error box always had.
  gui::installWidgetSink();
  // On a virtual display nobody sees the program: asked by KVR_PICTURE, it
  // saves its screen there every 2 s, from the splash and the first start's
  // language question on (the timer runs in their waits too).
  QTimer foto;
  const QString fileFoto = qEnvironmentVariable("KVR_PICTURE");
  if (!fileFoto.isEmpty()) {
    QObject::connect(&foto, &QTimer::timeout, [fileFoto] {
      QScreen* schermo = QGuiApplication::primaryScreen();
      if (!schermo) return;
      // Written whole before it takes the name: a viewer never opens half
      // a picture.
      const QString parziale = fileFoto + QStringLiteral(".part");
      if (schermo->grabWindow(0).save(parziale, "PNG")) {
        QFile::remove(fileFoto);
        QFile::rename(parziale, fileFoto);
      }
    });
    foto.start(2000);
  }
  OpzioniAvvio opzioni;
  opzioni.variante = variante;
  opzioni.cartellaProgramma = platform::executableFolder();
  Main(opzioni);
  if (AvvioInterrotto) return 1;
  return applicazione.exec();
}

}  // namespace ModMain
