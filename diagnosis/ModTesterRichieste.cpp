#include "diagnosis/ModTesterRichieste.h"

#include <array>

#include "core/ModGlobFunct.h"
#include "core/ModPipe.h"
#include "diagnosis/ModTester.h"
#include "diagnosis/ModTesterDtc.h"
#include "diagnosis/ModTesterGriglie.h"
#include "diagnosis/ModTesterRisposte.h"
#include "diagnosis/ModTesterValori.h"
#include "ecu/ModBlck.h"
#include "ecu/ModBlckProcedure.h"
#include "gui/AnsiText.h"
#include "gui/Dictionary.h"
#include "gui/FlexGrid.h"
#include "gui/Rounding.h"
#include "gui/TextBox.h"

namespace diagnosis::ModTester {

namespace {

// Direct mode and the long answer wait for the life of a request; the
// normal wait and the saved mode go back on every way out, the message
// boxes are hidden.
class Involucro {
 public:
  explicit Involucro(const SuperficieTester& s) : s_(s) {
    if (modo_.Esito() != 0) return;
    if (ModBlck::ImpostaAttesaBridge(ModBlck::AttesaLungaMs()) != 0) return;
    pronto_ = true;
    ModBlck::Pausa(100000);
  }
  ~Involucro() {
    mostraMessaggi(s_, false);
    if (modo_.Esito() == 0) ModBlck::ImpostaAttesaBridge(ModBlck::AttesaNormaleMs());
    modo_.Ripristina();
  }
  Involucro(const Involucro&) = delete;
  Involucro& operator=(const Involucro&) = delete;
  bool Pronto() const { return pronto_; }

  static void mostraMessaggi(const SuperficieTester& s, bool visibili) {
    if (s.messaggio) s.messaggio->setVisible(visibili);
    if (s.cornice) s.cornice->setVisible(visibili);
  }

