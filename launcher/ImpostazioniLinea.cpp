/*
 * Reads an entry's settings from pairs of lines, a bracketed key and then its value, and applies
 * them to both ends of a probe. TramaIdentificazione builds the request for the configured mode,
 * and RispostaCorrisponde judges the answer by the fault and firmware lists read here. Answers
 * must already have passed the receive table when they are compared.
 */
#include "launcher/ImpostazioniLinea.h"

#include "bridge/ModCript.h"
#include "core/FileCodificati.h"
#include "core/ModGlobFunct.h"
#include "ecu/ModBlck.h"
#include "launcher/LauncherText.h"

namespace launcher {

namespace {

// A line that is no number or lies out of range leaves the field as it was, so the default
// survives. The limits must fit T, because the cast does not check.
template <typename T>
void NumeroLinea(const std::string& riga, T& campo, long long minimo, long long massimo) {
  long long v = 0;
  if (NumeroInIntervallo(riga, minimo, massimo, v)) campo = static_cast<T>(v);
}

// Waits beyond a day are surely a typing error; a negative one means none.
void AttesaLinea(const std::string& riga, double& campo) { NumeroLinea(riga, campo, 0, 86400LL * 1000000); }

std::string HexLinea(const std::string& riga) {
  std::string hex = riga;
  return ModGlobFunct::HexInStringa(hex);
}

}  // namespace

// Does not reset `imp`: fields without a key keep their value, and a repeated fault or firmware
// key adds to its list.
void LeggiImpostazioniDaRighe(const std::vector<std::string>& righe, ImpostazioniLinea& imp) {
  for (size_t i = 0; i < righe.size(); ++i) {
    const std::string chiave = Maiuscolo(righe[i]);
    if (chiave == "[MSG]") {
      // With the loop's own step this passes the marker and eight lines after it, so their text is
      // not taken for keys.
      i += 8;  // one cyclic entry of the bridge: read past
      continue;
    }
    // A key on the last line has no value and is ignored.
    if (chiave.size() < 3 || chiave.front() != '[' || i + 1 >= righe.size()) continue;
    const std::string v = ModGlobFunct::Trim(righe[i + 1]);
    bool chiaveNota = true;
    if (chiave == "[SETPORT,BAUDRATE,BIT,STOPBIT,PARITY]") {
      std::vector<std::string> campi;
      size_t start = 0;
      for (;;) {
        size_t c = v.find(',', start);
        campi.push_back(v.substr(start, c == std::string::npos ? std::string::npos : c - start));
        if (c == std::string::npos) break;
        start = c + 1;
      }
      // The split yields at least one field, so campi[0] exists. A short list is accepted:
      // "19200,7" sets BaudRate and Bit and leaves the other two alone.
      NumeroLinea(campi[0], imp.BaudRate, 1, 100000000);
      if (campi.size() > 1) NumeroLinea(campi[1], imp.Bit, 0, 255);
      if (campi.size() > 2) NumeroLinea(campi[2], imp.StopBit, 0, 255);
      if (campi.size() > 3) NumeroLinea(campi[3], imp.Parity, 0, 255);
    } else if (chiave == "[ATTESABYTETX_USEC]") {
      AttesaLinea(v, imp.AttesaByteTxUsec);
    } else if (chiave == "[ATTESAGLOBALE_USEC]") {
      AttesaLinea(v, imp.AttesaGlobaleUsec);
    } else if (chiave == "[MOLATTESAGLOBALE]") {
      NumeroLinea(v, imp.MolAttesaGlobale, 0, 1000000000);
    } else if (chiave == "[IDLE_USEC]") {
      AttesaLinea(v, imp.IdleUsec);
    } else if (chiave == "[NUMRESEND]") {
      NumeroLinea(v, imp.NumResend, INT16_MIN, INT16_MAX);
    } else if (chiave == "[DCB_FBITFIELDS]") {
      NumeroLinea(v, imp.DcbFlags, INT32_MIN, INT32_MAX);
    } else if (chiave == "[LOG]") {
      imp.Log = v == "1";
    } else if (chiave == "[APPEND LOG]") {
      imp.AppendLog = v == "1";
    } else if (chiave == "[SOLO USB]") {
      imp.SoloUsb = v == "1";
    } else if (chiave == "[VERSIONEECUFAULT]") {
      imp.VersioneEcuFaultPresente = true;
      imp.VersioneEcuFault.push_back(HexLinea(v));
    } else if (chiave == "[FIRMWARE]") {
      imp.Firmware.push_back(HexLinea(v));
    } else if (chiave == "[CRIPT PROTO]") {
      // An unrecognised value gives 0, whereas a missing key keeps the default of 1.
      imp.CriptProto = v == "1" ? 1 : v == "2" ? 2 : 0;
    } else {
      chiaveNota = false;
    }
    // The value line is skipped only after a known key; after an unknown one the next line is
    // itself tested as a key.
    if (chiaveNota) ++i;
  }
}

bool LeggiImpostazioniLinea(const std::string& percorso, ImpostazioniLinea& imp) {
  imp = ImpostazioniLinea{};
  if (!ModGlobFunct::EsisteFile(percorso)) return false;
  LeggiImpostazioniDaRighe(ModBlck::LeggiFileTesto(percorso), imp);
  return true;
}

// After the first 12 characters, "A1 B2 C3" gives "A1", "B2", "C3" and an empty field. Two blanks
// in a row produce an empty field between them, and text after the fourth field is dropped.
std::array<std::string, 4> CampiIdentificazione(const std::string& testo) {
  std::array<std::string, 4> campi;
  if (testo.size() <= 12) return campi;
  size_t start = 12;
  for (size_t k = 0; k < campi.size(); ++k) {
    size_t b = testo.find(' ', start);
    campi[k] = testo.substr(start, b == std::string::npos ? std::string::npos : b - start);
    if (b == std::string::npos) break;
    start = b + 1;
  }
  return campi;
}

bool RispostaCorrisponde(const std::string& risposta, const ImpostazioniLinea& imp) {
  if (imp.VersioneEcuFaultPresente)
    for (const std::string& v : imp.VersioneEcuFault)
      if (risposta == v) return true;
  const auto a = CampiIdentificazione(risposta);
  // Without this test, two identifications that both lack these fields would match on empty
  // strings.
  if (a[1].empty() || a[2].empty()) return false;
  for (const std::string& w : imp.Firmware) {
    if (w.size() <= 12) continue;
    const auto p = CampiIdentificazione(w);
    if (p[1] == a[1] && p[2] == a[2]) return true;
  }
  return false;
}

// The payload is 11 zero bytes in mode 2 and 54 otherwise. The table is applied after the packet
// is composed, so its framing bytes are translated too. The cast to uint8_t keeps bytes above 127
// from becoming negative indexes.
std::string TramaIdentificazione(int32_t criptProto) {
  std::string trama = ModBlck::ComponiPacchetto(ModBlck::kStartRichiesta, ModBlck::kIndirizzoEcu, 0x21,
                                                std::string(criptProto == 2 ? 11 : 54, '\0'));
  ModCript::Tabelle tabelle;
  tabelle.ImpostaTabelleProtocollo(criptProto == 1);
  for (char& c : trama) c = static_cast<char>(tabelle.Tx[static_cast<uint8_t>(c)]);
  return trama;
}

}  // namespace launcher
