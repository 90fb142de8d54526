/*
 * Turns the platform's port table into the list of ports tried for the ECU. AddToList makes a
 * device record for each entry present and writes its COM number into the friendly name; GetIDCOM
 * and isBluetoothCOM later read number and kind back out of that text, so the wording of the name
 * ties them together. ElencaPorteCom rebuilds the shared ListaPorte from those records on each
 * call.
 */
#include "core/DevLister.h"

#include <cctype>

#include "platform/Ports.h"
#include "platform/System.h"

std::string DevInfo_Storage::GetName() const {
  return SPDRP_FRIENDLYNAME.empty() ? SPDRP_DEVICEDESC : SPDRP_FRIENDLYNAME;
}

int32_t DevInfo_Storage::GetIDCOM() const {
  const std::string nome = GetName();
  const size_t at = nome.find("(COM");
  if (at == std::string::npos) return -1;
  // -1 means no digit seen yet: "(COM12)" goes 1, then 12, while "(COM)" stays at -1.
  int64_t numero = -1;
  for (size_t i = at + 4; i < nome.size() && std::isdigit(static_cast<unsigned char>(nome[i])); ++i) {
    numero = (numero < 0 ? 0 : numero) * 10 + (nome[i] - '0');
    if (numero > 0x7FFFFFFF) return -1;  // no port has such a number
  }
  return static_cast<int32_t>(numero);
}

bool DevInfo_Storage::isBluetoothCOM() const {
  std::string nome = GetName();
  for (char& c : nome) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return nome.find("bluetooth") != std::string::npos;
}

std::string DevLister::AddToList(const std::string& cartellaBin) {
  for (const platform::PortEntry& voce : platform::portTable(cartellaBin)) {
    if (!voce.present) continue;
    DevInfo_Storage d;
    d.Dispositivo = voce.device;
    d.SPDRP_DEVICEDESC = voce.bluetooth ? "Bluetooth serial link" : "Serial port";
    // Both "(COM" and the word "Bluetooth" are searched for in this name later, so changing either
    // text changes what gets listed.
    d.SPDRP_FRIENDLYNAME = d.SPDRP_DEVICEDESC + " " + voce.device + " (COM" + std::to_string(voce.number) + ")";
    d.SPDRP_CLASS = "Ports";
    dispositivi_.push_back(std::move(d));
  }
  return "OK";
}

DevInfo_Storage DevLister::Item(int32_t Index) const {
  if (Index < 1 || Index > ListCount()) return {};
  return dispositivi_[static_cast<size_t>(Index - 1)];
}

std::string DevLister::StrTrimToNull(const std::string& testo) {
  const size_t zero = testo.find('\0');
  return zero == std::string::npos ? testo : testo.substr(0, zero);
}

namespace ModMain {

bool ElencaPorteCom(int32_t tipoPorta) { return ElencaPorteCom(platform::executableFolder(), tipoPorta); }

bool ElencaPorteCom(const std::string& cartellaBin, int32_t tipoPorta) {
  ListaPorte.assign(1, PortaCom{0, 0});
  DevLister elenco;
  elenco.AddToList(cartellaBin);
  for (int32_t i = 1; i <= elenco.ListCount(); ++i) {
    const DevInfo_Storage d = elenco.Item(i);
    const int32_t n = d.GetIDCOM();
    // Number 0 is kept for the USB interface, so a device without a number, or numbered 0, is left
    // out.
    if (n > 0) ListaPorte.push_back(PortaCom{n, d.isBluetoothCOM() ? 2 : 1});
  }
  if (tipoPorta == 2) {
    // The USB entry alone has Tipo 0, since the loop above assigns 1 or 2.
    std::erase_if(ListaPorte, [](const PortaCom& p) { return p.Tipo == 0; });
    if (ListaPorte.empty()) ListaPorte.assign(1, PortaCom{1, 1});
  }
  return true;
}

}  // namespace ModMain
