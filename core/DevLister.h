#pragma once
// The list of ports the main window tries when it searches for the ECU: the
// USB interface first, then every serial port present, Bluetooth links
// marked. The devices come from the port table of platform/ (PortMap.ini in
// the program's folder merged with the devices present), which stands in for
// the system's "Ports" device class.
#include <cstdint>
#include <string>
#include <vector>

namespace ModMain {

// One port to try.
struct PortaCom {
  int32_t Numero = 0;  // 0 = the USB interface, n = COMn
  int32_t Tipo = 0;    // 0 USB interface, 1 COM port, 2 Bluetooth COM port
};

// The ports in the order they are tried; rebuilt by ElencaPorteCom.
inline std::vector<PortaCom> ListaPorte;

// Rebuilds ListaPorte from the port table of the program's folder. Always
// true. With port type 2 (serial ports only: the link settings' TipoPorta)
// the USB entry is left out, and COM1 stands alone when no serial port is
// present.
bool ElencaPorteCom(int32_t tipoPorta);
// The same for the port table of `cartellaBin` (tests, other programs).
bool ElencaPorteCom(const std::string& cartellaBin, int32_t tipoPorta);

}  // namespace ModMain

// One serial device as the listing sees it.
class DevInfo_Storage {
 public:
  std::string SPDRP_DEVICEDESC;
  std::string SPDRP_FRIENDLYNAME;
  std::string SPDRP_CLASS;
  std::string Dispositivo;  // device path

  // The friendly name, or the description when the friendly name is empty.
  std::string GetName() const;
  // The number after the first "(COM" of the name; -1 when there is none.
  int32_t GetIDCOM() const;
  // True when the name holds "bluetooth" in any case.
  bool isBluetoothCOM() const;
};

// The devices of the "Ports" class present now, in the port table's order.
class DevLister {
 public:
  // Appends one entry per serial device present in the port table of
  // `cartellaBin`. "OK" (also when none is present).
  std::string AddToList(const std::string& cartellaBin);
  int32_t ListCount() const { return static_cast<int32_t>(dispositivi_.size()); }
  // Index from 1; an index outside the list gives an empty device.
  DevInfo_Storage Item(int32_t Index) const;
  // The text up to its first byte 0.
  static std::string StrTrimToNull(const std::string& testo);

 private:
  std::vector<DevInfo_Storage> dispositivi_;
};