 private:
  const SuperficieTester& s_;
  ModBlck::ModoDiretto modo_;
  bool pronto_ = false;
};

std::string testo(const SuperficieTester& s, int n) { return TestoTester(s.dizionario, n); }

// A request that got no well-formed answer frame (the gas ECU silent, or
// its answer failing the checks) has failed, and one the link lost before it
// went out was never sent: shown as an empty list either would read as "no
// codes".
constexpr int kTestoSenzaRisposta = 27;
constexpr int kTestoNonInviata = 28;

void scriviMessaggio(const SuperficieTester& s, const std::string& t) {
  if (s.messaggio) s.messaggio->setText(gui::fromAnsi(t));
}

void scriviCornice(const SuperficieTester& s, const std::string& t) {
  if (s.cornice) s.cornice->setText(gui::fromAnsi(t));
}

void cella(gui::FlexGrid* g, int riga, int colonna, const std::string& t) {
  if (g && riga >= 0 && riga < g->Rows() && colonna >= 0 && colonna < g->Cols())
    g->setTextMatrix(riga, colonna, gui::fromAnsi(t));
}

// One OBD request through the gas ECU: 0 when a well-formed answer frame
// came back (in ModPipe::UltimaRisposta).
int richiestaObd(const std::string& datiObd) {
  return ModBlck::InviaComandoSemplice(0x0B, datiObd + IntestazioneObd());
}

std::string byte(int v) { return std::string(1, static_cast<char>(v & 0xFF)); }

// A whole number in a grid cell (the PID in column 0, the definition's
// index in column 3); false when the cell holds none.
bool numeroCella(const gui::FlexGrid& g, int riga, int colonna, int32_t& valore) {
  return ModGlobFunct::InteroDecimale(gui::toAnsi(g.TextMatrix(riga, colonna)), valore);
}

struct RisultatoPid {
  std::array<int, 4> Dati{};  // A, B, C, D
  bool Supportato = false;
  bool Letto = false;         // requested and answered in this call
  int Messaggio = 0;          // the window's text of the outcome; 0 when the answer was taken
};

void registraRisposta(RisultatoPid& r, int pid) {
  // The data bytes lie between the PID echo and the frame's XOR.
  std::string f = ModPipe::UltimaRisposta;
  if (!f.empty()) f.pop_back();
  f = RispostaEstesa(f, 12).substr(0, 12);
  r.Letto = true;
  const ClasseRisposta c = ClassificaRisposta(f, 0x02, pid);
  if (c == ClasseRisposta::Presa) {
    for (int i = 0; i < 4; ++i) r.Dati[static_cast<size_t>(i)] = static_cast<uint8_t>(f[static_cast<size_t>(8 + i)]);
    r.Messaggio = 0;
  } else {
    r.Messaggio = static_cast<int>(c);
  }
}

std::string valoreRiga(const RisultatoPid& r, int32_t indice) {
  const std::string risposta = RispostaDaDati(r.Dati[0], r.Dati[1], r.Dati[2], r.Dati[3]);
  return CalcolaValorePid(risposta, indice, DefinizioniPid, ColonnaLinguaPid) + " " + UnitaPid(indice, DefinizioniPid);
}

using RisultatiPid = std::array<RisultatoPid, 256>;

// The freeze-frame grid (laid out by the window) from what was read: column
// 2 and the row heights.
void mostraFreezeFrame(const SuperficieTester& s, const RisultatiPid& risultati, bool conFreezeFrame) {
  gui::FlexGrid* g = s.griglia;
  if (!g) return;
  const RisultatoPid& codice = risultati[2];
  bool rigaCodice = false;
  for (int riga = 1; riga < g->Rows(); ++riga) {
    int32_t p = 0, k = -1;
    if (!numeroCella(*g, riga, 0, p) || p < 0 || p > 255) continue;
    numeroCella(*g, riga, 3, k);
    const RisultatoPid& r = risultati[static_cast<size_t>(p)];
    if (!conFreezeFrame && p != 2) {
      g->setRowHeight(riga, 0);
      continue;
    }
    rigaCodice |= p == 2;
    if (r.Messaggio != 0) {
      cella(g, riga, 2, testo(s, r.Messaggio));
      // A PID the frame does not hold is left out; the one whose request
      // failed stays, so a list cut short says so where it ends.
      if (conFreezeFrame && r.Messaggio != kTestoSenzaRisposta) g->setRowHeight(riga, 0);
    } else if (conFreezeFrame && !r.Letto) {
      // Never read (the link went before its turn): no value to show.
      cella(g, riga, 2, "");
      g->setRowHeight(riga, 0);
    } else {
      cella(g, riga, 2, valoreRiga(r, k));
    }
  }
  // The code's answer is all there is to show, and a car whose bitmap leaves
  // PID 2 out has no row for it: one is added, or the grid would stay empty,
  // even when it only says that no frame is stored.
  if (!conFreezeFrame && !rigaCodice && g->Cols() >= 3) {
    const int riga = g->Rows();
    g->setRows(riga + 1);
    cella(g, riga, 0, "2 ");
    int32_t k = -1;
    for (size_t i = 0; i < DefinizioniPid.size(); ++i)
      if (DefinizioniPid[i].Pid == 2) {
        k = static_cast<int32_t>(i);
        cella(g, riga, 1, " " + TestoColonna(DefinizioniPid[i].Nomi, ColonnaLinguaPid));
        cella(g, riga, 3, std::to_string(i));
        break;
      }
    cella(g, riga, 2, codice.Messaggio != 0 ? testo(s, codice.Messaggio) : k >= 0 ? valoreRiga(codice, k) : "");
  }
}

// The freeze frame that got nothing: the code's row says why.
void freezeFrameFallito(const SuperficieTester& s, int esito) {
  RisultatiPid risultati{};
  risultati[2].Messaggio = esito;
  mostraFreezeFrame(s, risultati, false);
}

// The codes' grid: its title and one empty row.
void grigliaCodici(const SuperficieTester& s) {
  gui::FlexGrid* g = s.griglia;
  if (!g) return;
  g->Clear();
  g->setCols(1);
  g->setRows(2);
  g->setColWidth(0, LarghezzaColonne(*g));
  g->setLeftCol(0);
  cella(g, 0, 0, testo(s, 10));
  cella(g, 1, 0, " ");
}

// The vehicle information's grid: the title row alone.
void grigliaInfo(const SuperficieTester& s) {
  gui::FlexGrid* g = s.griglia;
  if (!g) return;
  g->Clear();
  g->setCols(2);
  g->setRows(1);
  const double larghezza = LarghezzaColonne(*g);
  g->setColWidth(0, gui::roundHalfEven(larghezza / 1000.0 * 600));
  g->setColWidth(1, gui::roundHalfEven(larghezza / 1000.0 * 400));
  // Counts and identities read alike from the left, next to their names.
  g->setColAlignment(1, gui::flexAlignLeftCenter);
  g->setLeftCol(0);
  cella(g, 0, 0, testo(s, 20));
}

// Where a request's outcome is read: the first cell of the last row.
void esitoInUltimaRiga(const SuperficieTester& s, int esito) {
  if (s.griglia) cella(s.griglia, s.griglia->Rows() - 1, 0, testo(s, esito));
}

// The outcome of a clear blinks for 5 s so it cannot be missed.
void lampeggiaEsito(const SuperficieTester& s, int esito) {
  scriviMessaggio(s, testo(s, esito));
  Involucro::mostraMessaggi(s, true);
  if (!s.messaggio) return;
  const gui::BgrColor c = s.messaggio->BackColor();
  for (int i = 0; i < 10; ++i) {
    s.messaggio->setBackColor(c & 0xFF00FF);
    ModBlck::Pausa(250000);
    s.messaggio->setBackColor(c);
    ModBlck::Pausa(250000);
  }
}

}  // namespace

std::string IntestazioneObd() {
  std::string h;
  for (int v = 14; v <= 17; ++v) h += byte(ModBlck::ValoreBlocco(12, v));
  return h;
}

int32_t ProtocolloObd() { return ModBlck::ValoreBlocco(12, 1); }

void LeggiFreezeFrame(const SuperficieTester& s) {
  Involucro inv(s);
  if (!inv.Pronto()) {
    freezeFrameFallito(s, kTestoSenzaRisposta);
    return;
  }
  RisultatiPid risultati{};
  const BloccoEcu vuoto;
  const BloccoEcu& b19 = ModBlck::BlocchiEcu.size() > 19 ? ModBlck::BlocchiEcu[19] : vuoto;
  for (int p = 1; p <= 255; ++p) {
    // The bitmap PIDs are no freeze-frame values.
    risultati[static_cast<size_t>(p)].Supportato = p % 32 != 0 && ([&] {
      const size_t n = static_cast<size_t>((p - 1) / 8);
      return (ModBlck::ValoreOZero(b19, 20 + n) >> (7 - (p - 1) % 8)) & 1;
    })();
  }
  Involucro::mostraMessaggi(s, true);

  auto richiedi = [&](int p) {
    scriviMessaggio(s, testo(s, 9) + std::to_string(p));
    auto& r = risultati[static_cast<size_t>(p)];
    r = RisultatoPid{{}, r.Supportato, false, 0};
    if (richiestaObd(byte(0x02) + byte(p) + byte(0x00)) != 0) {
      r.Messaggio = kTestoSenzaRisposta;
      return false;
    }
    registraRisposta(r, p);
    return true;
  };

  richiedi(2);
  const RisultatoPid& codice = risultati[2];
  const bool conFreezeFrame = codice.Messaggio == 0 && codice.Dati[0] + codice.Dati[1] != 0;
  if (conFreezeFrame) {
    for (int p = 0; p <= 255; ++p) {
      auto& r = risultati[static_cast<size_t>(p)];
      r = RisultatoPid{{}, r.Supportato, false, 0};
      if (!r.Supportato) continue;
      if (!richiedi(p)) break;
      ModBlck::Pausa(25000);
    }
  }
  mostraFreezeFrame(s, risultati, conFreezeFrame);
}

void LeggiDtc(const SuperficieTester& s, int32_t codice) {
  Involucro inv(s);
  grigliaCodici(s);
  if (!inv.Pronto()) {
    esitoInUltimaRiga(s, kTestoSenzaRisposta);
    return;
  }
  scriviMessaggio(s, "");
  scriviCornice(s, "");
  Involucro::mostraMessaggi(s, true);
  scriviMessaggio(s, testo(s, 11));
  const int servizio = codice == 95 ? 0x07 : 0x03;
  if (richiestaObd(byte(servizio)) != 0) {
    esitoInUltimaRiga(s, kTestoSenzaRisposta);
    return;
  }
  const std::string r = ModPipe::UltimaRisposta;
  const ClasseRisposta c = ClassificaRisposta(r, servizio, -1);
  if (c != ClasseRisposta::Presa) {
    esitoInUltimaRiga(s, static_cast<int>(c));
    return;
  }
  gui::FlexGrid* g = s.griglia;
  int righe = 1;
  for (int32_t dtc : CodiciDaRisposta(r)) {
    if (dtc == 0 || !g) continue;
    ++righe;
    g->setRows(righe);
    cella(g, righe - 1, 0, DescrizioneDtc(TestoDtc(dtc / 256, dtc % 256), DescrizioniDtc));
  }
}

void CancellaDtc(const SuperficieTester& s) {
  Involucro inv(s);
  // A request that got no answer says so: the progress text left standing
  // would read as a clear still under way.
  int esito = kTestoSenzaRisposta;
  if (inv.Pronto()) {
    scriviMessaggio(s, testo(s, 15));
    scriviCornice(s, "");
    Involucro::mostraMessaggi(s, true);
    if (richiestaObd(byte(0x04)) == 0) {
      const std::string r = RispostaEstesa(ModPipe::UltimaRisposta, 8);
      const uint8_t r5 = static_cast<uint8_t>(r[5]), r6 = static_cast<uint8_t>(r[6]), r7 = static_cast<uint8_t>(r[7]);
      esito = 18;
      if (r6 == 0xFF && r7 == 0xFF) esito = 16;
      else if (r5 == 0x7F) esito = 17;
      else if (r5 == 0x44) esito = 19;
    }
  }
  lampeggiaEsito(s, esito);
}

void LeggiInfoVeicolo(const SuperficieTester& s) {
  Involucro inv(s);
  grigliaInfo(s);
  if (!inv.Pronto()) {
    esitoInUltimaRiga(s, kTestoSenzaRisposta);
    return;
  }
  scriviMessaggio(s, testo(s, 20));
  Involucro::mostraMessaggi(s, true);
  gui::FlexGrid* g = s.griglia;
  const int32_t protocollo = ProtocolloObd();
  std::string bitmap;
  for (int n = 0; n <= 6; ++n) {
    if (n != 0 && !InfoSupportata(bitmap, n, protocollo)) continue;
    if (richiestaObd(byte(0x09) + byte(n)) != 0) {
      // The types after a lost one are not asked: a lost type 0 would
      // otherwise leave only the title, as if the car had nothing to tell.
      esitoInUltimaRiga(s, kTestoSenzaRisposta);
      break;
    }
    const std::string r = ModPipe::UltimaRisposta;
    const ClasseRisposta c = ClassificaRisposta(r, 0x09, n);
    if (c != ClasseRisposta::Presa) {
      esitoInUltimaRiga(s, static_cast<int>(c));
      break;
    }
    const std::string dati = DatiInfoVeicolo(r);
    if (n == 0) {
      bitmap = dati;
      continue;
    }
    if (!g) continue;
    g->setRows(g->Rows() + 1);
    const std::string nome = static_cast<size_t>(n - 1) < DefinizioniInfoObd.size()
                                 ? TestoColonna(DefinizioniInfoObd[static_cast<size_t>(n - 1)].Nomi, ColonnaLinguaPid)
                                 : std::string();
    cella(g, g->Rows() - 1, 0, nome);
    cella(g, g->Rows() - 1, 1, TestoInfoVeicolo(dati, protocollo));
  }
}

void RichiestaNonInviata(const SuperficieTester& s, int32_t codice) {
  switch (codice) {
    case 90: freezeFrameFallito(s, kTestoNonInviata); break;
    case 91:
    case 95:
      grigliaCodici(s);
      esitoInUltimaRiga(s, kTestoNonInviata);
      break;
    case 92:
      grigliaInfo(s);
      esitoInUltimaRiga(s, kTestoNonInviata);
      break;
    case 93:
      scriviMessaggio(s, testo(s, kTestoNonInviata));
      scriviCornice(s, "");
      Involucro::mostraMessaggi(s, true);
      break;
    default: break;
  }
}

}  // namespace diagnosis::ModTester
