/*
 * Turns the simulated ECU's log into numbered requests, splits them into phases, and derives from
 * them which request meets which fault. A run marks the log before its operation, then reads back
 * the lines written since: the requests become points, and a point with a fault becomes the switch
 * text sent to the simulator. The test command builds its run straight from the table; the full
 * sweep first needs a run without a fault to list the points. After a run the same counting and
 * splitting checks that the fault hit the intended request, so both sides must count alike.
 */
#include "Sweep.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <set>
#include <sstream>

#include "platform/TextFile.h"

namespace sweep {

const char* NomeGuasto(Guasto g) {
  switch (g) {
    case Guasto::Reset: return "Reset";
    case Guasto::RispostaPersa: return "LostAnswer";
    case Guasto::Stacco: return "Pull";
  }
  return "?";
}

// The mark is the log's size in bytes; a log that cannot be read counts as empty, so the mark is
// then 0.
void Registro::segna() { inizio_ = platform::readFileBytes(percorso_).value_or("").size(); }

// "<ms> T <hex>": a label right after the time; the lines that name a
// command before a request have none.
std::vector<std::pair<std::string, std::string>> Registro::righe() const {
  const std::string testo = platform::readFileBytes(percorso_).value_or("");
  // A log shorter than the mark gives no lines; substr would throw on a start past the end.
  std::istringstream in(inizio_ <= testo.size() ? testo.substr(inizio_) : std::string());
  std::vector<std::pair<std::string, std::string>> v;
  for (std::string l; std::getline(in, l);) {
    if (!l.empty() && l.back() == '\r') l.pop_back();
    const size_t t = l.find(' ');
    // The first space must also be the first character that is not a digit: "120 T 0A1B" passes,
    // while a line starting with a word, or with a space, is skipped.
    if (t == std::string::npos || t == 0 || l.find_first_not_of("0123456789") != t) continue;
    const size_t e = l.find(' ', t + 1);
    if (e == std::string::npos) continue;
    v.emplace_back(l.substr(t + 1, e - t - 1), l.substr(e + 1));
  }
  return v;
}

// The command is the fourth byte of the frame, hex digits 6 and 7: "AABBCC10" gives 0x10. Shorter
// frames are left out, and guastoA uses the same filter so that its index fits this list.
std::vector<Richiesta> Registro::richieste() const {
  std::vector<Richiesta> r;
  for (const auto& [etichetta, t] : righe())
    if (etichetta == "T" && t.size() >= 8) r.push_back({std::stoi(t.substr(6, 2), nullptr, 16), t});
  return r;
}

// The request a fault fired on is the last one logged before the first FAULT line: T, T, FAULT
// gives 1. A FAULT line ahead of any request gives -1, like no fault at all.
int Registro::guastoA() const {
  int n = -1;
  for (const auto& [etichetta, t] : righe()) {
    if (etichetta == "T" && t.size() >= 8) ++n;
    if (etichetta == "FAULT") return n;
  }
  return -1;
}

// Numbers the requests per command over the whole run, not per phase: 0x10, 0x0D, 0x10 get 0, 0
// and 1. The simulator's after= count is built from this number.
std::vector<Punto> Punti(const std::vector<Richiesta>& r, const std::vector<std::string>& fasi) {
  std::vector<Punto> p;
  std::vector<int> visti(256, 0);
  for (size_t i = 0; i < r.size(); ++i) {
    const int c = r[i].comando & 0xFF;
    p.push_back({c, i < fasi.size() ? fasi[i] : std::string("?"), visti[static_cast<size_t>(c)]++});
  }
  return p;
}

// Every request starts out in the first phase, whose rule is not called and may be empty. Each
// later phase then renames everything from its start to the end, so a phase that is not reached
// leaves the earlier name in place.
std::vector<std::string> DividiInFasi(const std::vector<Richiesta>& r, const std::vector<Fase>& fasi) {
  std::vector<std::string> nomi(r.size(), fasi.empty() ? std::string() : fasi[0].nome);
  size_t da = 0;
  // The second phase may start at request 0, leaving the first one empty; the others must start at
  // least one request after the phase before them.
  for (size_t f = 1; f < fasi.size(); ++f) {
    // `da` is where the phase before began; its own first request is its own.
    size_t i = f == 1 ? 0 : da + 1;
    while (i < r.size() && !fasi[f].inizia(r, i, da)) ++i;
    // A phase the run never reached: the later ones cannot start either.
    if (i >= r.size()) break;
    for (size_t k = i; k < r.size(); ++k) nomi[k] = fasi[f].nome;
    da = i;
  }
  return nomi;
}

// The list is captured by value, since the rule outlives the call that made it.
Regola Comando(std::vector<int> comandi) {
  return [comandi](const std::vector<Richiesta>& r, size_t i, size_t) {
    return std::find(comandi.begin(), comandi.end(), r[i].comando) != comandi.end();
  };
}

// Counts `c` from the start of the phase before up to the request just ahead of `i`, which must
// itself be a `c`. With n = 2 and a phase before that begins 0x0D, 0x10, 0x0D, 0x10, the new phase
// starts at the fifth request.
Regola Dopo(int c, int n) {
  return [c, n](const std::vector<Richiesta>& r, size_t i, size_t da) {
    if (i == 0 || i <= da || r[i - 1].comando != c) return false;
    int visti = 0;
    for (size_t k = da; k < i; ++k) visti += r[k].comando == c ? 1 : 0;
    return visti == n;
  };
}

namespace {
std::string esadecimale(int c) {
  char t[8];
  std::snprintf(t, sizeof t, "0x%02X", c & 0xFF);
  return t;
}
}  // namespace

std::string CaseName(const Tipo& t) { return t.fase + "_" + esadecimale(t.comando) + "_" + NomeGuasto(t.guasto); }

std::vector<Tipo> Tipi(const std::vector<VoceTipo>& tipi) {
  std::vector<Tipo> v;
  // A sequence of fewer kinds than faults runs its kinds again with the
  // faults left, so each fault meets each sequence.
  for (size_t i = 0; i < std::max<size_t>(tipi.size(), 3) && !tipi.empty(); ++i) {
    // With two kinds A and B the result is A Reset, B LostAnswer, A Pull, the last marked as
    // repeated. The cast below relies on Guasto having three values numbered from 0.
    const VoceTipo& t = tipi[i % tipi.size()];
    v.push_back({t.fase, t.comando, t.primo, static_cast<Guasto>(i % 3), i >= tipi.size()});
  }
  return v;
}

bool Completo() {
  const char* s = std::getenv("KVR_SWEEP");
  return s && std::string(s) == "full";
}

Prova PrimaProva(const Tipo& t) { return {{t.comando, t.fase, t.primo}, t.guasto}; }

// The kind's own fault and `primo` play no part here: two points of its command in its phase give
// six runs.
std::vector<Prova> Prove(const std::vector<Punto>& punti, const Tipo& t) {
  std::vector<Prova> v;
  for (const Punto& p : punti) {
    if (p.comando != t.comando || p.fase != t.fase) continue;
    for (Guasto g : {Guasto::Reset, Guasto::RispostaPersa, Guasto::Stacco}) v.push_back({p, g});
  }
  return v;
}

// Works both ways: a first request that the table lacks or counts differently, then a table entry
// whose command no longer occurs in its phase. The set sorts the messages and drops duplicates.
std::vector<std::string> TipiMancanti(const std::vector<Punto>& punti, const std::vector<Tipo>& tabella) {
  std::set<std::string> mancanti;
  std::set<std::pair<std::string, int>> visti;
  for (const Punto& p : punti) {
    // The first of its command in its phase is where the table has it.
    if (!visti.insert({p.fase, p.comando}).second) continue;
    const bool c = std::any_of(tabella.begin(), tabella.end(), [&](const Tipo& t) {
      return t.comando == p.comando && t.fase == p.fase && t.primo == p.dopo;
    });
    if (!c) mancanti.insert(p.fase + " " + esadecimale(p.comando) + " first after " + std::to_string(p.dopo));
  }
  for (const Tipo& t : tabella)
    if (!visti.count({t.fase, t.comando})) mancanti.insert(CaseName(t) + " is no more");
  return {mancanti.begin(), mancanti.end()};
}

std::string TabellaDi(const std::vector<Punto>& punti) {
  std::set<std::pair<std::string, int>> visti;
  std::string t;
  for (const Punto& p : punti)
    if (visti.insert({p.fase, p.comando}).second)
      t += "{\"" + p.fase + "\", " + esadecimale(p.comando) + ", " + std::to_string(p.dopo) + "},\n";
  return t;
}

// The assertion leaves this function alone; the caller goes on to its invariant even when no fault
// fired.
void ControllaPunto(const Registro& r, const std::vector<Fase>& fasi, const Prova& p, bool primo) {
  const int i = r.guastoA();
  ASSERT_GE(i, 0) << "the fault " << Specifica(p) << " met no request";
  const std::vector<Richiesta> richieste = r.richieste();
  // Cut right after the faulted request, because retries and recovery after it differ from a run
  // without a fault. The phase rules look backwards, so the cut does not change the phases found.
  const std::vector<Richiesta> finoA(richieste.begin(), richieste.begin() + i + 1);
  const std::vector<Punto> punti = Punti(finoA, DividiInFasi(finoA, fasi));
  const Punto& q = punti.back();
  EXPECT_EQ(q.comando, p.punto.comando);
  EXPECT_EQ(q.dopo, p.punto.dopo);
  EXPECT_EQ(q.fase, p.punto.fase) << "the request " << Specifica(p) << " meets is of another phase now";
  if (!primo) return;
  for (size_t k = 0; k + 1 < punti.size(); ++k)
    EXPECT_FALSE(punti[k].comando == q.comando && punti[k].fase == q.fase)
        << "the phase " << q.fase << " has a request of " << esadecimale(q.comando) << " before the one of the table";
}

// The after= number is the count of earlier requests of that command: 0x0D with 2 before it and a
// lost answer gives "lost-answer cmd=0x0D after=2".
std::string Specifica(const Prova& p) {
  const std::string c = esadecimale(p.punto.comando);
  const std::string dopo = std::to_string(p.punto.dopo);
  switch (p.guasto) {
    // Half a second of silence: the bridge's tries (a 300 ms wait each)
    // outlast it.
    case Guasto::Reset: return "reset=500 cmd=" + c + " after=" + dopo;
    case Guasto::RispostaPersa: return "lost-answer cmd=" + c + " after=" + dopo;
    case Guasto::Stacco: return "drop-after=" + dopo + " cmd=" + c + " mode=silent";
  }
  return {};
}

double Cronometro::secondi() const {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - inizio_).count();
}

