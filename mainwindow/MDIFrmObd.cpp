// The OBD initialisation (operation 20): waits for the ignition key, finds
// the car's OBD protocol and the engine ECU's header through the gas ECU's
// pass-through command 0x0B, stores them with the PIDs to use in blocks 12
// and 19 and switches the gas ECU's OBD function on. One blocking run with
// its own status window; every wait serves events.
#include <algorithm>
#include <array>
#include <memory>

#include "core/MessageBoxSink.h"
#include "core/ModGlobFunct.h"
#include "core/ModMain.h"
#include "core/ModPipe.h"
#include "ecu/ModBlck.h"
#include "ecu/ModBlckProcedure.h"
#include "ecu/ModKvr.h"
#include "mainwindow/PassiEcu.h"
#include "mainwindow/FrmInitObd.h"
#include "mainwindow/GlobaliCollegamento.h"
#include "mainwindow/MDIFrm.h"

namespace mainwindow {

namespace {

using namespace passi;

using ModBlck::BlocchiEcu;

constexpr uint8_t kComandoObd = 0x0B;

// The bytes of the last answer, cut or padded with zeros to `n`.
std::vector<uint8_t> byteRisposta(size_t n) {
  // Bytes the answer does not have read as 0, so callers may index up to n - 1 without checking
  // its length.
  std::vector<uint8_t> b(n, 0);
  const std::string& r = ModPipe::UltimaRisposta;
  for (size_t i = 0; i < n && i < r.size(); ++i) b[i] = static_cast<uint8_t>(r[i]);
  return b;
}

// Builds six bytes: 0x01, the PID and the four header bytes. PID 0x20 gives 01 20 followed by h.
std::string richiestaPid(uint8_t pid, const std::array<uint8_t, 4>& h) {
  std::string p;
  p += '\x01';
  p += static_cast<char>(pid);
  for (uint8_t x : h) p += static_cast<char>(x);
  return p;
}

// Thrown by termina() to leave the nested steps at once; the result code is already in R_, so it
// carries no data.
struct EsitoFine {};

// One run; its state and the steps of the procedure.
class Inizializzazione {
 public:
  explicit Inizializzazione(MDIFrm& f) : f_(f) {}

  // Whichever way the steps end, by return, by termina() or by another exception, control reaches
  // fine(), which puts the bridge wait and the mode back. If the mode cannot be entered no step
  // runs, R_ stays 255 and the window shows the message for other results.
  void Esegui() {
    using ModMain::AnnullaInizializzazioneObd;
    AnnullaInizializzazioneObd = 0;
    ModMain::EsitoInizializzazioneObd = 255;
    ModMain::InizializzazioneObdRiuscita = 0;
    gui::FormsEnvironment env;
    env.dictionary = &f_.Dizionario();
    finestra_ = std::make_unique<FrmInitObd>(&f_, env);
    finestra_->ColoriStato(true);
    finestra_->Titolo(voce(27));
    finestra_->Pulsante(voce(43));
    finestra_->show();
    modo_ = std::make_unique<ModBlck::ModoDiretto>();
    try {
      if (modo_->Esito() == 0) passi();
    } catch (const EsitoFine&) {
    } catch (...) {
      // A run-time error ends the run as it stands.
      riuscito_ = false;
    }
    fine();
  }

 private:
  QString voce(int n) const { return gui::dictText(f_.Dizionario(), n); }
  [[noreturn]] void termina(uint8_t r) {
    R_ = r;
    throw EsitoFine{};
  }
  // The closing program cancels too: the key wait has no end of its own.
  static bool annullata() {
    return ModMain::AnnullaInizializzazioneObd == -1 || ModMain::RichiestaUscita == 1;
  }
  void lampeggia() { finestra_->MostraStato(!finestra_->StatoVisibile()); }

