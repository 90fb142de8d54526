#pragma once
// The fault sweep over a write sequence: a run without a fault records the
// ECU requests the operation sends (the simulated ECU's request log, between
// two marks); then each request gets a fault of its own before the
// operation starts, and every run of a sequence is held to one invariant.
//
// A kind is one ECU command in one phase of the sequence (block 2's read
// before the writes is not its read in the read-back). The test command runs
// each kind once, at its first request, the fault rotating from kind to kind;
// KVR_SWEEP=full makes each kind every request of its command in its phase,
// with each of the three faults, and KVR_SWEEP_FIGURES=FILE adds a line per
// run to FILE for scripts/sweep.sh.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

namespace sweep {

// A reset (the request is lost, the ECU silent a moment, then back on its
// flash copy), a lost answer (the request carried out, its answer never
// heard), a pull of the cable (silence until it is plugged in again).
enum class Guasto { Reset, RispostaPersa, Stacco };
const char* NomeGuasto(Guasto g);

// A request the simulated ECU got, as its log has it.
struct Richiesta {
  int comando = 0;
  std::string trama;  // hex
};

// The simulated ECU's request log (its --log file): `segna` notes where the
// operation starts, `richieste` the requests since then, `guastoA` the index
// among them of the first request a fault switch fired on (-1: none fired).
class Registro {
 public:
  void file(const std::string& percorso) { percorso_ = percorso; }
  const std::string& file() const { return percorso_; }
  void segna();
  std::vector<Richiesta> richieste() const;
  int guastoA() const;

 private:
  // The log's lines since the mark, each as its label and its text.
  std::vector<std::pair<std::string, std::string>> righe() const;
  std::string percorso_;
  size_t inizio_ = 0;
};

// One request of the sequence: its command, its phase, and how many requests
// of the same command came before it since the operation started.
struct Punto {
  int comando = 0;
  std::string fase;
  int dopo = 0;
};
// Each request of a run without a fault as a point, its phase given by
// `fasi` (one name a request).
std::vector<Punto> Punti(const std::vector<Richiesta>& r, const std::vector<std::string>& fasi);

// The phases of a sequence from its requests: each phase starts at the first
// request, after the start of the one before, that its rule takes. A rule
// sees the requests up to the one it judges (its index) and where the phase
// before began: a request's phase never depends on the requests after it.
using Regola = std::function<bool(const std::vector<Richiesta>&, size_t indice, size_t inizioPrima)>;
struct Fase {
  const char* nome;
  Regola inizia;
};
std::vector<std::string> DividiInFasi(const std::vector<Richiesta>& r, const std::vector<Fase>& fasi);
// A rule: the request's command is one of `comandi`.
Regola Comando(std::vector<int> comandi);
// A rule: the request after the `n`-th of command `c` in the phase before.
Regola Dopo(int c, int n = 1);

// A kind of request of a sequence: a command in a phase, with the number of
// requests of that command before its first one there, and the fault the
// test command puts on that first one.
struct Tipo {
  std::string fase;
  int comando = 0;
  int primo = 0;
  Guasto guasto = Guasto::Reset;
  // A kind met again for a fault its sequence has no other kind for: the
  // full sweep runs each kind once.
  bool ripetuto = false;
};
std::string CaseName(const Tipo& t);
inline void PrintTo(const Tipo& t, std::ostream* os) { *os << CaseName(t); }
// The kinds of a sequence, the fault rotating from one to the next (a
// sequence of fewer kinds than faults has its first kinds again).
struct VoceTipo {
  const char* fase;
  int comando;
  int primo;
};
std::vector<Tipo> Tipi(const std::vector<VoceTipo>& tipi);

// The full sweep asked for (KVR_SWEEP=full).
bool Completo();
// One run: a request of the sequence and the fault it meets.
struct Prova {
  Punto punto;
  Guasto guasto;
};
// The test command's run of a kind: its first request, with its fault.
Prova PrimaProva(const Tipo& t);
// The full sweep's runs of a kind over the points of a run without a fault:
// each of its points with each fault.
std::vector<Prova> Prove(const std::vector<Punto>& punti, const Tipo& t);
// The kinds a run without a fault has that the table lacks, or has
// elsewhere than the table says.
std::vector<std::string> TipiMancanti(const std::vector<Punto>& punti, const std::vector<Tipo>& tabella);
// The table of kinds a run without a fault gives, as the source writes it.
std::string TabellaDi(const std::vector<Punto>& punti);
// After a run: the fault fired on the request the run was for, and that
// request is of the run's phase (its phase is decided by the requests up to
// it, which are those of a run without a fault). The test command's run also
// finds it the first of its command in its phase.
void ControllaPunto(const Registro& r, const std::vector<Fase>& fasi, const Prova& p, bool primo);

// The fault switch of a run, for ecusim's control channel ("fault " + it).
std::string Specifica(const Prova& p);

// The runs of a kind: the test command's one, or, in the full sweep, every
// run over the points of a run without a fault (`asciutta`). `corsa` carries
// a run out on a rig of its own and answers its outcome, in a word.
void Esegui(const std::string& sequenza, const Tipo& t, const std::function<std::vector<Punto>()>& asciutta,
            const std::function<std::string(const Prova&)>& corsa);

// One run's figure for the full sweep's summary.
class Cronometro {
 public:
  Cronometro() : inizio_(std::chrono::steady_clock::now()) {}
  double secondi() const;

 private:
  std::chrono::steady_clock::time_point inizio_;
};
void Annota(const std::string& sequenza, const Prova& p, const std::string& esito, double secondi);

}  // namespace sweep
