#pragma once
// The interface search: the identification request sent straight to every
// serial port of the port table, then to every FTDI USB device, and the
// answers matched against the entry's link settings. Each probe closes
// every port it opened before it returns.
#include <string>
#include <vector>

#include "platform/Ports.h"

namespace launcher {

// Where the serial ports are listed: the port table of PortMap.ini in the
// launcher's folder (the bin/ of the main programs and the bridge, so a
// number means the same device to all of them), and where the present
// devices are looked for (tests point these at folders of their own).
struct CartellePorte {
  std::string cartella;
  std::string radiceDev = "/dev";
  std::string radiceTty = "/sys/class/tty";
};

// The present serial ports of the table, in number order.
std::vector<platform::PortEntry> ElencaPorteSeriali(const CartellePorte& porte);

// The COM number whose answer matched, or -1.
int CercaSuCom(const std::string& fileImpostazioni, const CartellePorte& porte);

// The device number (0 or more, the backend's order) whose answer matched,
// or -1.
int CercaSuUsb(const std::string& fileImpostazioni);

}  // namespace launcher
