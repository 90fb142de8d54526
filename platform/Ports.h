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
// it can be written; a file that exists but cannot be read is left alone).
// A missing, unreadable or garbled file is not an error. Numbers run from 1
// to 255 (the bridge carries the port in one byte). `devRoot` and
// `sysTtyRoot` are where the device nodes and the kernel's tty facts are
// looked for (tests point them at folders of their own).
std::vector<PortEntry> portTable(const std::string& binFolder, const std::string& devRoot = "/dev",
                                 const std::string& sysTtyRoot = "/sys/class/tty");

// The device of COMn; empty when the number is not in the table.
std::string portDevice(const std::string& binFolder, int number, const std::string& devRoot = "/dev",
                       const std::string& sysTtyRoot = "/sys/class/tty");

// Text shown in port lists: "COMn (device)".
std::string portLabel(const PortEntry& entry);

}  // namespace platform