void Annota(const std::string& sequenza, const Prova& p, const std::string& esito, double secondi) {
  // An empty variable counts as unset. Lines are appended, so the runs of several test processes
  // can collect in one file.
  const char* f = std::getenv("KVR_SWEEP_FIGURES");
  if (!f || !*f) return;
  std::ofstream out(f, std::ios::app);
  out << sequenza << ' ' << p.punto.fase << ' ' << esadecimale(p.punto.comando) << ' ' << p.punto.dopo << ' ' << NomeGuasto(p.guasto) << ' '
      << esito << ' ' << secondi << '\n';
}

}  // namespace sweep

namespace sweep {

namespace {
// Counts the failed assertions of the current test so far; it needs a running test, as
// current_test_info is null outside one.
int falliti() {
  const ::testing::TestResult* r = ::testing::UnitTest::GetInstance()->current_test_info()->result();
  int n = 0;
  for (int i = 0; i < r->total_part_count(); ++i) n += r->GetTestPartResult(i).failed() ? 1 : 0;
  return n;
}
}  // namespace

void Esegui(const std::string& sequenza, const Tipo& t, const std::function<std::vector<Punto>()>& asciutta,
            const std::function<std::string(const Prova&)>& corsa) {
  std::vector<Prova> prove;
  if (Completo()) {
    // The first entry of this kind already runs all three faults on its points, so the repeated
    // one passes without running.
    if (t.ripetuto) return;
    const std::vector<Punto> punti = asciutta();
    // A fatal failure inside `asciutta` returns from that callback alone, so it has to be checked
    // here before its points are used.
    if (::testing::Test::HasFatalFailure()) return;
    prove = Prove(punti, t);
    ASSERT_FALSE(prove.empty()) << "the sequence has no " << CaseName(t) << " any more";
  } else {
    prove = {PrimaProva(t)};
  }
  for (const Prova& p : prove) {
    SCOPED_TRACE(Specifica(p));
    const Cronometro c;
    // Compared by count, since the test's failed state stays set after one bad run and would mark
    // all the later ones too.
    const int prima = falliti();
    std::string esito = corsa(p);
    if (esito.empty()) esito = "none";
    // A run outside the invariant stands out in the figures.
    if (falliti() != prima) esito = "VIOLATED-" + esito;
    Annota(sequenza, p, esito, c.secondi());
  }
}

}  // namespace sweep
