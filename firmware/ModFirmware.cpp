#include "firmware/ModFirmware.h"

#include <algorithm>
#include <filesystem>

#include "core/FileCodificati.h"
#include "core/ModGlobFunct.h"
#include "core/ModMain.h"
#include "core/ModPipe.h"
#include "ecu/EcuText.h"
#include "ecu/GlobaliProcedure.h"
#include "ecu/ModBlck.h"
#include "ecu/ModBlckProcedure.h"
#include "ecu/ModMainEcu.h"
#include "mainwindow/GlobaliFinestra.h"
#include "platform/TextFile.h"

namespace firmware {

namespace fs = std::filesystem;

// ---- Identification ----

Confronto ConfrontaVersioni(const std::string& e, const std::string& f, const std::string& boot) {
  using namespace ModMain;
  if (f == kIdFirmwareNonValido || e.empty()) return Confronto::NessunaImmagine;
  const int32_t maE = ByteVersione1(e), maF = ByteVersione1(f);
  const int32_t miE = ByteVersione2(e), miF = ByteVersione2(f);
  if ((miE < miF && maE == maF) || maE < maF || (!boot.empty() && e == boot)) return Confronto::EcuPiuVecchia;
  if (maE != maF || miE != miF) return Confronto::EcuPiuNuova;
  const int32_t gE = ByteVersione3(e), gF = ByteVersione3(f);
  const int32_t mE = ByteVersione4(e), mF = ByteVersione4(f);
  const int32_t aE = ValoreHexVersione(e), aF = ValoreHexVersione(f);
  auto prima = [](int32_t g1, int32_t m1, int32_t a1, int32_t g2, int32_t m2, int32_t a2) {
    return (m1 == m2 && a1 == a2 && g1 < g2) || (m1 < m2 && a1 == a2) || a1 < a2;
  };
  if (prima(gE, mE, aE, gF, mF, aF)) return Confronto::BuildPiuVecchia;
  if (prima(gF, mF, aF, gE, mE, aE)) return Confronto::BuildPiuNuova;
  return Confronto::StessaBuild;
}

// ---- Firmware source ----

std::vector<std::string> IndirizziDaRighe(const std::vector<std::string>& righe) {
  std::vector<std::string> lista{std::string()};
  for (const std::string& r : righe) {
    if (r.compare(0, 2, "S2") != 0) continue;
    const std::string a = r.size() > 4 ? r.substr(4, 6) : std::string();
    if (lista.size() == 1 && lista[0].empty()) lista[0] = a;
    else lista.push_back(a);
  }
  return lista;
}

std::string ParoleIdentificazione(const std::string& id) {
  std::string parole;
  size_t i = std::min<size_t>(6, id.size());
  while (i < id.size()) {
    while (i < id.size() && id[i] == ' ') ++i;
    const size_t inizio = i;
    while (i < id.size() && id[i] != ' ') ++i;
    if (i > inizio) parole += (parole.empty() ? "" : " ") + id.substr(inizio, i - inizio);
  }
  return parole;
}

std::string IdentificazioneAttesa(int32_t tipoHardware) {
  const size_t n = std::min(ModBlck::TabellaFirmware.size(), ModBlck::TabellaFirmwareHw.size());
  for (size_t i = 0; i < n; ++i) {
    // The accepted answer frame: five bytes of head, the 38 bytes, the XOR.
    const std::string& voce = ModBlck::TabellaFirmware[i];
    if (ModBlck::TabellaFirmwareHw[i] == tipoHardware && voce.size() >= 5 + 38) return voce.substr(5, 38);
  }
  return {};
}

ModMain::ErroreImmagine ControllaImmagine(const std::string& id, int32_t tipoHardware) {
  using ModMain::DifettoImmagine;
  ModMain::ErroreImmagine e;
  if (id == ModMain::kIdFirmwareNonValido) {
    e = ModMain::UltimoDifettoImmagine;
    if (e.valida()) e.difetto = DifettoImmagine::IdentificazioneIllegibile;
    return e;
  }
  const std::string attesa = IdentificazioneAttesa(tipoHardware);
  if (!attesa.empty() && ParoleIdentificazione(id) != ParoleIdentificazione(attesa)) {
    e.difetto = DifettoImmagine::AltroProdotto;
    const std::string file = FileFirmwareDelTipo(tipoHardware);
    if (ModGlobFunct::EsisteFile(file)) e.file = file;
  }
  return e;
}

std::vector<std::string> CaricaAdrFlash(const std::string& percorso) {
  std::vector<std::string> righe;
  if (ModGlobFunct::EsisteFile(percorso)) {
    const auto bytes = platform::readFileBytes(percorso);
    if (!bytes) return {std::string()};
    righe = ModMain::RigheFirmware(*bytes);
  } else {
    using namespace ModMain;
    const std::string& id = TipoHardware == 2 ? RisorsaFirmwareMkc : TipoHardware == 1 ? RisorsaFirmwareMkb
                                                                                       : RisorsaFirmwareMka;
    if (!ModCript::CaricaRisorsaFirmware(righe, id)) return {std::string()};
  }
  return IndirizziDaRighe(righe);
}

bool ZoneDaCancellare::qualcuna() const {
  return std::any_of(marcate.begin(), marcate.end(), [](bool m) { return m; });
}

ZoneDaCancellare ZoneDegliIndirizzi(const std::vector<std::string>& indirizzi, const ModMain::TabellaZone& zone) {
  ZoneDaCancellare z;
  for (const std::string& a : indirizzi) {
    if (a.empty()) {
      z.nessunIndirizzo = true;
      return z;
    }
    int64_t v = 0;
    // An address that is no hex number lies in no zone.
    if (!ModGlobFunct::InteroEsadecimale(a, v)) continue;
    for (size_t j = 0; j < zone.size(); ++j) {
      if (zone[j][0] <= v && v <= zone[j][1]) {
        z.marcate[j] = true;
        break;
      }
    }
  }
  return z;
}

std::string FileFirmwareDelTipo(int32_t tipoHardware) {
  if (tipoHardware == 1) return ModMain::FileFirmwareMkb;
  if (tipoHardware == 2) return ModMain::FileFirmwareMkc;
  return ModMain::FileFirmwareMka;
}

// ---- Chunk frame ----

Chunk ComponiChunk(int32_t indirizzo, const std::vector<uint8_t>& dati, int32_t inizio) {
  Chunk c;
  std::string& t = c.trama;
  t = {'\x41', '\x02', static_cast<char>(0x87), '\x08', '\x00'};
  t += static_cast<char>((indirizzo >> 16) & 0xFF);
  t += static_cast<char>((indirizzo >> 8) & 0xFF);
  t += static_cast<char>(indirizzo & 0xFF);
  const int64_t base = static_cast<int64_t>(indirizzo) - inizio;
  for (int64_t i = 0; i < kByteChunk; ++i) {
    const int64_t k = base + i;
    const uint8_t b = k >= 0 && k < static_cast<int64_t>(dati.size()) ? dati[static_cast<size_t>(k)] : 0xFF;
    c.tuttoFF &= b == 0xFF;
    t += static_cast<char>(b);
  }
  t += static_cast<char>(ModBlck::CalcolaXor(t));
  return c;
}

// ---- The update ----

namespace {

// One ECU frame through the bridge (instruction 6): the bridge answered and
// the ECU is linked.
bool transazione(const std::string& trama, int64_t attesa = ModBlck::AttesaPipeUsec) {
  return ModPipe::InviaComando(6, trama, attesa) == ModPipe::kRispostaOk && ModPipe::StatoRisposta == 1;
}

bool comando(int32_t codice, const std::string& payload = {}) {
  return transazione(ModBlck::ComponiPacchetto(0x41, 0x02, codice, payload));
}

bool attesa(int64_t ms) { return ModBlck::ImpostaAttesaBridge(ms) == ModPipe::kRispostaOk && ModPipe::StatoRisposta == 1; }

BloccoEcu* blocco(size_t n) { return n < ModBlck::BlocchiEcu.size() ? &ModBlck::BlocchiEcu[n] : nullptr; }

std::string richiesta(size_t n) {
  const BloccoEcu* b = blocco(n);
  return b ? ecutext::hexToBytes(ecutext::trim(b->Richiesta)) : std::string();
}

// A block read whose answer is stored: only a whole answer frame of the
// block's own command.
bool lettura(size_t n, std::string& risposta) {
  const std::string r = richiesta(n);
  if (r.size() < 5 || !transazione(r)) return false;
  const std::string& a = ModPipe::UltimaRisposta;
  if (!ModBlck::RispostaBenFormata(a) || a.size() < 6 || static_cast<uint8_t>(a[3]) != static_cast<uint8_t>(r[3]))
    return false;
  risposta = a;
  return true;
}

void crescita(VistaAggiornamento& v) {
  for (int i = 0; i < 6; ++i) {
    v.LarghezzaBarra(v.Barra() + 15);
    ModBlck::Pausa(20000);
  }
}

void lampeggio(VistaAggiornamento& v) {
  v.MostraBarra(!v.BarraVisibile());
  ModBlck::Pausa(100000);
}

// Block 2 encoded and sent with 0x10.
bool scriviBlocco2() {
  BloccoEcu* b2 = blocco(2);
  if (!b2) return false;
  std::string dati;
  ModBlck::CodificaBlocco(dati, *b2);
  return comando(0x10, dati);
}

// The "[BLK_2]" line of the backup as block 2's answer; false (nothing
// touched) for a line that is no whole answer to block 2's read.
bool rispostaBlocco2(const std::string& riga) {
  BloccoEcu* b2 = blocco(2);
  if (!b2) return false;
  const std::string r = ModBlck::RispostaDaHex(riga);
  if (r.size() < 6 || static_cast<int32_t>(static_cast<uint8_t>(r[3])) != ModBlck::ComandoLettura(*b2)) return false;
  b2->RispostaGrezza = r;
  ModBlck::DecodificaBlocco(r, *b2);
  return true;
}

// Block 2 of the backup's "[BLK_2]" line as the restore writes it: once with
// bit 0x8000 of value 9 set, read, then as saved, with the OBD flag when the
// vehicle had it on. False when one of those failed; true, with nothing
// sent, for a line that is no block-2 answer.
// The restore's block-2 writes after the load, which the load sends after
// its save: the backup's values with the service request of value 9, then
// the backup's values as saved with the OBD flag the vehicle had; none for
// a line that is no whole answer to block 2.
std::vector<std::vector<ParametroScrittura>> blocco2DelBackup(const std::string& riga, bool obd) {
  std::vector<std::vector<ParametroScrittura>> scritture;
  BloccoEcu* b2 = blocco(2);
  if (!b2) return scritture;
  BloccoEcu copia = *b2;
  const std::string r = ModBlck::RispostaDaHex(riga);
  if (r.size() < 6 || static_cast<int32_t>(static_cast<uint8_t>(r[3])) != ModBlck::ComandoLettura(copia)) return scritture;
  ModBlck::DecodificaBlocco(r, copia);
  std::vector<ParametroScrittura> valori;
  for (size_t i = 0; i < copia.Valori.size(); ++i) valori.push_back({copia.Valori[i], static_cast<int32_t>(i), 0});
  std::vector<ParametroScrittura> servizio = valori;
  servizio[9].Valore |= 0x8000;
  scritture.push_back(servizio);
  if (obd) valori.push_back({1, 2, 0x04});
  scritture.push_back(valori);
  return scritture;
}

bool scriviBlocco2Salvato(const std::string& riga, bool obd) {
  if (!rispostaBlocco2(riga)) return true;
  BloccoEcu* b2 = blocco(2);
  if (b2 && b2->Valori.size() > 9) b2->Valori[9] |= 0x8000;
  std::string letto;
  const bool primo = scriviBlocco2() && lettura(2, letto) && rispostaBlocco2(riga);
  if (primo && obd && b2 && b2->Valori.size() > 2) b2->Valori[2] |= 0x04;
  return primo && scriviBlocco2();
}

// The identification after the restart. A try counts only when the ECU is
// linked and gave an identification answer; a link the bridge gave up on is
// opened again on the same port before the next try.
bool reidentifica(VistaAggiornamento& v, int32_t porta) {
  const std::string r = richiesta(0);
  for (int tentativo = 0; tentativo < 21; ++tentativo) {
    lampeggio(v);
    const int esito = r.size() >= 5 ? ModPipe::InviaComando(6, r, ModBlck::AttesaPipeUsec) : ModPipe::kNessunaRisposta;
    const std::string& a = ModPipe::UltimaRisposta;
    if (esito == ModPipe::kRispostaOk && ModPipe::StatoRisposta == 1 && ModBlck::RispostaBenFormata(a) &&
        a.size() > 6 && static_cast<uint8_t>(a[3]) == static_cast<uint8_t>(r[3]) && a[4] == 0) {
      if (BloccoEcu* b0 = blocco(0)) b0->RispostaGrezza = a.substr(5, a.size() - 6);
      return true;
    }
    if (esito == ModPipe::kRispostaOk && ModPipe::StatoRisposta != 1)
      ModPipe::InviaComando(3, std::string(1, static_cast<char>(porta & 0xFF)), ModBlck::AttesaPipeUsec);
    ModBlck::Pausa(100000);
  }
  return false;
}

}  // namespace

bool EraseAllFlash(VistaAggiornamento& vista, bool* inviata) {
  if (inviata) *inviata = false;
  // The zones of the image that is written, as the loader read it.
  const ZoneDaCancellare z = ZoneDegliIndirizzi(IndirizziDaRighe(ModMain::RigheImmagineFirmware), ModMain::ZoneFlash);
  if (z.nessunIndirizzo) {
    vista.AvvisoNessunIndirizzo();
    return false;
  }
  if (!z.qualcuna()) return false;
  if (inviata) *inviata = true;
  return transazione(ModBlck::ComponiPacchetto(0x41, 0x02, 0x07, {}), 2 * static_cast<int64_t>(ModBlck::AttesaPipeUsec));
}

std::string WriteMemoryToTab(int32_t indirizzo) {
  const Chunk c = ComponiChunk(indirizzo, ModMain::DatiFlash, ModMain::ZoneFlash[0][0]);
  if (c.tuttoFF) return "%OK";
  return transazione(c.trama) ? "%OK" : "%KO";
}

namespace {

// A link the bridge gave up on is opened again on the same port.
void riapri(int32_t porta) {
  ModPipe::InviaComando(3, std::string(1, static_cast<char>(porta & 0xFF)), ModBlck::AttesaPipeUsec);
}

// What the ECU answers to its identification request: its firmware's
// identification (stored in `id` as block 0 keeps it), the short answer of
// a boot loader or of an ECU waiting in programming mode, or nothing (a cut
// cable). A link the bridge gave up on is opened again before each new try.
RispostaEcu identifica(int32_t porta, std::string* id = nullptr, int tentativi = 2) {
  const std::string r = richiesta(0);
  if (r.size() < 5) return RispostaEcu::Nessuna;
  for (int tentativo = 0; tentativo < tentativi; ++tentativo) {
    if (tentativo > 0) ModBlck::Pausa(100000);
    const int esito = ModPipe::InviaComando(6, r, ModBlck::AttesaPipeUsec);
    const std::string& a = ModPipe::UltimaRisposta;
    if (esito == ModPipe::kRispostaOk && ModPipe::StatoRisposta == 1) {
      if (ModBlck::RispostaBenFormata(a) && a.size() > 6 && static_cast<uint8_t>(a[3]) == static_cast<uint8_t>(r[3]) &&
          a[4] == 0) {
        if (id) *id = a.substr(5, a.size() - 6);
        return RispostaEcu::Run;
      }
      const std::string ultimi = a.size() >= 6 ? a.substr(a.size() - 6) : a;
      for (const std::string& b : ModBlck::TabellaIdentitaBoot)
        if (b == ultimi) {
          if (id) *id = b;
          return RispostaEcu::Boot;
        }
      if (!ModMain::IdentitaBoot.empty() && ultimi == ModMain::IdentitaBoot) {
        if (id) *id = ultimi;
        return RispostaEcu::Boot;
      }
    }
    riapri(porta);
  }
  return RispostaEcu::Nessuna;
}

// Room for a backup, its pending copy and a dated copy in the folder: a
// folder that is read-only or on a full disk refuses it.
bool cartellaScrivibile(const fs::path& cartella) {
  const fs::path prova = cartella / ".qn-write-check";
  const bool ok = platform::writeFileBytes(prova.string(), std::string(64 * 1024, ' '));
  std::error_code ec;
  fs::remove(prova, ec);
  return ok;
}

// The check the restore applies to the backup, on lines read as the
// restore reads them.
bool backupIntegro(const ModBlck::FileTesto& file) {
  return ModMain::PreparaCaricamento(file, ModMain::FileBackupConfigurazione, true).valido;
}
bool backupIntegro(const std::string& bytes) {
  ModBlck::FileTesto file;
  file.esito = ModBlck::FileTesto::Esito::Letto;
  file.righe = ModBlck::RigheDaByte(bytes, &file.codificato);
  return backupIntegro(file);
}


// The sections a load writes that are the vehicle's settings, in the order
// it writes them. The ECU rewrites the PID selection's first slots itself.
const char* const kSezioniVeicolo[] = {
    "[BLK_2]",     "[BLK_3]",     "[BLK_5]",       "[BLK_6]",     "[MAP_0]",       "[MAP_1]",         "[MAP_2]",
    "[MAP_3]",     "[MAP_4]",     "[RIT_COM]",     "[COM_GAS]",   "[COM_RID]",     "[COM_PRESS]",     "[COM_SMAG]",
    "[COM_MULTIAIR]", "[EMULA_LAMBDA]", "[OBD_DATA_DAT2]", "[VET_RPM_0]", "[VET_RPM_1]", "[VET_TINJ_0]", "[VET_TINJ_1]",
    "[OBD_ERR]",   "[BitBloccaMappa]"};

// A block's values from its answer frame, those `maschera` leaves, as text.
template <class F>
std::string valori(size_t n, const std::string& frame, F maschera) {
  if (n >= ModBlck::BlocchiEcu.size() || frame.size() < 6) return frame;
  BloccoEcu b = ModBlck::BlocchiEcu[n];
  ModBlck::DecodificaBlocco(frame, b);
  maschera(b.Valori);
  std::string t;
  for (int32_t x : b.Valori) t += std::to_string(x) + ",";
  return t;
}

// The configuration the ECU holds now, read whole into a scratch file beside
// the backup; false when it could not be read.
bool leggiConfigurazioneEcu(std::map<std::string, std::string>& impostazioni) {
  const std::string file = ModMain::FileBackupConfigurazione + ".ecu";
  const bool letta = ModMain::SalvaEcuSuFile(file);
  if (letta) impostazioni = ImpostazioniVeicolo(ModMain::LeggiFileConfigurazione(file).righe);
  std::error_code ec;
  fs::remove(file, ec);
  return letta;
}

std::map<std::string, std::string> impostazioniDi(const std::string& bytes) {
  return ImpostazioniVeicolo(ModBlck::RigheDaByte(bytes, nullptr));
}

// The default configurations the program writes into an ECU, as read from
// their files.
std::vector<std::map<std::string, std::string>> predefinite() {
  std::vector<std::map<std::string, std::string>> p;
  for (const std::string* f : {&ModMain::FileDefaultGpl, &ModMain::FileDefaultMetano})
    if (!f->empty() && ModGlobFunct::EsisteFile(*f))
      p.push_back(ImpostazioniVeicolo(ModMain::LeggiFileConfigurazione(*f).righe));
  return p;
}

// The ECU's pending backup retired to a dated copy; false when it is still
// there (the rename failed).
bool ritira(const std::string& seriale) {
  RitiraInSospeso(seriale);
  std::error_code ec;
  return !fs::exists(fs::symlink_status(FileInSospeso(seriale), ec));
}

}  // namespace

std::map<std::string, std::string> ImpostazioniVeicolo(const std::vector<std::string>& righe) {
  const std::map<std::string, std::string> tutte = ModMain::LeggiSezioni(righe);
  std::map<std::string, std::string> v;
  for (const char* nome : kSezioniVeicolo) {
    const auto it = tutte.find(nome);
    if (it == tutte.end()) continue;
    std::string frame = ModBlck::RispostaDaHex(ecutext::trim(it->second));
    const std::string n = nome;
    if (n == "[BLK_2]") {
      // The changeover state, the counters the ECU keeps, the OBD flag and
      // the flag the restore sets in value 9.
      frame = valori(2, frame, [](std::vector<int32_t>& x) {
        for (size_t i : {0, 1, 3, 4, 7, 9, 10, 11})
          if (i < x.size()) x[i] = 0;
        if (x.size() > 2) x[2] &= ~0x04;
      });
    } else if (n == "[BLK_6]") {
      // Block 15: the ECU's own values, and the injector sequence it
      // acquires again after a load.
      frame = valori(15, frame, [](std::vector<int32_t>& x) {
        for (size_t i : {60, 61, 62, 63, 64, 65, 68, 69})
          if (i < x.size()) x[i] = 0;
        for (size_t i = 77; i <= 85 && i < x.size(); ++i) x[i] &= ~0x80;
      });
    } else if (frame.size() >= 6 && static_cast<uint8_t>(frame[0]) == ModBlck::kStartRisposta) {
      // The data only: the save writes block 3's cylinder enables as on or
      // off and keeps the ECU's XOR.
      std::string dati = frame.substr(5, frame.size() - 6);
      if (n == "[BLK_3]" && dati.size() > 21) {
        for (size_t p = 14; p <= 20; ++p)
          if (dati[p] != 0) dati[p] = 1;
        dati[21] = 1;
      }
      frame = dati;
    }
    v[n] = frame;
  }
  return v;
}

std::vector<std::string> Differenze(const std::map<std::string, std::string>& a, const std::map<std::string, std::string>& b) {
  std::vector<std::string> d;
  for (const char* nome : kSezioniVeicolo) {
    const auto x = a.find(nome);
    if (x == a.end()) continue;
    const auto y = b.find(nome);
    if (y == b.end() || y->second != x->second) d.push_back(nome);
  }
  return d;
}

std::vector<std::string> CambiateDopo(const std::map<std::string, std::string>& ecu,
                                      const std::map<std::string, std::string>& backup,
                                      const std::vector<std::map<std::string, std::string>>& predefinite) {
  std::vector<std::string> cambiate;
  for (const std::string& nome : Differenze(ecu, backup)) {
    const std::string& riga = ecu.at(nome);
    const bool predefinita = std::any_of(predefinite.begin(), predefinite.end(), [&](const auto& p) {
      const auto it = p.find(nome);
      return it != p.end() && it->second == riga;
    });
    if (!predefinita) cambiate.push_back(nome);
  }
  return cambiate;
}

std::string InSospesoEcuCollegata() {
  const BloccoEcu* b5 = blocco(5);
  const std::string seriale = b5 ? SerialeProduzione(b5->RispostaGrezza) : std::string();
  std::error_code ec;
  return !seriale.empty() && fs::is_regular_file(FileInSospeso(seriale), ec) ? FileInSospeso(seriale) : std::string();
}

void InstallaAvvisoInSospeso() { ModMain::BackupInSospesoEcuCollegata = InSospesoEcuCollegata; }

Esito EseguiAggiornamento(VistaAggiornamento& v, const OpzioniAggiornamento& opzioni, DettagliAggiornamento* dettagli) {
  using ModMain::FileBackupConfigurazione;
  DettagliAggiornamento nulli;
  DettagliAggiornamento& d = dettagli ? *dettagli : nulli;
  d = {};
  // The image is read and checked once, now, and exactly that is flashed: a
  // file replaced since the page compared it is never half used.
  ModMain::FirmwareAtteso = ModMain::LeggiIdFirmware(ModMain::TipoHardware);
  d.immagine = ControllaImmagine(ModMain::FirmwareAtteso, ModMain::TipoHardware);
  if (!d.immagine.valida()) {
    d.ecuInvariata = true;
    v.Disabilita();
    return Esito::ClasseA;
  }

  // 1. The two-state link setting, kept for the end; an empty answer is 0.
  uint8_t linea = 0;
  if (opzioni.impostazioneLinea) {
    ModPipe::InviaComando(17, std::string(1, '\0'), ModBlck::AttesaPipeUsec);
    linea = ModPipe::UltimaRisposta.empty() ? 0 : static_cast<uint8_t>(ModPipe::UltimaRisposta[0]);
    ModPipe::InviaComando(15, std::string(1, '\0'), ModBlck::AttesaPipeUsec);
  }
  const int32_t porta = ModPipe::PortaCorrente;

  // 2.
  v.TestoAvanzamento(8);
  v.MostraBarra(true);
  v.LarghezzaBarra(45);
  v.Disabilita();

  // 3. Only a second-generation firmware that answered as itself has a
  // configuration to save now.
  BloccoEcu* b0 = blocco(0);
  d.boot = b0 && !ModMain::IdentitaBoot.empty() && b0->RispostaGrezza == ModMain::IdentitaBoot;
  const bool salvabile = !d.boot && ModMain::EcuVer2ndGen != 0;

  Esito esito = Esito::Riuscito;
  auto fallisce = [&](Esito e) {
    if (esito == Esito::Riuscito) esito = e;
  };
  auto ok = [&] { return esito == Esito::Riuscito; };
  // Until something that changes the ECU goes out, a stop leaves it as it was.
  bool scritto = false;

  // The ECU on the cable is the one the page read: nothing waits on the
  // link while the update state holds it, so the ECU may have been swapped
  // or the cable pulled and put back since (the port is then opened again).
  std::string idOra;
  switch (identifica(porta, &idOra)) {
    case RispostaEcu::Nessuna: fallisce(Esito::ClasseA); break;
    case RispostaEcu::Boot: d.ecuDiversa = !d.boot; break;
    case RispostaEcu::Run: d.ecuDiversa = d.boot || (b0 && idOra != b0->RispostaGrezza); break;
  }

  // 4. Production data. A failed read leaves block 5 as it was: nothing
  // could be written back from it, and the update stops.
  std::string b5;
  if (ok() && !d.ecuDiversa) {
    const std::string prima = blocco(5) ? blocco(5)->RispostaGrezza : std::string();
    if (lettura(5, b5)) {
      // Another ECU with the same firmware: its serial number tells it.
      const std::string serialePrima = d.boot ? std::string() : SerialeProduzione(prima);
      d.ecuDiversa = !serialePrima.empty() && SerialeProduzione(b5) != serialePrima;
      if (!d.ecuDiversa)
        if (BloccoEcu* b = blocco(5)) {
          b->RispostaGrezza = b5;
          ModBlck::DecodificaBlocco(b5, *b);
        }
    } else {
      fallisce(Esito::ClasseA);
    }
  }
  if (d.ecuDiversa) fallisce(Esito::ClasseA);

  // A backup an interrupted update left for this very ECU is what it must
  // get back when what it holds now is its boot loader, a half-written
  // flash, the configuration the new firmware came with or a restore cut
  // half way; only changes made on the ECU since are asked about.
  const std::string seriale = SerialeProduzione(b5);
  const std::string fileSospeso = FileInSospeso(seriale);
  bool obdSospeso = false;
  std::string sospeso;
  bool daSospeso = false;
  bool ritiraVecchio = false;
  std::error_code ec;
  if (ok() && fs::exists(fileSospeso, ec)) {
    // One that cannot be read or is not whole may be the only copy of the
    // car's configuration: neither a new backup nor the default goes over
    // it, and nothing is sent.
    if (!LeggiInSospeso(seriale, obdSospeso, sospeso) || !backupIntegro(sospeso)) {
      d.sospesoIlleggibile = fileSospeso;
      fallisce(Esito::ClasseA);
    } else if (salvabile) {
      std::map<std::string, std::string> ecu;
      if (!leggiConfigurazioneEcu(ecu)) {
        if (ModMain::UltimoSalvataggioEcu == ModMain::EsitoSalvataggioEcu::FileNonScritto)
          d.cartellaNonScrivibile = fs::path(FileBackupConfigurazione).parent_path().string();
        fallisce(Esito::ClasseA);
      } else {
        const std::vector<std::string> cambiate = CambiateDopo(ecu, impostazioniDi(sospeso), predefinite());
        SceltaSospeso scelta = SceltaSospeso::RiscriviBackup;
        if (!cambiate.empty() || seriale.empty())
          scelta = v.ScegliConfigurazione(QuandoScritto(fileSospeso), cambiate, seriale.empty(), fileSospeso);
        daSospeso = scelta == SceltaSospeso::RiscriviBackup;
        ritiraVecchio = scelta == SceltaSospeso::TieniEcu;
        if (scelta == SceltaSospeso::Ferma) {
          d.fermato = true;
          fallisce(Esito::ClasseA);
        }
      }
    } else {
      daSospeso = !seriale.empty() || v.RiscriviSenzaSeriale(QuandoScritto(fileSospeso), fileSospeso);
    }
  }
  const bool riporta = daSospeso || salvabile;
  const fs::path cartellaBackup = fs::path(FileBackupConfigurazione).parent_path();
  if (ok() && riporta && !cartellaScrivibile(cartellaBackup)) {
    d.cartellaNonScrivibile = cartellaBackup.string();
    fallisce(Esito::ClasseA);
  }

  // 5. The OBD flag goes off for the reflash, so the backup holds it off:
  // what the vehicle had is noted here and given back at the restore.
  bool obdSpento = false;
  bool obdAcceso = daSospeso && obdSospeso;
  bool sospesoNuovo = false;
  if (salvabile && ok()) {
    BloccoEcu* b2 = blocco(2);
    if (b2 && b2->Valori.size() > 2 && (b2->Valori[2] & 0x04) != 0) {
      if (!daSospeso) obdAcceso = true;
      b2->Valori[2] &= ~0x04;
      scritto = true;
      if (scriviBlocco2()) obdSpento = true;
      else fallisce(Esito::ClasseA);
    }
  }
  // What cannot be written there is said with the folder, or the file,
  // not as an ECU that did not answer.
  auto nonScritto = [&](const std::string& file) {
    if (!cartellaScrivibile(cartellaBackup)) d.cartellaNonScrivibile = cartellaBackup.string();
    else d.sospesoNonScritto = file;
    fallisce(Esito::ClasseA);
  };
  if (riporta && ok()) {
    ConservaBackup(FileBackupConfigurazione, opzioni.copieBackup);
    // The ECU's own configuration is saved first, whichever is written back.
    if (salvabile && !ModMain::SalvaEcuSuFile(FileBackupConfigurazione)) {
      if (ModMain::UltimoSalvataggioEcu == ModMain::EsitoSalvataggioEcu::FileNonScritto) nonScritto(FileBackupConfigurazione);
      else fallisce(Esito::ClasseA);
    }
    if (ok() && daSospeso) {
      // The pending backup goes into the backup file, where the restore
      // expects it; it is never saved over.
      if (salvabile) ConservaBackup(FileBackupConfigurazione, opzioni.copieBackup);
      if (!platform::writeFileBytes(FileBackupConfigurazione, sospeso)) nonScritto(FileBackupConfigurazione);
    }
    // What is written back is checked as the restore reads it, from the
    // disk, before the ECU is asked into programming mode.
    if (ok() && !backupIntegro(ModMain::LeggiFileConfigurazione(FileBackupConfigurazione))) {
      d.backupIllegibile = FileBackupConfigurazione;
      fallisce(Esito::ClasseA);
    }
    if (ok() && !daSospeso) {
      // The backup the user chose not to write back is kept as a dated copy;
      // one that cannot be moved would stand in the way of the new one.
      if (ritiraVecchio && !ritira(seriale)) {
        d.sospesoNonRitirato = fileSospeso;
        fallisce(Esito::ClasseA);
      }
      if (ok()) {
        const auto salvato = platform::readFileBytes(FileBackupConfigurazione);
        sospesoNuovo = salvato && ScriviInSospeso(seriale, obdAcceso, *salvato);
        if (!sospesoNuovo) nonScritto(fileSospeso);
      }
    }
  }

  // 6.-11. Programming.
  if (ok()) {
    v.TestoAvanzamento(9);
    if (attesa(ModBlck::AttesaLungaMs())) crescita(v);
    else fallisce(Esito::ClasseA);
  }
  bool rifiutoProgrammazione = false;
  if (ok()) {
    d.programmazione = scritto = true;
    // From the request on the ECU may wait in programming mode: the program
    // is not left without asking until it answers as its firmware again.
    ModMain::EcuSenzaFirmware = true;
    if (!comando(0x06)) {
      rifiutoProgrammazione = true;
      fallisce(Esito::ClasseA);
    }
  }
  if (ok()) {
    v.TestoAvanzamento(10);
    crescita(v);
    const bool cancellata = EraseAllFlash(v, &d.flashToccata);
    if (!cancellata) fallisce(Esito::ClasseB);
  }
  if (ok() && !attesa(ModBlck::AttesaNormaleMs())) fallisce(Esito::ClasseA);
  if (ok()) {
    v.TestoAvanzamento(11);
    const int32_t inizio = ModMain::ZoneFlash[0][0];
    const int32_t dimensione = std::max(ModMain::DimensioneDatiFlash, 1);
    for (int32_t offset = 0; offset <= ModMain::DimensioneDatiFlash; offset += kByteChunk) {
      if (WriteMemoryToTab(inizio + offset) == "%KO") {
        fallisce(Esito::ClasseB);
        break;
      }
      v.LarghezzaBarra((v.LarghezzaTesto() - 90) / dimensione * offset);
    }
    v.TestoAvanzamento(12);
    for (int i = 0; i < 10; ++i) lampeggio(v);
    v.MostraBarra(true);
    if (ok() && !attesa(ModBlck::AttesaLungaMs())) fallisce(Esito::ClasseA);
  }
  if (ok()) {
    if (!comando(0x0A)) fallisce(Esito::ClasseA);
    else if (!attesa(ModBlck::AttesaNormaleMs())) fallisce(Esito::ClasseA);
  }

  // 12.-14. Restart and restore, only after a complete programming.
  if (ok()) {
    const bool identificata = reidentifica(v, porta);
    if (identificata) ModMain::EcuSenzaFirmware = false;
    v.MostraBarra(true);
    v.TestoAvanzamento(13);
    v.LarghezzaBarra(45);
    if (!identificata) fallisce(Esito::ClasseC);
    if (identificata && b5.size() > 6 && !comando(0x2C, b5.substr(5, b5.size() - 6))) fallisce(Esito::ClasseC);

    if (riporta) {
      ModMain::OperazioneRichiesta = 18;
      // A backup that could not be written back is said, never hidden
      // behind a success: a copy the files page lists and opens is named.
      // Block 2's writes after the save are part of the load: done only
      // when the ECU, read after them, holds the backup with them.
      std::string riga;
      const auto blocco2 = ModMain::LeggiValoreSezione(FileBackupConfigurazione, "[BLK_2]", riga)
                               ? blocco2DelBackup(riga, obdAcceso)
                               : std::vector<std::vector<ParametroScrittura>>{};
      bool iniziato = false;
      if (!ModMain::ScriviFileSuEcu(FileBackupConfigurazione, true, iniziato, blocco2)) fallisce(Esito::ClasseC);
      d.configurazione = daSospeso ? Configurazione::DaSospeso : Configurazione::Riportata;
    } else if (ModGlobFunct::EsisteFile(ModMain::FileDefaultGpl)) {
      ModMain::OperazioneRichiesta = 18;
      if (!ModMain::ScriviFileSuEcu(ModMain::FileDefaultGpl, true)) fallisce(Esito::ClasseC);
      d.configurazione = Configurazione::Predefinita;
    }
    ModMain::OperazioneRichiesta = 0;
    // A restore that did not go through: the ECU is read to say what it
    // holds. Holding the backup, it gets block 2's writes once more, and
    // with them read back it needs the backup no more.
    if (!ok() && riporta) {
      std::map<std::string, std::string> ecu;
      d.ecuLetta = identifica(porta, nullptr, 3) == RispostaEcu::Run && leggiConfigurazioneEcu(ecu);
      if (d.ecuLetta) {
        const auto backup = impostazioniDi(platform::readFileBytes(FileBackupConfigurazione).value_or(""));
        d.nonComeSalvate = Differenze(backup, ecu);
        d.comePredefinita = !d.nonComeSalvate.empty() && CambiateDopo(ecu, backup, predefinite()).empty();
      }
      if (d.ecuLetta && d.nonComeSalvate.empty()) {
        std::string riga, letto;
        bool completo = !ModMain::LeggiValoreSezione(FileBackupConfigurazione, "[BLK_2]", riga) ||
                        (scriviBlocco2Salvato(riga, obdAcceso) && lettura(2, letto));
        if (completo && !letto.empty())
          if (const BloccoEcu* b2 = blocco(2); b2 && b2->Valori.size() > 9) {
            BloccoEcu riletto = *b2;
            ModBlck::DecodificaBlocco(letto, riletto);
            completo = (riletto.Valori[9] & 0x8000) == 0 && (!obdAcceso || (riletto.Valori[2] & 0x04) != 0);
          }
        d.obdNonRimesso = obdAcceso && !completo;
        if (completo && !ritira(seriale)) d.sospesoNonRitirato = fileSospeso;
      } else if (ModMain::UltimoFileRifiutato.stato == ModMain::StatoFileConfigurazione::Integro) {
        // Unless the file itself was refused, the user gets a copy to open.
        if (const auto bytes = platform::readFileBytes(FileBackupConfigurazione)) d.copiaDaAprire = CopiaBackupNeiDati(*bytes);
      }
    }
  }

  // After a stop with something sent that changes the ECU: what it answers
  // now. An ECU that answers as its firmware gets its OBD flag back, read
  // so, and one that was not flashed keeps its own configuration: the
  // backup made for this update is retired.
  if (!ok() && esito != Esito::ClasseC && scritto) {
    std::string id;
    d.dopo = identifica(porta, &id);
    if (d.dopo == RispostaEcu::Run) {
      ModMain::EcuSenzaFirmware = false;
      if (d.flashToccata) {
        // The flash was written and the ECU restarted on it.
        if (b0) b0->RispostaGrezza = id;
      } else {
        d.programmazioneRifiutata = rifiutoProgrammazione;
        if (obdSpento) {
          BloccoEcu* b2 = blocco(2);
          std::string letto;
          bool rimesso = false;
          if (b2 && b2->Valori.size() > 2) {
            b2->Valori[2] |= 0x04;
            if (scriviBlocco2() && lettura(2, letto)) {
              BloccoEcu riletto = *b2;
              ModBlck::DecodificaBlocco(letto, riletto);
              rimesso = riletto.Valori.size() > 2 && (riletto.Valori[2] & 0x04) != 0;
            }
          }
          d.obdNonRimesso = !rimesso;
        }
        d.ecuInvariata = !d.obdNonRimesso;
      }
    }
  } else if (esito == Esito::ClasseA && !scritto) {
    d.ecuInvariata = true;
  }

  // The pending backup is retired once it is back in the ECU, or when this
  // update made it and the ECU was read answering as its own unflashed
  // firmware (later edits must not be undone by it). Otherwise, from the
  // request into programming mode on, it stays.
  const bool nonFlashata = !d.programmazione || (d.dopo == RispostaEcu::Run && !d.flashToccata);
  if ((riporta && ok()) || (sospesoNuovo && nonFlashata))
    if (!ritira(seriale) && ok()) d.sospesoNonRitirato = fileSospeso;
  if (fs::exists(fileSospeso, ec)) d.sospeso = fileSospeso;
  // A flash cut with the vehicle's backup kept: besides the next update,
  // which writes it back, the user gets a copy the files page lists.
  if (d.flashToccata && esito != Esito::ClasseC && riporta && !d.sospeso.empty())
    if (const auto bytes = platform::readFileBytes(FileBackupConfigurazione)) d.copiaDaAprire = CopiaBackupNeiDati(*bytes);

  // 15.
  v.MostraBarra(false);
  v.TestoAvanzamento(0);
  if (opzioni.impostazioneLinea) ModPipe::InviaComando(linea == 1 ? 15 : 16, std::string(1, '\0'), ModBlck::AttesaPipeUsec);
  return esito;
}

}  // namespace firmware
