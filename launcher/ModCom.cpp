/*
 * Sends the identification request over serial ports or USB devices and returns the number of the
 * first one whose answer matches. Both searches read the entry's settings, then derive the tables
 * and the request from the same CriptProto, so that sending and receiving agree. Serial ports are
 * probed one after another, each with its own wait; USB devices are opened together, all sent the
 * request, and share a single wait.
 */
#include "launcher/ModCom.h"

#include <memory>

#include "bridge/ModCript.h"
#include "launcher/ImpostazioniLinea.h"
#include "platform/EventPoll.h"
#include "platform/Ftdi.h"
#include "platform/Serial.h"
#include "platform/Wait.h"

namespace launcher {

namespace {

// Works on its own copy of the bytes. The cast to uint8_t keeps the table index from being
// negative where char is signed.
std::string RispostaRicevuta(std::string byte, const ModCript::Tabelle& tabelle) {
  for (char& c : byte) c = static_cast<char>(tabelle.Rx[static_cast<uint8_t>(c)]);
  return byte;
}

// One serial port: true when its answer matched.
bool ProvaPortaSeriale(const std::string& device, const ImpostazioniLinea& imp, const std::string& trama,
                       const ModCript::Tabelle& tabelle) {
  platform::SerialPort porta;
  if (!porta.open(device)) return false;
  platform::SerialSettings s;
  s.baudRate = imp.BaudRate;
  s.dataBits = imp.Bit;
  s.stopBits = imp.StopBit;
  s.parity = imp.Parity;
  s.flags = static_cast<uint32_t>(imp.DcbFlags);
  porta.configure(s);  // a port that refuses the settings is still tried
  // Bytes that waited before the request are no part of its answer.
  std::string vecchi;
  int attesa = porta.bytesWaiting();
  if (attesa > 0) porta.read(static_cast<size_t>(attesa), vecchi);
  porta.flushInput();
  // The whole frame in one write, within 5 ms a byte plus 50 ms.
  if (!platform::writeAll(porta.fd(), trama, (5000.0 * static_cast<double>(trama.size())) + 50000)) {
    // An incomplete request counts as no match, without spending the answer wait on this port.
    porta.close();
    return false;
  }
  // A fixed wait, not one that ends when bytes arrive; what has come in by then is read once. At
  // the default of 4000000 each port that took the request costs 4 seconds, so three cost 12.
  platform::waitMicros(imp.AttesaGlobaleUsec);
  std::string risposta;
  attesa = porta.bytesWaiting();
  bool trovata = false;
  if (attesa > 0 && porta.read(static_cast<size_t>(attesa), risposta))
    trovata = RispostaCorrisponde(RispostaRicevuta(risposta, tabelle), imp);
  porta.close();
  return trovata;
}

}  // namespace

std::vector<platform::PortEntry> ElencaPorteSeriali(const CartellePorte& porte) {
  std::vector<platform::PortEntry> presenti;
  for (const auto& e : platform::portTable(porte.cartella, porte.radiceDev, porte.radiceTty))
    if (e.present) presenti.push_back(e);
  return presenti;
}

int CercaSuCom(const std::string& fileImpostazioni, const CartellePorte& porte) {
  ImpostazioniLinea imp;
  // The result can be ignored: a missing file leaves the defaults, whose empty answer lists match
  // nothing, so the search ends with -1.
  LeggiImpostazioniLinea(fileImpostazioni, imp);
  ModCript::Tabelle tabelle;
  tabelle.ImpostaTabelleProtocollo(imp.CriptProto == 1);
  const std::string trama = TramaIdentificazione(imp.CriptProto);
  for (const auto& p : ElencaPorteSeriali(porte))
    if (ProvaPortaSeriale(p.device, imp, trama, tabelle)) return p.number;
  return -1;
}

int CercaSuUsb(const std::string& fileImpostazioni) {
  ImpostazioniLinea imp;
  LeggiImpostazioniLinea(fileImpostazioni, imp);
  ModCript::Tabelle tabelle;
  tabelle.ImpostaTabelleProtocollo(imp.CriptProto == 1);
  const std::string trama = TramaIdentificazione(imp.CriptProto);
  platform::FtdiBackend& backend = platform::ftdiBackend();
  int numero = 0;
  if (backend.deviceCount(numero) != platform::kFtOk || numero <= 0) return -1;

  // The backend's number is kept beside the handle because skipped devices shift the list: if 0
  // and 2 open, device 2 sits at position 1 but must be reported as 2.
  struct Dispositivo {
    int indice = 0;
    std::unique_ptr<platform::FtdiDevice> d;
  };
  std::vector<Dispositivo> aperti;
  for (int k = 0; k < numero; ++k) {
    std::unique_ptr<platform::FtdiDevice> d;
    if (backend.open(k, d) != platform::kFtOk || !d) continue;
    // The chain stops at the first refusal and the device is dropped, unlike a serial port, which
    // is tried even when it refuses the settings. The purge comes last, so bytes queued before or
    // during the setup do not count as an answer.
    bool ok = d->setBaudRate(imp.BaudRate) == platform::kFtOk &&
              d->setDataCharacteristics(imp.Bit, imp.StopBit, imp.Parity) == platform::kFtOk &&
              d->setFlowControl(0, 0, 0) == platform::kFtOk && d->setTimeouts(50, 50) == platform::kFtOk &&
              d->setChars(0x7E, false, 0, false) == platform::kFtOk &&
              d->purge(platform::kFtPurgeRx | platform::kFtPurgeTx) == platform::kFtOk;
    if (!ok) {
      d->close();
      continue;
    }
    aperti.push_back({k, std::move(d)});
  }
  for (auto& a : aperti) {
    // The frame goes out one byte at a time with a pause after each; at the default of 500 a frame
    // of 60 bytes takes at least 30 ms per device.
    for (char c : trama) {
      uint32_t scritti = 0;
      a.d->write(std::string(1, c), scritti);
      platform::waitMicros(imp.AttesaByteTxUsec);
    }
  }
  // One wait serves all the open devices, so its cost does not grow with their number.
  platform::waitMicros(imp.AttesaGlobaleUsec);
  int risultato = -1;
  // The list follows the backend's order, so if several devices match, the lowest number wins.
  for (auto& a : aperti) {
    uint32_t attesa = 0;
    if (a.d->getQueueStatus(attesa) != platform::kFtOk || attesa == 0) continue;
    std::string risposta;
    if (a.d->read(attesa, risposta) != platform::kFtOk) continue;
    if (RispostaCorrisponde(RispostaRicevuta(risposta, tabelle), imp)) {
      risultato = a.indice;
      break;
    }
  }
  // Reached after a match too, so the break above must not become a return: the devices not yet
  // read would miss this explicit close.
  for (auto& a : aperti) a.d->close();
  return risultato;
}

}  // namespace launcher
