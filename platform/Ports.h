#pragma once
// Port numbers to devices. The programs name ports by number (0 = the USB
// interface, n = COMn); this table maps n to a serial device and is kept in
// PortMap.ini in the program's folder: a line "[COMn]" followed by a line with
// the device path. Listed numbers always mean their device; serial devices
// present but not listed get the lowest free numbers and are appended, so a
// device keeps its number from run to run.
#include <string>
#include <vector>

namespace platform {

struct PortEntry {
  int number = 0;          // n of COMn (>= 1)
  std::string device;      // e.g. /dev/ttyUSB0, /dev/pts/3
  bool bluetooth = false;  // /dev/rfcomm*
  bool present = false;    // the device exists now
};

// The port table of `binFolder`/PortMap.ini merged with the serial devices
// present now (/dev/ttyUSB*, /dev/ttyACM*, /dev/rfcomm*, /dev/ttyS* backed by
// a real UART), sorted by number. New devices are appended to the file (when
// it can be written). A missing or unreadable file is not an error.
std::vector<PortEntry> portTable(const std::string& binFolder);

// The device of COMn; empty when the number is not in the table.
std::string portDevice(const std::string& binFolder, int number);

// Text shown in port lists: "COMn (device)".
std::string portLabel(const PortEntry& entry);

}  // namespace platform
