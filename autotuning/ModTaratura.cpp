// The seams of the auto-tuning, the block helpers its steps share and the
// display rules several steps apply.
#include "autotuning/ModTaratura.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <iterator>

#include "core/ModGlobFunct.h"
#include "core/ModLingue.h"
#include "core/ModMain.h"
#include "core/ModPipe.h"
#include "ecu/EcuText.h"
#include "ecu/ModBlckProcedure.h"
#include "mainwindow/RipristinoTaratura.h"

namespace ModTaratura {

namespace {

// Gives the auto-tuning steps their access to clock, page and window, and the helpers they share
// for ECU blocks and for the display. Each of the three seams is a pointer that falls back to a
// built-in object while it is null, so a step can call through it without a check. The block
// helpers send commands through ModBlck and ModPipe, and Valore reads the block values that the
// display rules turn into text and indicator positions. Waits go through AttendiMs, which after
// waiting also turns a quit request into the flags that end the run.
class AmbienteReale final : public Ambiente {
public:
  double Adesso() override { return ModGlobFunct::TempoMicrosecondi(); }
  void Attendi(double microsecondi) override { ModLingue::AttendiMicrosecondi(microsecondi); }
  msgbox::Answer Messaggio(const msgbox::Request& richiesta) override { return msgbox::show(richiesta); }
};

// Without a page (a program built without it) the run still runs and ends.
class PaginaAssente final : public PaginaTaratura {
public:
  void LampeggioInTaratura(bool) override {}
  void ImpostaMessaggio(const std::string& t) override { messaggio_ = t; }
  std::string Messaggio() const override { return messaggio_; }
  void MostraMessaggio(bool v) override { visibile_ = v; }
  bool MessaggioVisibile() const override { return visibile_; }
  void ImpostaPasso(const std::string&) override {}
  void ImpostaAvanzamento(int32_t) override {}
  void MostraStatoTara(bool) override {}
  void AbilitaStart(bool) override {}
  void AbilitaOk(bool) override {}
  void AbilitaAnnulla(bool) override {}
  void AbilitaTipoIniettore(bool) override {}
  void MostraSceltaIniettore(bool) override {}
  // -1 means no injector row chosen.
  int32_t TipoIniettoreScelto() const override { return -1; }
  void MostraTipiRisultato(bool, bool) override {}
  void LampeggiaCornice() override {}
  void CorniceNormale() override {}
  void MostraUgelli(bool) override {}
  void ImpostaUgelli(const std::string&, double v) override { ugelli_ = v; }
  double ValoreUgelli() const override { return ugelli_; }
  void VisualizzaTempiCampionamentoBenzina(int32_t, bool) override {}
  void VisualizzaTempiCampionamentoGas(int32_t, bool) override {}
  std::string DidascaliaStart() const override { return {}; }
  std::string DidascaliaOk() const override { return {}; }
  std::string DidascaliaAnnulla() const override { return {}; }

private:
  std::string messaggio_;
  bool visibile_ = true;
  double ugelli_ = 0;
};

class FinestraAssente final : public FinestraTaratura {
public:
  std::string Voce(int32_t) const override { return {}; }
  std::string VoceAssoluta(int32_t) const override { return {}; }
  // The empty answer makes Avviso fall back to its English texts.
  std::string VoceSezione(const std::string&, int32_t) const override { return {}; }
  std::string Titolo() const override { return {}; }
  void AbilitaComandi(bool) override {}
  void CaricaMappaNeiControlli() override {}
  void MostraPaginaRisultato() override {}
};

AmbienteReale gAmbienteReale;
PaginaAssente gPaginaAssente;
FinestraAssente gFinestraAssente;
// Null selects the fallback object above. These pointers are not owned: whoever sets one must
// reset it to null before destroying the object.
Ambiente* gAmbiente = nullptr;
PaginaTaratura* gPagina = nullptr;
FinestraTaratura* gFinestra = nullptr;

}  // namespace

Ambiente& Seam() { return gAmbiente ? *gAmbiente : gAmbienteReale; }
PaginaTaratura& Pagina() { return gPagina ? *gPagina : gPaginaAssente; }
FinestraTaratura& Finestra() { return gFinestra ? *gFinestra : gFinestraAssente; }
void ImpostaSeam(Ambiente* ambiente) { gAmbiente = ambiente; }
void ImpostaPagina(PaginaTaratura* pagina) { gPagina = pagina; }
void ImpostaFinestra(FinestraTaratura* finestra) { gFinestra = finestra; }

// The dictionary's text wins; the English reserve serves only when that is empty. Slot 0 is a
// blank that keeps the array index equal to n, so 1 to 6 have a reserve and any other n without a
// dictionary entry gives an empty string.
std::string Avviso(int32_t n) {
  static const char* const riserva[] = {
      "",
      "The ECU configuration as it was before the auto-tuning is saved in the file:",
      "The auto-tuning parameter file has a value that cannot be used. The auto-tuning does not start. Key and "
      "line:",
      "The auto-tuning's run log cannot be written; the auto-tuning goes on without it:",
      "The ECU configuration could not be saved before the auto-tuning, so nothing was changed. The auto-tuning "
      "does not start. File:",
      "The link to the ECU was lost: the settings saved before the auto-tuning will be written back at the next "
      "connection.",
      "The ECU could not be put back as it was before the auto-tuning: the settings saved before the run will be "
      "written back at the next connection.",
  };
  std::string t = Finestra().VoceSezione(ModMain::kSezioneAvvisiTaratura, n);
  if (t.empty() && n > 0 && n < static_cast<int32_t>(std::size(riserva))) t = riserva[n];
  return t;
}

void MostraAvviso(const std::string& testo) {
  Seam().Messaggio({msgbox::Icon::Warning, Finestra().Titolo(), testo, msgbox::Buttons::Ok});
}

// The confirmation flag decides: before it the cancel flag is raised too, after it only the left
// flag, so a result being stored is not rolled back.
void LasciaTaratura() {
  TaraturaLasciata = true;
  if (!RisultatoConfermato) AnnullaTaratura = -1;
}

void AttendiMs(double millisecondi) {
  // The quit test must follow the wait, because GUI events served during it can raise the request.
  Seam().Attendi(millisecondi * 1000.0);
  // A quit request of its own (not the one a bridge time-out raises with
  // the offline request) is the user closing the window: the run ends
  // (rolled back unless its result is being stored) before the quit is
  // served.
  if (ModMain::RichiestaUscita == 1 && ModMain::RichiestaOffline != 1) LasciaTaratura();
}

bool EdizionePrecedente() { return ModMain::VarianteCorrente == ModMain::Variante::EdizionePrecedente; }

// ---- Block helpers ----

bool LeggiBlocco(size_t n) { return ModBlck::LeggiBloccoDaEcu(n) == 0 && ModPipe::StatoRisposta == 1; }

// Encodes the block passed in, which need not be the one in the image.
int ScriviBlocco(const BloccoEcu& blocco, int32_t comando) {
  std::string dati;
  ModBlck::CodificaBlocco(dati, blocco);
  return ModBlck::InviaComandoSemplice(comando, dati);
}

bool ScritturaFallita(int esito) { return esito != 0 && ModPipe::StatoRisposta == 1; }

int InviaComandoEcu(int32_t comando, const std::string& dati) { return ModBlck::InviaComandoSemplice(comando, dati); }

bool LeggiByteConfigurazione() {
  if (ModBlck::InviaComandoSemplice(0x31) != 0) return false;
  // Start, address, length, command, status, 16 bytes, checksum.
  const std::string& r = ModPipe::UltimaRisposta;
  // 5 bytes ahead of the data, 16 of data and 1 checksum make 22. The test comes before the copy,
  // so a short answer leaves ByteConfigurazione as it was.
  if (r.size() < 22) return false;
  // Data starts at offset 5, so configuration byte 15 comes from r[20].
  for (size_t i = 0; i < 16; ++i) ModBlck::ByteConfigurazione[i] = static_cast<uint8_t>(r[5 + i]);
  return true;
}

bool ImpostaModoBridge(uint8_t modo) {
  // Built with an explicit length of one, so mode 0 still travels as a data byte.
  return ModPipe::InviaComando(4, std::string(1, static_cast<char>(modo)), ModBlck::AttesaPipeUsec) == 0;
}

int32_t Valore(size_t blocco, size_t indice) {
  return ModBlck::ValoreBlocco(static_cast<int>(blocco), static_cast<int>(indice));
}
bool QuadroAcceso() { return (Valore(1, 37) & 1) != 0; }
int32_t Giri() { return Valore(1, 32); }

// ---- Display rules ----

void ScriviAvanzamento() {
  // Steps count in sevenths: step 1 shows 14 %, step 6 shows 86 %, and 100 % would need a step 7.
  const double percento = ecutext::roundHalfEven(100.0 / 7.0 * PassoCorrente);
  Pagina().ImpostaPasso(Finestra().VoceAssoluta(44) + " " + std::to_string(static_cast<int64_t>(percento)) + " %");
  Pagina().ImpostaAvanzamento(PassoCorrente);
}

std::string TestoUgelli(int32_t valore6, int32_t riferimento, int32_t tipoRisultato) {
  if (tipoRisultato == 0 || EdizionePrecedente()) {
    // Milliseconds with one decimal, the locale's separator.
    const double ms = ecutext::roundHalfEven(valore6 / 100.0) / 10.0;
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.1f", ms);
    std::string t = buf;
    if (const auto p = t.find('.'); p != std::string::npos) t.replace(p, 1, ModMain::SeparatoreDecimale);
    return t + " (ms)   ";
  }
  // Keeps a zero or negative reference time out of the division below.
  if (riferimento < 1) return "---";
  // 128 stands for no correction: 500 against a reference of 2000 gives 1.25 * 128 = 160. A value
  // equal to the reference gives 256, which the clamp holds at 255.
  const double r = ecutext::roundHalfEven((static_cast<double>(valore6) / riferimento + 1.0) * 128.0);
  return std::to_string(static_cast<int64_t>(std::clamp(r, 0.0, 255.0)));
}

void AggiornaUgelli(int32_t riferimento) {
  const int32_t v6 = Valore(2, 6);
  // The indicator runs opposite to the correction: value 300 with offset 20 puts it at -320.
  const double obiettivo = -static_cast<double>(v6 + OffsetUgelli);
  const std::string testo = TestoUgelli(v6, riferimento, TipoRisultatoTaratura);
  // The indicator is rewritten only when its value moves: it redraws whole.
  const double attuale = Pagina().ValoreUgelli();
  // The text is passed on every call. Comparing as float ignores differences too small for single
  // precision, and in that case the page gets its own current value back.
  Pagina().ImpostaUgelli(testo, static_cast<float>(attuale) != static_cast<float>(obiettivo) ? obiettivo : attuale);
}

}  // namespace ModTaratura