  void passi() {
    attesaChiave();
    obdSpento();
    protocollo();
    intestazione();
    blocco12();
    blocco19();
    obdAcceso();
    riuscito_ = true;
  }

  void attesaChiave() {
    int32_t n = 0;
    for (;;) {
      if (annullata()) termina(0);
      if (!leggi(1) || !leggi(2)) termina(1);
      // Debounces the key: bit 0 of value 37 counts down, its absence counts up. From 0 it takes
      // 11 readings in a row with the bit set to go on. The cap at 10 keeps a long wait from
      // piling up, so after it 21 such readings are enough.
      n += (valore(1, 37) & 1) ? -1 : 1;
      if (n > 10) {
        n = 10;
        finestra_->Titolo(voce(27));
        lampeggia();
      } else if (n < -10) {
        return;
      }
      ModBlck::Pausa(250000);
    }
  }

  void obdSpento() {
    finestra_->MostraStato(true);
    // With the function already off there is nothing to write, and the five-second wait is
    // skipped.
    if ((valore(2, 2) & 0x04) == 0) return;
    imposta(2, 2, valore(2, 2) ^ 0x04);
    if (!scrivi(BlocchiEcu[2], 0x10)) termina(1);
    finestra_->Titolo(voce(26));
    const double scadenza = ModGlobFunct::TempoMicrosecondi() + 5000000;
    // Blocks 1 and 2 keep being read during the wait, so a lost link ends the run here with result
    // 1.
    do {
      if (annullata()) termina(0);
      if (!leggi(1) || !leggi(2)) termina(1);
      ModBlck::Pausa(100000);
      lampeggia();
    } while (ModGlobFunct::TempoMicrosecondi() <= scadenza);
  }

  // Sends a protocol set-up; false when the car did not answer it.
  bool provaProtocollo(const std::string& payload) {
    // The title names the global's current protocol, so the caller must set that before calling.
    uint8_t codice = ModMain::ProtocolloObdCorrente;
    finestra_->Titolo(QString::fromStdString(ModEvoObd::NomeProtocollo(codice)));
    if (ModBlck::InviaComandoSemplice(kComandoObd, payload) != 0 || ModPipe::UltimaRisposta.size() < 9) termina(1);
    const auto b = byteRisposta(9);
    // Two 0xFF bytes mean that the car stayed silent. A failed exchange or an answer under 9 bytes
    // has already ended the run with result 1.
    return !(b[6] == 0xFF && b[7] == 0xFF);
  }

  void protocollo() {
    using ModMain::ProtocolloObdCorrente;
    finestra_->MostraStato(true);
    if (ModBlck::ImpostaAttesaBridge(ModBlck::AttesaLungaMs()) != 0) termina(1);
    ProtocolloObdCorrente = 255;
    // Copied before the special case below changes value 1. The findings gather in this copy, and
    // blocco12() writes it only once a header has been accepted.
    copia12_ = BlocchiEcu[12];
    const int32_t c = valore(12, 1);
    uint8_t F = 0;
    bool trovato = false;
    if (c >= 0 && c <= 8) {
      ProtocolloObdCorrente = static_cast<uint8_t>(c);
      // The stored protocol is tried first. For c = 5, F is 4 and the payload is 00 04 05 02.
      F = c < 4 ? 1 : 4;
      std::string p;
      p += '\0';
      p += static_cast<char>(F);
      p += static_cast<char>(c);
      p += '\x02';
      trovato = provaProtocollo(p);
      R_ = trovato ? 0 : 2;
    } else if (c == 11) {
      F = 11;
      R_ = 2;
      ProtocolloObdCorrente = 255;
      // The flag is set before the write, so fine() puts 11 back even when this write fails or a
      // later step ends the run.
      casoSpeciale_ = valore(3, 1) == 8 && ModMain::TipoHardware == 0;
      if (casoSpeciale_) {
        imposta(12, 1, 4);
        if (!scrivi(BlocchiEcu[12], 0x45)) termina(1);
        ModBlck::Pausa(250000);
      }
    } else {
      termina(2);
    }
    if (!trovato) {
      // F picks where the search starts and which failure ends it. After c = 5 failed, F is 4: it
      // starts from 3 and gives up when 8 fails too. After c = 2 it starts from 8 and gives up at
      // 3.
      ProtocolloObdCorrente = F == 4 ? 3 : F == 1 ? 8 : 255;
      for (;;) {
        const std::string richiesta = ModEvoObd::ProtocolloSuccessivo(ProtocolloObdCorrente);
        if (provaProtocollo(std::string(1, '\0') + richiesta)) break;
        const uint8_t p = ProtocolloObdCorrente;
        if ((p == 3 && F == 1) || (p == 8 && F == 4) || (p == 3 && F == 11)) termina(2);
      }
      R_ = 0;
    }
    // Kept now because the next exchange replaces the last answer; the headers and the protocol
    // value are taken from here later.
    D_ = byteRisposta(61);
  }

