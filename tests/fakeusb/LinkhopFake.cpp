// LinkhopFake: the bridge program for the end-to-end tests, with the fake
// USB devices that KVR_FAKE_FTDI lists ("SERIAL|Description" items separated
// by ";") behind its USB interface. Built into the tests' folder only; the
// shipped Linkhop always talks to the real chip.
#include <cstdlib>
#include <memory>

#include "bridge/Bridge.h"
#include "fakeusb/FakeFtdi.h"

int main() {
  const char* devices = std::getenv("KVR_FAKE_FTDI");
  platform::setFtdiBackend(
      std::make_unique<fakeusb::FakeFtdiBackend>(fakeusb::FakeFtdiBackend::fromDescription(devices ? devices : "")));
  return bridge::EseguiProgramma();
}
