// The fault page's readers on arbitrary text: each line as a fault-list
// entry, the lines as a dictionary holding the list between its markers, and
// as configuration INI lines with the service-interval sections. Never a
// crash; a description never keeps an outer blank; a state text is always
// one of the entry's own (or the injector's form of its state 1); an
// interval item writes only a value with the restart bit set.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

// The readers are pure functions of their text; their file is compiled in
// here so the target does not link the page library and its widgets.
#include "diagnosis/ModErrori.cpp"
#include "gui/Dictionary.h"
#include "RigheFuzz.h"

namespace {

class Righe : public gui::TextSource {
 public:
  explicit Righe(const std::vector<std::string>& r) : r_(r) {}
  int IdLingua() const override { return 0; }
  std::string VoceDizionario(int lang, int entry) const override {
    return lang == 0 && entry >= 0 && static_cast<size_t>(entry) < r_.size() ? r_[static_cast<size_t>(entry)]
                                                                             : std::string();
  }
  int UboundVoci() const override { return static_cast<int>(r_.size()) - 1; }

 private:
  const std::vector<std::string>& r_;
};

std::vector<std::string> campi(const std::string& riga) {
  std::vector<std::string> v{"0"};
  size_t inizio = 0;
  for (;;) {
    const size_t barra = riga.find('|', inizio);
    v.push_back(riga.substr(inizio, barra == std::string::npos ? std::string::npos : barra - inizio));
    if (barra == std::string::npos) return v;
    inizio = barra + 1;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  namespace E = diagnosis::ModErrori;
  const std::vector<std::string> righe = fuzzrighe::Righe(data, size);

  int32_t valore = 0;
  for (const std::string& r : righe) {
    const E::VoceErrore v = E::DividiVoceErrore(r);
    if (!v.Descrizione.empty() && (v.Descrizione.front() == ' ' || v.Descrizione.back() == ' ')) std::abort();
    for (const auto& s : v.Stati)
      if (s.find('|') != std::string::npos || s.find('?') != std::string::npos) std::abort();
    for (int guasto : {1, E::kGuastoIniettore}) {
      const std::string t = E::TestoStato(guasto, valore, v.Stati);
      if (t != v.Stati[0] && t != v.Stati[1] && t != v.Stati[2] && t != " Inj " + std::to_string(valore) + v.Stati[1])
        std::abort();
    }
    valore = static_cast<int32_t>(r.size()) % 11 - 1;
    if ((E::FlagDopoClic(valore, 7) & 3) == 2 || (E::FlagDopoClic(valore, 8) & 2) != 0) std::abort();
  }
  const Righe dizionario(righe);
  if (const auto elenco = E::ElencoErrori(dizionario, 0))
    if (elenco->size() > righe.size()) std::abort();

  const E::ListeServizio liste = E::LeggiListeServizio(righe);
  for (const auto* l : {&liste.Servizio, &liste.ServizioBasso}) {
    if (!*l) continue;
    const auto voci = campi(**l);
    for (int i = 0; i < static_cast<int>(voci.size()); ++i)
      if (const auto w = E::ValoreIntervallo(i, voci[static_cast<size_t>(i)]))
        if (*w < 32768 || *w > 65535) std::abort();
    const int scelta = E::VoceServizio(voci, valore);
    if (scelta < -1 || scelta >= static_cast<int>(voci.size())) std::abort();
  }
  (void)E::TestoAlTagliando(valore, static_cast<int64_t>(size), valore);
  return 0;
}