  void intestazione() {
    finestra_->Titolo(voce(28));
    // Tries the headers in D_, four bytes each from index 9, and three at most: with D_[8] = 1 two
    // are tried. k_ is a member because blocco12() stores the header it stopped on.
    for (k_ = 0;; ++k_) {
      h_ = {D_[9 + 4 * k_], D_[10 + 4 * k_], D_[11 + 4 * k_], D_[12 + 4 * k_]};
      if (ModBlck::InviaComandoSemplice(kComandoObd, richiestaPid(0x00, h_)) != 0) termina(1);
      P_ = byteRisposta(12);
      const bool saltata = (P_[6] == 0xFF && P_[7] == 0xFF) || P_[5] == 0x7F || (P_[6] != 0x00 && P_[5] != 0x41);
      if (!saltata) {
        // Clears what an earlier header that answered, but lacked PID 06, left in the copy.
        for (size_t i = 18; i <= 25; ++i) imposta(copia12_, i, 0);
        // The mask's top bit stands for PID 01, so 0x20 is PID 03 and 0x04 is PID 06. A header
        // without PID 06 is passed over; a missing PID 03 only leads to a notice at the end.
        senzaPid03_ = (P_[7] & 0x20) == 0;
        if (!senzaPid03_) imposta(copia12_, 18, 3);
        if (P_[7] & 0x04) return;
      }
      if (!(k_ + 1 <= D_[8] && k_ < 2)) termina(3);
    }
  }

  void blocco12() {
    // Needs no test: intestazione() returns only when the PID 06 bit is set.
    imposta(copia12_, 19, 6);
    if (P_[7] & 0x02) imposta(copia12_, 20, 7);
    if (P_[7] & 0x01) imposta(copia12_, 21, 8);
    if (P_[8] & 0x80) imposta(copia12_, 22, 9);
    if (P_[9] & 0x08) imposta(copia12_, 23, 21);
    if (P_[10] & 0x80) imposta(copia12_, 24, 4);
    // Replaces the stored protocol, including the 11 that the copy still holds in the special
    // case.
    imposta(copia12_, 1, D_[7]);
    for (size_t i = 0; i < 4; ++i) imposta(copia12_, 14 + i, D_[9 + 4 * k_ + i]);
    for (size_t i = 0; i < 4; ++i) imposta(copia12_, 84 + i, P_[7 + i]);
    if (!scrivi(copia12_, 0x45) || !leggi(12)) termina(1);
  }

