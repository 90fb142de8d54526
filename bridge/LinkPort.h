#pragma once
// The port the bridge talks to the ECU through, behind the calls the link
// layer makes on it, so the transaction, the connection and the scan work
// alike on a serial port, the USB interface and the fakes of the tests.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "bridge/LinkSettings.h"
#include "platform/Ports.h"

namespace bridge {

class LinkPort {
 public:
  virtual ~LinkPort() = default;
  virtual bool usb() const = 0;
  // What Handle.ini records: the descriptor of a serial port.
  virtual long handle() const = 0;
  // The device a serial port was opened on; empty for the USB interface.
  virtual std::string dispositivo() const { return {}; }
  // Descriptor to wait on for received bytes; -1 when the port has none
  // (then the waits sleep in short steps).
  virtual int attesaFd() const { return -1; }
  // Status or error code of the last failed call, for the log.
  virtual long stato() const = 0;

  // Received bytes waiting; false when the call failed.
  virtual bool byteInCoda(uint32_t& n) = 0;
  virtual bool scriviByte(uint8_t b) = 0;
  // Appends up to n waiting bytes; false when the read failed.
  virtual bool leggi(uint32_t n, std::string& out) = 0;
  // Drops the received bytes (SvuotaIngresso).
  virtual bool svuotaIngresso() = 0;
  // Clears after a failed try (PurgaPorta).
  virtual bool purga() = 0;
  virtual bool chiudi() = 0;

  // USB interface memory: the description string.
  virtual bool leggiDescrizione(std::string&) { return false; }
  virtual bool scriviDescrizione(const std::string&) { return false; }
};

// A COM port as the port table gives it: its number and its device.
struct PortaCom {
  int numero = 0;
  std::string dispositivo;
};

// Opens ports and lists the USB devices: the real devices in the program,
// fakes in the tests.
class PortProvider {
 public:
  virtual ~PortProvider() = default;
  // COMn with the device the port table gives it (empty: no such port), set
  // up with the settings. On failure: null, with the failing call's log
  // label ("CreateFile", "SetCommState", ...), its result and the system's
  // error code.
  virtual std::unique_ptr<LinkPort> apriCom(const PortaCom& porta, const ImpostazioniLinea& imp,
                                            std::string& chiamata, long& stato, long& errore) = 0;
  virtual std::unique_ptr<LinkPort> apriUsb(int indice, const ImpostazioniLinea& imp, std::string& chiamata,
                                            long& stato) = 0;
  // COMn with its device, from one look at the port table.
  virtual PortaCom portaCom(int numero) = 0;
  // The COM ports the scan visits, in order, from one look at the port
  // table: a scan opens them all with what this gave.
  virtual std::vector<PortaCom> porteCom() = 0;
  virtual bool contaUsb(int& n, long& stato) = 0;
  virtual bool testiUsb(int indice, std::string& seriale, std::string& descrizione, long& stato) = 0;
};

// The real ports: COMn through the port table of `cartella`, port 0 through
// the FTDI backend of the platform.
std::unique_ptr<PortProvider> creaPorteReali(const std::string& cartella);
// The same with the port table taken from `tabella` (the tests count how
// often it is built).
using TabellaPorte = std::function<std::vector<platform::PortEntry>()>;
std::unique_ptr<PortProvider> creaPorteReali(TabellaPorte tabella);

}  // namespace bridge
