// Opening and closing the one port of the bridge, the handle file and the
// list of USB devices refreshed at every closing.
#include <filesystem>

#include "bridge/Bridge.h"
#include "bridge/Hex.h"
#include "platform/TextFile.h"

namespace bridge {

namespace {
constexpr int kTentativiChiusura = 5;
constexpr int kTentativiTestiUsb = 21;

std::string Larghezza(std::string s, size_t n) {
  s.resize(n, '\0');
  return s;
}
}  // namespace

bool Bridge::ApriPorta() {
  std::string chiamata;
  long stato = 0;
  if (PortaAttiva == 0) {
    Scrivi("APERTURA ", "[USB ID" + std::to_string(IndiceUsb) + "]");
    Porta = porte_.apriUsb(IndiceUsb, Imp, chiamata, stato);
    if (!Porta) {
      Scrivi(chiamata + " Error#", std::to_string(stato));
      return false;
    }
    return true;
  }
  Scrivi("APERTURA ", "[COM" + std::to_string(PortaAttiva) + "]");
  long errore = 0;
  Porta = porte_.apriCom(porte_.portaCom(PortaAttiva), Imp, chiamata, stato, errore);
  if (!Porta) {
    Scrivi(chiamata + " Error#", std::to_string(stato));
    Scrivi("GetLastError ", NumeroInHex(static_cast<unsigned long>(errore)));
    Scrivi("LastDllError ", NumeroInHex(static_cast<unsigned long>(errore)));
    if (chiamata == "CreateFile") FileHandleVerificaChiusura();
    return false;
  }
  ScriviFileHandle(Porta->handle());
  return true;
}

bool Bridge::ChiudiPorta() {
  // Another port, or the same one set up anew, may answer in its own time.
  FineRispostaPrevista.clear();
  bool chiusa = false;
  for (int i = 0; i < kTentativiChiusura && Porta; ++i) {
    if (Porta->chiudi()) {
      Porta.reset();
      SvuotaFileHandle();
      chiusa = true;
    } else {
      Scrivi(PortaAttiva == 0 ? "FT_Close Error#" : "CloseHandle Error#", std::to_string(Porta->stato()));
      Scrivi("LastDllError ", NumeroInHex(static_cast<unsigned long>(Porta->stato())));
    }
  }
  AggiornaElencoUsb();
  return chiusa;
}

void Bridge::AggiornaElencoUsb() {
  long stato = 0;
  int n = 0;
  if (!porte_.contaUsb(n, stato)) {
    Scrivi("FT_GetNumDevices Error#", std::to_string(stato));
    n = 0;
  }
  // A driver that reports an absurd count must not make the list huge.
  NumeroDispositiviUsb = std::min(std::max(n, 0), 64);
  if (NumeroDispositiviUsb < 1) {
    SerialiUsb.assign(1, std::string());
    DescrizioniUsb.assign(1, std::string());
    return;
  }
  SerialiUsb.assign(static_cast<size_t>(NumeroDispositiviUsb), std::string());
  DescrizioniUsb.assign(static_cast<size_t>(NumeroDispositiviUsb), std::string());
  for (int i = 0; i < NumeroDispositiviUsb; ++i) {
    for (int t = 0; t < kTentativiTestiUsb; ++t) {
      std::string seriale, descrizione;
      if (porte_.testiUsb(i, seriale, descrizione, stato)) {
        SerialiUsb[static_cast<size_t>(i)] = Larghezza(seriale, 8);
        DescrizioniUsb[static_cast<size_t>(i)] = Larghezza(descrizione, 20);
        break;
      }
      Scrivi("FT_ListDevices Error#", std::to_string(stato));
      Attendi(PausaElencoUsbUsec);
    }
  }
}

void Bridge::ScriviFileHandle(long handle) {
  platform::writeLines((std::filesystem::path(Cartella) / "Handle.ini").string(), {std::to_string(handle)});
}

void Bridge::SvuotaFileHandle() {
  std::error_code ec;
  auto p = std::filesystem::path(Cartella) / "Handle.ini";
  if (std::filesystem::exists(p, ec)) platform::writeLines(p.string(), {std::string()});
}

void Bridge::FileHandleVerificaChiusura() {
  // Handle.ini is kept for information only: a number read from a file is
  // never closed, since on Linux it could name the bridge's own pipes or
  // log. The port is held exclusively instead, so a port left open by an
  // earlier bridge is found busy, and the only handle this process may
  // still hold is its own port after closes that failed.
  auto righe = platform::readLines((std::filesystem::path(Cartella) / "Handle.ini").string());
  if (!righe || righe->empty()) return;
  long long n = 0;
  if (!NumeroIntero((*righe)[0], n) || n <= 0) return;
  if (Porta && !Porta->usb() && Porta->handle() == n && Porta->chiudi()) {
    Porta.reset();
    SvuotaFileHandle();
  }
}

}  // namespace bridge