  void blocco19() {
    if (!leggi(19)) termina(1);
    // Eight groups of four mask bytes; a range that is not answered stays at zero.
    for (size_t i = 20; i <= 51; ++i) imposta(19, i, 0);
    for (int r = 0; r <= 7; ++r) {
      const uint8_t pid = static_cast<uint8_t>(0x20 * r);
      // A failed exchange costs only this range, not the run.
      if (ModBlck::InviaComandoSemplice(kComandoObd, richiestaPid(pid, h_)) != 0) continue;
      const auto b = byteRisposta(11);
      if ((b[6] == 0xFF && b[7] == 0xFF) || b[5] == 0x7F || (b[6] != pid && b[5] != 0x41)) continue;
      // For r = 2 the PID is 0x40 and the mask goes to values 28 to 31.
      for (size_t i = 0; i < 4; ++i) imposta(19, 20 + 4 * static_cast<size_t>(r) + i, b[7 + i]);
      // The last bit of a mask tells whether the next range is supported.
      if ((b[10] & 0x01) == 0) break;
    }
    if (!scrivi(BlocchiEcu[19], 0x93) || !leggi(19)) termina(1);
  }

  void obdAcceso() {
    if (!leggi(2)) termina(1);
    imposta(2, 2, valore(2, 2) | 0x04 | 0x08);
    if (!scrivi(BlocchiEcu[2], 0x10) || !leggi(2)) termina(1);
  }

  void fine() {
    using ModMain::AnnullaInizializzazioneObd;
    if (casoSpeciale_ && !riuscito_) {
      imposta(12, 1, 11);
      // The stored 11 goes back while the long bridge wait and the mode are still in force. If
      // that fails, R_ becomes 1 and hides the earlier cause.
      if (scrivi(BlocchiEcu[12], 0x45)) ModBlck::Pausa(250000);
      else R_ = 1;
    }
    ModBlck::ImpostaAttesaBridge(ModBlck::AttesaNormaleMs());
    modo_->Ripristina();
    if (riuscito_) {
      finestra_->ColoriStato(true);
      finestra_->Titolo(voce(33));
      if (senzaPid03_) {
        const gui::TextSource& d = f_.Dizionario();
        msgbox::show(msgbox::Icon::None, ModMain::TitoloProgramma, d.VoceDizionario(d.IdLingua(), 57));
      }
      // Ends the closing loop after a single pause.
      AnnullaInizializzazioneObd = -1;
    } else {
      finestra_->ColoriStato(false);
      finestra_->Titolo(voce(R_ == 1 ? 29 : R_ == 2 ? 30 : R_ == 3 ? 31 : 32));
      // Clears a cancel that ended the run, which would otherwise close the window before its
      // message could be read.
      AnnullaInizializzazioneObd = 0;
    }
    // Published before the closing loop, so the result is there while the window is still open.
    ModMain::EsitoInizializzazioneObd = R_;
    ModMain::InizializzazioneObdRiuscita = riuscito_ ? -1 : 0;
    finestra_->MostraStato(true);
    finestra_->Pulsante(voce(34));
    // Stays, blinking, until the user closes it (after a success at once).
    do {
      ModBlck::Pausa(250000);
      lampeggia();
    } while (AnnullaInizializzazioneObd != -1 && ModMain::RichiestaUscita != 1);
    finestra_->unloadFromCode();
    finestra_.reset();
  }

  MDIFrm& f_;
  std::unique_ptr<FrmInitObd> finestra_;
  std::unique_ptr<ModBlck::ModoDiretto> modo_;
  // 0 cancelled or protocol found, 1 failed exchange, 2 no protocol, 3 no usable header, 255 not
  // set. Success is told by riuscito_, not by this code.
  uint8_t R_ = 255;
  bool riuscito_ = false;
  bool casoSpeciale_ = false;
  bool senzaPid03_ = false;
  BloccoEcu copia12_;
  std::vector<uint8_t> D_ = std::vector<uint8_t>(61, 0);
  std::vector<uint8_t> P_ = std::vector<uint8_t>(12, 0);
  std::array<uint8_t, 4> h_{};
  size_t k_ = 0;
};

}  // namespace

void MDIFrm::InizializzaObd() {
  Inizializzazione run(*this);
  run.Esegui();
}

}  // namespace mainwindow
