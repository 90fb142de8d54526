// The offline loader of a configuration file into the in-memory image, and
// what the main window says about configuration files: a load that broke
// off, and offline edits a full read would replace.
#include <filesystem>
#include <map>

#include "core/FileCodificati.h"
#include "core/MessageBoxSink.h"
#include "core/ModGlobFunct.h"
#include "core/ModLingue.h"
#include "core/ModMain.h"
#include "ecu/ModBlck.h"
#include "ecu/ModBlckProcedure.h"
#include "mainwindow/MDIFrm.h"
#include "mainwindow/ModBlckImmagine.h"

namespace mainwindow {

namespace {

// One ECU answer frame: start, address, length, command, status, data, XOR.
// Complete when it has its header and checksum and exactly the bytes its
// length byte says (a longer text is no answer the ECU could have sent).
bool tramaCompleta(const std::string& t) {
  return t.size() >= 6 && t.size() == static_cast<size_t>(static_cast<uint8_t>(t[2])) + 2;
}

std::string daHex(const std::string& valore) {
  std::string h = valore;
  return ModGlobFunct::HexInStringa(h);
}

struct SezioneBlocco {
  const char* chiave;
  size_t blocco;
  bool anche53;
};

const SezioneBlocco kBlocchiPrima[] = {
    {"[FW]", 0, false},          {"[COLL]", 5, false},         {"[BLK_1]", 1, false},
    {"[BLK_2]", 2, false},       {"[BLK_3]", 3, false},        {"[BLK_6]", 15, false},
    {"[BLK_DINST]", 17, false},  {"[RIT_COM]", 6, false},      {"[COM_GAS]", 8, true},
    {"[COM_RID]", 7, true},      {"[COM_PRESS]", 9, true},     {"[COM_SMAG]", 13, true},
    {"[COM_MULTIAIR]", 16, true}, {"[EMULA_LAMBDA]", 11, false}, {"[OBD_DATA]", 12, true},
    {"[OBD_DATA_DAT2]", 14, true}, {"[ERROR_ECU]", 4, false},   {"[FREEZE_FRAME]", 10, false},
};
const SezioneBlocco kBlocchiDopo[] = {
    {"[OBD_DATA_DAT3]", 19, false}, {"[OBD_DATA_VAR]", 18, false},
    {"[OBD_ERR]", 20, false},       {"[OBD_INFO_ERR]", 21, false},
};

const char* const kChiaviAltre[] = {
    "[MAP_0]", "[MAP_1]", "[MAP_2]", "[MAP_3]", "[MAP_4]", "[BLK_5]",
    "[TBenz]", "[TGas]", "[TRisult]", "[TIsto]", "[TBenzExt]", "[TGasExt]", "[TRisultExt]", "[TIstoExt]",
    "[BitBloccaMappa]", "[VET_RPM_0]", "[VET_RPM_1]", "[VET_TINJ_0]", "[VET_TINJ_1]"};

void caricaBlocco(const SezioneBlocco& s, const std::string& valore, int32_t codice) {
  if (valore.empty() || (codice != 18 && !(codice == 53 && s.anche53))) return;
  if (s.blocco >= ModBlck::BlocchiEcu.size()) return;
  const std::string risposta = daHex(valore);
  // A frame cut short, or hex that does not read, would mix old and new
  // values in the block: the block keeps its image instead.
  if (!tramaCompleta(risposta)) return;
  BloccoEcu& b = ModBlck::BlocchiEcu[s.blocco];
  b.RispostaGrezza = s.blocco == 0 ? risposta.substr(5, risposta.size() - 6) : risposta;
  ModBlck::DecodificaBlocco(risposta, b);
  if (s.blocco == 3)
    ModBlck::FattoreRpm = ModBlck::CalcolaFattoreRpm(ModBlck::ValoreBlocco(3, 1), ModBlck::ValoreBlocco(3, 0));
  if (s.blocco == 17 && ModArchivioDatiInstallatore::ConvertiArchivio)
    ModArchivioDatiInstallatore::ConvertiArchivio(true);
}

// The data bytes of one axis chunk (frame without its 5 header bytes and
// XOR); empty when the chunk is missing or too short to hold any.
std::string datiAsse(const std::string& valore) {
  if (valore.size() < 12) return {};
  return daHex(valore.substr(10, valore.size() - 12));
}

template <size_t N>
void caricaVettore(const std::string& pezzo0, const std::string& pezzo1, std::array<uint8_t, N>& vettore) {
  const std::string dati = datiAsse(pezzo0) + datiAsse(pezzo1);
  for (size_t i = 0; i < N && i < dati.size(); ++i) vettore[i] = static_cast<uint8_t>(dati[i]);
}

}  // namespace

void MDIFrm::CaricaFileConfigurazione(int32_t& CodiceOperazione, std::string& NomeFile) {
  using namespace ModBlck;
  if (!ModGlobFunct::EsisteFile(NomeFile)) return;
  // One read, and the lines checked are the lines loaded: the same check as
  // a load into the ECU, so a file that is not a whole configuration of
  // this product changes nothing of the image.
  const ModBlck::FileTesto file = ModMain::LeggiFileConfigurazione(NomeFile);
  const std::vector<std::string>& righe = file.righe;
  ModMain::UltimoFileRifiutato = ModMain::ControllaFileConfigurazione(file);
  if (ModMain::UltimoFileRifiutato.stato != ModMain::StatoFileConfigurazione::Integro) {
    ModMain::SuffissoTitolo.clear();
    AvvisoFileRifiutato(ModMain::UltimoFileRifiutato, NomeFile, false);
    return;
  }

  std::map<std::string, std::string> valori;
  for (const auto& s : kBlocchiPrima) valori[s.chiave];
  for (const auto& s : kBlocchiDopo) valori[s.chiave];
  for (const char* k : kChiaviAltre) valori[k];
  for (size_t i = 0; i < righe.size(); ++i) {
    auto it = valori.find(righe[i]);
    if (it == valori.end()) continue;
    // A key on the last line has no value: it counts as missing.
    it->second = i + 1 < righe.size() ? righe[i + 1] : std::string();
    ++i;
  }
  const int32_t codice = CodiceOperazione;

  for (const auto& s : kBlocchiPrima) caricaBlocco(s, valori[s.chiave], codice);

  if (codice == 18) {
    // The map changes only with all its 552 bytes: 110 from each of the
    // first four chunks and 112 from the last, each chunk a complete frame.
    std::string mappa;
    bool completa = true;
    for (int n = 0; n <= 4; ++n) {
      const std::string risposta = daHex(valori["[MAP_" + std::to_string(n) + "]"]);
      const size_t dati = n == 4 ? 112 : 110;
      if (risposta.size() < dati + 6) {
        completa = false;
        break;
      }
      mappa += risposta.substr(5, dati);
    }
    if (completa) {
      for (int c = 0; c < kColonneMappa; ++c)
        for (int r = 0; r < kRigheMappa; ++r)
          MappaIniezione[static_cast<size_t>(r)][static_cast<size_t>(c)] =
              static_cast<uint8_t>(mappa[static_cast<size_t>(23 * c + r)]);
    }
    // The configuration bytes need the header, all sixteen data bytes and
    // the checksum: a frame one byte short would give its XOR as byte 15.
    const std::string blk5 = daHex(valori["[BLK_5]"]);
    if (blk5.size() >= 22)
      for (size_t i = 0; i < 16; ++i) ByteConfigurazione[i] = static_cast<uint8_t>(blk5[i + 5]);

    struct {
      const char* chiave;
      std::string* tabella;
    } tabelle[] = {{"[TRisult]", &TabellaTRisult},       {"[TGas]", &TabellaTGas},
                   {"[TBenz]", &TabellaTBenz},           {"[TIsto]", &TabellaTIsto},
                   {"[TRisultExt]", &TabellaTRisultExt}, {"[TGasExt]", &TabellaTGasExt},
                   {"[TBenzExt]", &TabellaTBenzExt},     {"[TIstoExt]", &TabellaTIstoExt},
                   {"[BitBloccaMappa]", &MascheraCelleBloccate}};
    for (auto& t : tabelle) {
      const std::string& v = valori[t.chiave];
      if (v.empty()) continue;
      const std::string dati = daHex(v);
      if (!dati.empty()) *t.tabella = dati;
    }

    caricaVettore(valori["[VET_RPM_0]"], valori["[VET_RPM_1]"], VettoreRpm);
    caricaVettore(valori["[VET_TINJ_0]"], valori["[VET_TINJ_1]"], VettoreTInj);
    VerificaAssi(VettoreRpm, VettoreTInj, AsseRpm, AsseTInj, true);
    if (ModMain::SchedaCorrente == 12) {
      if (PaginaMDI* p = Form("FrmMatrix")) p->CaricaAssiInMatrice();
    } else if (ModMain::SchedaCorrente == 19) {
      if (PaginaMDI* p = Form("FRM_KVRCarburazione")) p->CaricaAssiInMatrice();
    }
    if (completa && ModRetta::LeggiRettaDaMatrice) ModRetta::LeggiRettaDaMatrice();
  }

  for (const auto& s : kBlocchiDopo) caricaBlocco(s, valori[s.chiave], codice);

  if (PaginaMDI* p = Form("FrmError")) {
    p->VisualizzaErrori();
    p->AggiornaVisualizzazioni(true);
  }
  if (PaginaMDI* p = Form("FrmInjSetPopUp")) p->AggiornaSelezioni(true);
  if (PaginaMDI* p = Form("FrmSeqInj")) p->AggiornaSelezioni(true);
}

namespace {

const char* const kSezioneFile = "[MDIFrm_File]";

const char* const kTestiFileRiserva[] = {
    "",
    "The configuration file was not loaded completely: the ECU may now hold only part of it. Load the file again.",
    "The configuration holds changes made offline that are not saved in a file, and reading the ECU replaces them. "
    "Save them to a configuration file first?",
    "The changes could not be saved, so the ECU is not read. File:",
    "The configuration holds changes made offline that are not saved in a file, and they are lost when the program "
    "closes. Save them to a configuration file first?",
    "The changes could not be saved, so the program stays open. File:",
    "The configuration holds changes made offline that are not saved in a file, and the file opened replaces them. "
    "Save them to a configuration file first?",
    "The changes could not be saved, so the file is not opened. File:"};

// The question and the failed save's message of each moment that would
// drop the offline edits.
struct TestiSostituzione {
  int domanda, nonSalvate;
};
constexpr TestiSostituzione kTestiSostituzione[] = {{2, 3}, {4, 5}, {6, 7}};

// The texts of a file refused whole, after their own marker.
const char* const kSezioneFileRifiutato = "[MDIFrm_FileRifiutato]";
constexpr int kNonCaricatoEcu = 4;
constexpr int kNonCaricatoOffline = 5;
constexpr int kVoceFile = 6;
constexpr int kVoceSezione = 7;
constexpr int kVuoto = 8;
constexpr int kNonConfigurazione = 9;
constexpr int kIlleggibile = 10;
constexpr int kPredefinito = 11;
const char* const kTestiRifiutoRiserva[] = {
    "",
    "The configuration file is damaged: one of its sections does not hold sound ECU data.",
    "The configuration file is cut short: part of the configuration is missing.",
    "The configuration file was made for another product.",
    "The file was not loaded and nothing was written: the ECU keeps the configuration it had.",
    "The file was not loaded: the configuration shown has not changed.",
    "File:",
    "Section:",
    "The file is empty.",
    "The file is not a configuration file.",
    "The file could not be read."};

int testoMotivo(ModMain::StatoFileConfigurazione stato) {
  using S = ModMain::StatoFileConfigurazione;
  switch (stato) {
    case S::Troncato: return 2;
    case S::AltroProdotto: return 3;
    case S::Vuoto: return kVuoto;
    case S::NonConfigurazione: return kNonConfigurazione;
    case S::Illeggibile: return kIlleggibile;
    case S::Integro:
    case S::Danneggiato: break;
  }
  return 1;
}

}  // namespace

void MDIFrm::AvvisoFileRifiutato(const ModMain::ControlloFileConfigurazione& controllo, const std::string& percorso,
                                 bool collegato) const {
  auto voce = [this](int n) { return gui::textAfterMarker(Dizionario(), kSezioneFileRifiutato, n, kTestiRifiutoRiserva[n]); };
  std::string testo = voce(testoMotivo(controllo.stato)) + "\r\n" + voce(collegato ? kNonCaricatoEcu : kNonCaricatoOffline) + "\r\n\r\n" +
                      voce(kVoceFile) + " " + percorso;
  // The file opened is sound; the default one it takes sections from is not.
  if (!controllo.predefinito.empty()) {
    const std::string predefinito = gui::textAfterMarker(Dizionario(), kSezioneFileRifiutato, kPredefinito);
    testo = predefinito + "\r\n" + voce(collegato ? kNonCaricatoEcu : kNonCaricatoOffline) + "\r\n\r\n" +
            voce(kVoceFile) + " " + percorso + "\r\n" + voce(kVoceFile) + " " + controllo.predefinito;
  }
  if (!controllo.sezione.empty()) testo += "\r\n" + voce(kVoceSezione) + " " + controllo.sezione;
  msgbox::show(msgbox::Icon::Warning, ModMain::TitoloProgramma, testo);
}

std::string MDIFrm::TestoFile(int n) const {
  const bool conRiserva = n > 0 && n < static_cast<int>(std::size(kTestiFileRiserva));
  return gui::textAfterMarker(Dizionario(), kSezioneFile, n, conRiserva ? kTestiFileRiserva[n] : "");
}

bool MDIFrm::SostituzioneConsentita(Sostituzione s) {
  // An edit asked offline and not served yet is in the image already (a
  // grid's paste writes the map at once): it counts as one. A file waiting
  // to be opened is no edit.
  const int32_t inAttesa = ModMain::OperazioneRichiesta;
  const bool inSospeso = ModMain::StatoConnessione == 4 && inAttesa != 18 && ModificaOffline(inAttesa);
  if (!ModMain::ModificheOfflineNonSalvate && !inSospeso) return true;
  const TestiSostituzione& t = kTestiSostituzione[static_cast<int>(s)];
  // The flag stays until something has replaced the image: a search that
  // ends offline again keeps the edits, and asks again next time.
  if (msgbox::show(msgbox::Icon::Question, ModMain::TitoloProgramma, TestoFile(t.domanda), msgbox::Buttons::YesNo) !=
      msgbox::Yes)
    return true;
  const QString scelto = ScegliFileModificheOffline ? ScegliFileModificheOffline(this) : QString();
  if (scelto.isEmpty()) return false;
  std::string percorso = ModLingue::TestoProdotto(scelto);
  // A name typed without an extension is still a configuration file.
  if (std::filesystem::path(percorso).extension().empty()) percorso += "." + ModMain::EstensioneFileConfigurazione;
  if (ModMain::SalvaMemoriaSuFile(percorso)) return true;
  msgbox::show(msgbox::Icon::Critical, ModMain::TitoloProgramma, TestoFile(t.nonSalvate) + "\r\n" + percorso);
  return false;
}

}  // namespace mainwindow
