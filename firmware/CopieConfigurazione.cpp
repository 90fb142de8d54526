#include "firmware/CopieConfigurazione.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <filesystem>

#include <sys/stat.h>

#include "core/ModGlobFunct.h"
#include "core/ModMain.h"
#include "ecu/ModBlck.h"
#include "ecu/ModBlckProcedure.h"
#include "ecu/ModMainEcu.h"
#include "platform/TextFile.h"

namespace firmware {

namespace fs = std::filesystem;

namespace {

// Date, time and microseconds: names that sort as the copies were made.
std::string dataOra() {
  const auto adesso = std::chrono::system_clock::now();
  const std::time_t t = std::chrono::system_clock::to_time_t(adesso);
  const auto us = std::chrono::duration_cast<std::chrono::microseconds>(adesso.time_since_epoch()).count() % 1000000;
  std::tm tm{};
  localtime_r(&t, &tm);
  char buf[48];
  const size_t n = std::strftime(buf, sizeof buf, "%Y%m%d-%H%M%S", &tm);
  std::snprintf(buf + n, sizeof buf - n, "-%06lld", static_cast<long long>(us));
  return buf;
}

}  // namespace

std::vector<std::string> CopieBackup(const std::string& percorso) {
  const fs::path p(percorso);
  const std::string prefisso = p.stem().string() + "-";
  const std::string estensione = p.extension().string();
  std::vector<std::string> copie;
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(p.parent_path(), ec)) {
    const std::string n = e.path().filename().string();
    if (n.size() > prefisso.size() + estensione.size() && n.compare(0, prefisso.size(), prefisso) == 0 &&
        n.compare(n.size() - estensione.size(), estensione.size(), estensione) == 0 && e.is_regular_file(ec))
      copie.push_back(e.path().string());
  }
  // The dated names sort by their time.
  std::sort(copie.rbegin(), copie.rend());
  return copie;
}

void ConservaBackup(const std::string& percorso, int copie) {
  std::error_code ec;
  if (copie <= 0 || !fs::is_regular_file(percorso, ec)) return;
  const fs::path p(percorso);
  std::string destinazione = (p.parent_path() / (p.stem().string() + "-" + dataOra())).string() + p.extension().string();
  while (fs::exists(destinazione, ec))
    destinazione = (p.parent_path() / (p.stem().string() + "-" + dataOra())).string() + p.extension().string();
  const auto bytes = platform::readFileBytes(percorso);
  if (!bytes || !platform::writeFileBytes(destinazione, *bytes)) return;
  const std::vector<std::string> tutte = CopieBackup(percorso);
  for (size_t i = static_cast<size_t>(copie); i < tutte.size(); ++i) fs::remove(tutte[i], ec);
}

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

void RitiraInSospeso(const std::string& seriale) {
  const fs::path p(FileInSospeso(seriale));
  std::error_code ec;
  if (!fs::is_regular_file(p, ec)) return;
  fs::path dest;
  do dest = p.parent_path() / (p.stem().string() + "-" + dataOra() + p.extension().string());
  while (fs::exists(dest, ec));
  fs::rename(p, dest, ec);
}

void RitiraInSospesoEcuCollegata() {
  const BloccoEcu* b5 = ModBlck::BlocchiEcu.size() > 5 ? &ModBlck::BlocchiEcu[5] : nullptr;
  const std::string seriale = b5 ? SerialeProduzione(b5->RispostaGrezza) : std::string();
  if (!seriale.empty()) RitiraInSospeso(seriale);
}

void InstallaRitiroInSospeso() { ModMain::ConfigurazioneVerificata = [] { RitiraInSospesoEcuCollegata(); }; }

std::string CopiaBackupNeiDati(const std::string& configurazione) {
  if (ModMain::CartellaDati.empty() || ModMain::EstensioneFileConfigurazione.empty()) return {};
  // Maker and model as the files page splits a name: what the file is, and
  // when the update saved it.
  std::string quando = dataOra().substr(0, 13);
  quando[8] = ' ';
  const fs::path cartella(ModMain::CartellaDati);
  const std::string nome = "UPDATE BACKUP_" + quando + "__." + ModMain::EstensioneFileConfigurazione;
  std::string percorso = (cartella / nome).string();
  std::error_code ec;
  for (int n = 2; fs::exists(percorso, ec); ++n)
    percorso = (cartella / ("UPDATE BACKUP_" + quando + "__" + std::to_string(n) + "." +
                            ModMain::EstensioneFileConfigurazione)).string();
  return platform::writeFileBytes(percorso, configurazione) ? percorso : std::string();
}

namespace {
constexpr char kTestaObd[] = "[OBD]\r\n";
}  // namespace

bool LeggiInSospeso(const std::string& seriale, bool& obd, std::string& configurazione) {
  const auto bytes = platform::readFileBytes(FileInSospeso(seriale));
  const size_t testa = sizeof kTestaObd - 1;
  if (!bytes || bytes->size() < testa + 3 || bytes->compare(0, testa, kTestaObd) != 0) return false;
  obd = (*bytes)[testa] == '1';
  configurazione = bytes->substr(testa + 3);
  return true;
}

bool ScriviInSospeso(const std::string& seriale, bool obd, const std::string& configurazione) {
  // Not even one that cannot be read is replaced.
  std::error_code ec;
  return !fs::exists(FileInSospeso(seriale), ec) &&
         platform::writeFileBytes(FileInSospeso(seriale), std::string(kTestaObd) + (obd ? "1" : "0") + "\r\n" + configurazione);
}

// When a file was last written, as the page shows it.
std::string QuandoScritto(const std::string& file) {
  struct stat st {};
  if (::stat(file.c_str(), &st) != 0) return {};
  std::tm tm{};
  localtime_r(&st.st_mtime, &tm);
  char buf[32];
  std::strftime(buf, sizeof buf, "%d/%m/%Y %H:%M", &tm);
  return buf;
}

}  // namespace firmware
