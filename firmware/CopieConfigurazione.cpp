#include "firmware/CopieConfigurazione.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <ctime>
#include <filesystem>
#include <map>

#include <sys/stat.h>

#include "core/ClsLingue.h"
#include "core/FileCodificati.h"
#include "core/ModGlobFunct.h"
#include "core/ModMain.h"
#include "ecu/EcuText.h"
#include "ecu/ModBlck.h"
#include "ecu/ModBlckProcedure.h"
#include "platform/Folder.h"
#include "platform/TextFile.h"

namespace firmware {

namespace fs = std::filesystem;

namespace {

constexpr char kTestaObd[] = "[OBD]\r\n";
constexpr char kTestaSalvato[] = "[SAVED]\r\n";
constexpr size_t kLunghezzaIstante = 15;  // "20240506-060512"

std::string istanteDi(std::time_t t) {
  std::tm tm{};
  localtime_r(&t, &tm);
  char buf[32];
  std::strftime(buf, sizeof buf, "%Y%m%d-%H%M%S", &tm);
  return buf;
}

bool istanteValido(const std::string& s) {
  if (s.size() != kLunghezzaIstante || s[8] != '-') return false;
  for (size_t i = 0; i < s.size(); ++i)
    if (i != 8 && !std::isdigit(static_cast<unsigned char>(s[i]))) return false;
  return true;
}

// When the file was last written, as a clock reading; "" when it is not there.
std::string istanteFile(const std::string& file) {
  struct stat st {};
  if (::stat(file.c_str(), &st) != 0) return {};
  return istanteDi(st.st_mtime);
}

std::string voce(int n) {
  const auto& d = ModMain::Dizionario;
  const int lingua = d.IdLingua() < 0 ? 0 : d.IdLingua();
  return d.VoceDizionario(lingua, d.TrovaMarcatore("[FrmSalvaAprifile]") + n);
}

// A pending file: the OBD flag the vehicle had, when it was saved and the
// configuration. Files of before the time was kept have none.
struct Sospeso {
  bool obd = false;
  std::string istante;
  std::string configurazione;
};

bool sospesoDaByte(const std::string& bytes, Sospeso& s) {
  const size_t testa = sizeof kTestaObd - 1;
  if (bytes.size() < testa + 3 || bytes.compare(0, testa, kTestaObd) != 0) return false;
  s.obd = bytes[testa] == '1';
  size_t inizio = testa + 3;
  const size_t salvato = sizeof kTestaSalvato - 1;
  if (bytes.compare(inizio, salvato, kTestaSalvato) == 0 && bytes.size() >= inizio + salvato + kLunghezzaIstante + 2 &&
      istanteValido(bytes.substr(inizio + salvato, kLunghezzaIstante))) {
    s.istante = bytes.substr(inizio + salvato, kLunghezzaIstante);
    inizio += salvato + kLunghezzaIstante + 2;
  }
  s.configurazione = bytes.substr(inizio);
  return true;
}

bool leggiSospeso(const std::string& seriale, Sospeso& s) {
  const auto bytes = platform::readFileBytes(FileInSospeso(seriale));
  return bytes && sospesoDaByte(*bytes, s);
}

std::string unisci(const std::vector<std::string>& righe) {
  std::string t;
  for (size_t k = 0; k < righe.size(); ++k) t += (k ? "\r\n" : "") + righe[k];
  return t;
}

// Block 2 of a "[BLK_2]" line, decoded; false for a line that is none.
bool blocco2(const std::string& riga, BloccoEcu& b, std::string& risposta) {
  if (ModBlck::BlocchiEcu.size() <= 2) return false;
  risposta = ModBlck::RispostaDaHex(riga);
  if (risposta.size() < 6) return false;
  b = ModBlck::BlocchiEcu[2];
  ModBlck::DecodificaBlocco(risposta, b);
  return b.Valori.size() > 2;
}

// The sections of a configuration, without the header and the note, which
// two saves of the same configuration do not share. `senzaObd`: block 2
// with its OBD flag off, as an update saves it.
std::map<std::string, std::string> sezioni(const std::string& configurazione, bool senzaObd = false) {
  auto s = ModMain::LeggiSezioni(ModBlck::RigheDaByte(configurazione));
  s.erase("[INFO]");
  s.erase("[NOTE]");
  BloccoEcu b;
  std::string r;
  if (auto it = s.find("[BLK_2]"); senzaObd && it != s.end() && blocco2(it->second, b, r)) {
    b.Valori[2] &= ~0x04;
    it->second.clear();
    for (int32_t v : b.Valori) it->second += std::to_string(v) + " ";
  }
  return s;
}

// The configuration with the OBD flag the vehicle had: the update saves it
// off for the reflash, and a copy opened later must not switch the
// adaptation off behind the user's back.
std::string conObd(const std::string& configurazione, bool obd) {
  if (!obd) return configurazione;
  bool codificato = false;
  std::vector<std::string> righe = ModBlck::RigheDaByte(configurazione, &codificato);
  if (codificato) return configurazione;
  for (size_t i = 0; i + 1 < righe.size(); ++i) {
    // The note's line is text, whatever it reads.
    if (righe[i] == "[NOTE]") {
      ++i;
      continue;
    }
    if (righe[i] != "[BLK_2]") continue;
    BloccoEcu b;
    std::string r;
    if (!blocco2(righe[i + 1], b, r) || (b.Valori[2] & 0x04) != 0) return configurazione;
    b.Valori[2] |= 0x04;
    righe[i + 1] = ModGlobFunct::StringaInHex(ModBlck::ComponiRispostaBlocco(b, static_cast<uint8_t>(r[3])));
    return unisci(righe);
  }
  return configurazione;
}

// The production record a configuration was saved with.
std::string rispostaBlocco5(const std::map<std::string, std::string>& s) {
  const auto it = s.find("[COLL]");
  return it == s.end() ? std::string() : ModBlck::RispostaDaHex(it->second);
}

// The serial number of a production record, as the ECU's page shows it
// (block 5 value 0); "" for a record without serial.
std::string numeroSerie(const std::string& risposta) {
  if (SerialeProduzione(risposta).empty() || ModBlck::BlocchiEcu.size() <= 5) return {};
  BloccoEcu b = ModBlck::BlocchiEcu[5];
  ModBlck::DecodificaBlocco(risposta, b);
  return b.Valori.empty() ? std::string() : std::to_string(b.Valori[0]);
}

// The same from the words SerialeProduzione gives, as a record whose data
// begin with them.
std::string numeroSerieDaSeriale(const std::string& seriale) {
  if (seriale.empty()) return {};
  std::string dati = ecutext::hexToBytes(seriale);
  if (dati.empty()) return {};
  dati.resize(16, '\0');
  std::string r = std::string("\x42\x01", 2) + static_cast<char>(dati.size() + 4) + std::string("\x30\x00", 2) + dati;
  r += static_cast<char>(ModBlck::CalcolaXor(r));
  return numeroSerie(r);
}

// The note line replaced by what the copy is; an encoded file is copied as
// it is.
std::string conNota(const std::string& configurazione, const std::string& nota) {
  bool codificato = false;
  std::vector<std::string> righe = ModBlck::RigheDaByte(configurazione, &codificato);
  if (codificato) return configurazione;
  for (size_t i = 0; i + 1 < righe.size() && i < 4; ++i) {
    if (righe[i] != "[NOTE]") continue;
    righe[i + 1] = ModMain::NotaSuUnaRiga(nota);
    return unisci(righe);
  }
  return configurazione;
}

struct Copia {
  std::string percorso;
  std::string istante;
  // The ECU it is of: the words of its production record, or "#" and the
  // serial number of its name when it holds no record; "" for none.
  std::string ecu;
  std::map<std::string, std::string> sezioni;
  std::map<std::string, std::string> sezioniSenzaObd;
};

std::vector<Copia> copie() {
  std::vector<Copia> v;
  if (ModMain::CartellaDati.empty()) return v;
  for (const std::string& nome : platform::listFiles(ModMain::CartellaDati)) {
    Copia c;
    std::string numero;
    if (!NomeDiCopia(nome, &numero, &c.istante)) continue;
    c.percorso = (fs::path(ModMain::CartellaDati) / nome).string();
    const auto bytes = platform::readFileBytes(c.percorso);
    if (!bytes) continue;
    c.sezioni = sezioni(*bytes);
    c.sezioniSenzaObd = sezioni(*bytes, true);
    c.ecu = SerialeProduzione(rispostaBlocco5(c.sezioni));
    if (c.ecu.empty() && !numero.empty() && c.sezioni.find("[COLL]") == c.sezioni.end()) c.ecu = "#" + numero;
    v.push_back(std::move(c));
  }
  // Newest first; of one second, the later name first.
  std::sort(v.begin(), v.end(), [](const Copia& a, const Copia& b) {
    return a.istante != b.istante ? a.istante > b.istante : a.percorso > b.percorso;
  });
  return v;
}

// Only the newest `quante` copies of the ECU stay; never the last one, nor
// the copy of the backup still pending for it, nor any of an ECU without
// serial.
void pota(const std::string& ecu, int quante) {
  if (ecu.empty()) return;
  Sospeso s;
  const bool inSospeso = ecu[0] != '#' && leggiSospeso(ecu, s);
  int tenute = 0;
  std::error_code ec;
  for (const Copia& c : copie()) {
    if (c.ecu != ecu) continue;
    if (tenute < std::max(quante, 1) || (inSospeso && c.istante == s.istante)) {
      ++tenute;
      continue;
    }
    fs::remove(c.percorso, ec);
  }
}

// The copy holding this configuration, or a new one named by `istante`
// (then the ECU's copies cut to `quante`); "" when none could be written.
// `senzaObd`: the OBD flag the vehicle had is not known, and a copy that
// differs from it in that flag alone holds it.
std::string copiaDi(const std::string& configurazione, const std::string& seriale, const std::string& istante,
                    bool senzaObd, int quante = kCopiePerEcu) {
  if (ModMain::CartellaDati.empty() || ModMain::EstensioneFileConfigurazione.empty()) return {};
  const auto mie = sezioni(configurazione);
  const auto confronto = sezioni(configurazione, senzaObd);
  for (const Copia& c : copie())
    if ((senzaObd ? c.sezioniSenzaObd : c.sezioni) == confronto) return c.percorso;
  const std::string r5 = rispostaBlocco5(mie);
  std::string ecu = SerialeProduzione(r5);
  std::string numero = ecu.empty() ? std::string() : numeroSerie(r5);
  if (ecu.empty() && mie.find("[COLL]") == mie.end() && !seriale.empty()) {
    numero = numeroSerieDaSeriale(seriale);
    ecu = numero.empty() ? std::string() : "#" + numero;
  }
  const std::string quando = istanteValido(istante) ? istante : Adesso();
  const fs::path cartella(ModMain::CartellaDati);
  std::string nome = NomeCopia(numero, quando);
  std::error_code ec;
  for (int n = 2; fs::exists(cartella / nome, ec); ++n) {
    const fs::path p(NomeCopia(numero, quando));
    nome = p.stem().string() + " (" + std::to_string(n) + ")" + p.extension().string();
  }
  const std::string percorso = (cartella / nome).string();
  if (!platform::writeFileBytes(percorso, conNota(configurazione, DescrizioneCopia(nome)))) return {};
  pota(ecu, quante);
  return percorso;
}

}  // namespace

// ---- The pending backup ----

std::string SerialeProduzione(const std::string& r) {
  // The production record's first six words (serial, lot, week, year,
  // client, line); the cylinder count and the hardware bits after them are
  // settings that change.
  if (!ModBlck::RispostaBenFormata(r) || r.size() < 5 + 12 + 1) return {};
  const std::string parole = r.substr(5, 12);
  // A record never written tells one ECU from no other.
  if (parole == std::string(12, '\0') || parole == std::string(12, '\xFF')) return {};
  return ModGlobFunct::StringaInHex(parole);
}

std::string FileInSospeso(const std::string& seriale) {
  const fs::path p(ModMain::FileBackupConfigurazione);
  return (p.parent_path() / (p.stem().string() + "-" + (seriale.empty() ? "noserial" : seriale) + ".pen")).string();
}

bool RitiraInSospeso(const std::string& seriale) {
  const fs::path p(FileInSospeso(seriale));
  std::error_code ec;
  if (!fs::is_regular_file(p, ec)) return true;
  const auto bytes = platform::readFileBytes(p.string());
  if (!bytes) return false;
  Sospeso s;
  if (sospesoDaByte(*bytes, s) &&
      !copiaDi(conObd(s.configurazione, s.obd), seriale, s.istante.empty() ? istanteFile(p.string()) : s.istante, false)
           .empty()) {
    fs::remove(p, ec);
    return !ec;
  }
  // No copy of it could be made (a file this program did not write, or a
  // data folder that refuses it): it is never deleted, but kept beside
  // under a dated name, which needs no room.
  fs::path dest = p.parent_path() / (p.stem().string() + "-" + Adesso() + p.extension().string());
  for (int n = 2; fs::exists(dest, ec); ++n)
    dest = p.parent_path() / (p.stem().string() + "-" + Adesso() + "-" + std::to_string(n) + p.extension().string());
  fs::rename(p, dest, ec);
  return !ec;
}

void RitiraInSospesoEcuCollegata() {
  const BloccoEcu* b5 = ModBlck::BlocchiEcu.size() > 5 ? &ModBlck::BlocchiEcu[5] : nullptr;
  const std::string seriale = b5 ? SerialeProduzione(b5->RispostaGrezza) : std::string();
  if (!seriale.empty()) RitiraInSospeso(seriale);
}

void InstallaRitiroInSospeso() { ModMain::ConfigurazioneVerificata = [] { RitiraInSospesoEcuCollegata(); }; }

bool LeggiInSospeso(const std::string& seriale, bool& obd, std::string& configurazione) {
  Sospeso s;
  if (!leggiSospeso(seriale, s)) return false;
  obd = s.obd;
  configurazione = s.configurazione;
  return true;
}

bool ScriviInSospeso(const std::string& seriale, bool obd, const std::string& configurazione) {
  // Not even one that cannot be read is replaced.
  std::error_code ec;
  if (fs::exists(FileInSospeso(seriale), ec)) return false;
  // One clock reading for the backup and its copy: the page that asks about
  // the backup names the time the copy is called by.
  const std::string istante = Adesso();
  if (!platform::writeFileBytes(FileInSospeso(seriale), std::string(kTestaObd) + (obd ? "1" : "0") + "\r\n" +
                                                            kTestaSalvato + istante + "\r\n" + configurazione))
    return false;
  copiaDi(conObd(configurazione, obd), seriale, istante, false);
  return true;
}

std::string QuandoScritto(const std::string& file) {
  Sospeso s;
  if (const auto bytes = platform::readFileBytes(file); bytes && sospesoDaByte(*bytes, s) && !s.istante.empty())
    return IstanteInTesto(s.istante);
  return IstanteInTesto(istanteFile(file));
}

// ---- The copies in the user's data folder ----

std::string Adesso() { return istanteDi(std::chrono::system_clock::to_time_t(std::chrono::system_clock::now())); }

std::string IstanteInTesto(const std::string& i) {
  if (!istanteValido(i)) return {};
  return i.substr(6, 2) + "/" + i.substr(4, 2) + "/" + i.substr(0, 4) + " " + i.substr(9, 2) + ":" + i.substr(11, 2);
}

std::string NomeCopia(const std::string& numeroSerie, const std::string& i) {
  std::string nome = "ECU ";
  if (!numeroSerie.empty()) nome += numeroSerie + " ";
  if (istanteValido(i))
    nome += i.substr(0, 4) + "-" + i.substr(4, 2) + "-" + i.substr(6, 2) + " " + i.substr(9, 2) + "." + i.substr(11, 2) +
            "." + i.substr(13, 2);
  return nome + "." + ModMain::EstensioneFileConfigurazione;
}

bool NomeDiCopia(const std::string& nome, std::string* numeroSerie, std::string* istante) {
  // ECU [serial ]YYYY-MM-DD HH.MM.SS[ (n)].ext
  const std::string e = "." + ModMain::EstensioneFileConfigurazione;
  auto maiuscolo = [](std::string s) {
    for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
  };
  if (nome.size() <= e.size() || maiuscolo(nome.substr(nome.size() - e.size())) != maiuscolo(e) ||
      nome.compare(0, 4, "ECU ") != 0)
    return false;
  std::string resto = nome.substr(4, nome.size() - 4 - e.size());
  std::string numero;
  size_t k = 0;
  while (k < resto.size() && std::isdigit(static_cast<unsigned char>(resto[k]))) ++k;
  if (k < resto.size() && resto[k] == ' ' && k > 0) {
    numero = resto.substr(0, k);
    resto = resto.substr(k + 1);
  }
  if (const size_t p = resto.find(" ("); p != std::string::npos && resto.back() == ')') resto = resto.substr(0, p);
  // "2024-05-06 06.05.12"
  if (resto.size() != 19 || resto[4] != '-' || resto[7] != '-' || resto[10] != ' ' || resto[13] != '.' || resto[16] != '.')
    return false;
  const std::string i = resto.substr(0, 4) + resto.substr(5, 2) + resto.substr(8, 2) + "-" + resto.substr(11, 2) +
                        resto.substr(14, 2) + resto.substr(17, 2);
  if (!istanteValido(i)) return false;
  if (numeroSerie) *numeroSerie = numero;
  if (istante) *istante = i;
  return true;
}

std::string DescrizioneCopia(const std::string& nome) {
  std::string numero, istante;
  if (!NomeDiCopia(nome, &numero, &istante)) return {};
  const std::string di = numero.empty() ? voce(27) : voce(25) + " " + numero;
  return di + ", " + voce(26) + " " + IstanteInTesto(istante) + ".";
}

std::string CopiaBackupNeiDati(const std::string& configurazione) {
  // The pending backup that holds it gives the time it was saved.
  const auto mie = sezioni(configurazione);
  const std::string seriale = SerialeProduzione(rispostaBlocco5(mie));
  Sospeso s;
  if (leggiSospeso(seriale, s) && sezioni(s.configurazione) == mie)
    return copiaDi(conObd(configurazione, s.obd), seriale,
                   s.istante.empty() ? istanteFile(FileInSospeso(seriale)) : s.istante, false);
  return copiaDi(configurazione, seriale, std::string(), true);
}

void ConservaBackup(const std::string& percorso, int quante, bool obd) {
  std::error_code ec;
  if (!fs::is_regular_file(percorso, ec)) return;
  const auto bytes = platform::readFileBytes(percorso);
  if (!bytes) return;
  copiaDi(conObd(*bytes, obd), std::string(), istanteFile(percorso), !obd, quante);
}

std::vector<std::string> CopieDellEcu(const std::string& seriale) {
  const std::string numero = numeroSerieDaSeriale(seriale);
  std::vector<std::string> v;
  for (const Copia& c : copie())
    if (c.ecu == seriale || (!numero.empty() && c.ecu == "#" + numero)) v.push_back(c.percorso);
  return v;
}

}  // namespace firmware
