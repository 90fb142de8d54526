#pragma once
// The bridge: serves the client's request packets from its standard input,
// owns the ECU port, carries each ECU transaction with its checks and
// resends, polls the cyclic messages between requests and logs the traffic.
// One thread, one loop that sleeps in poll() until a request comes or its
// next job is due.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "bridge/LinkPort.h"
#include "bridge/LinkSettings.h"
#include "bridge/ModCript.h"
#include "bridge/Packets.h"
#include "bridge/TrafficLog.h"

namespace bridge {

enum ModoBridge : uint8_t { kModoNormale = 0, kModoBufferizzato = 1, kModoDiretto = 2 };

// The client's answer wait bounds how long an incomplete request may sit:
// the client writes each request in one write, so its bytes follow within
// moments; after this the held bytes are answered as a bad request.
inline constexpr double kAttesaRichiestaIncompletaUsec = 500000;

// An answer that the client does not take in (its pipe full, the client
// stuck) is given up after this: the bridge goes on serving and watching.
inline constexpr double kLimiteScritturaRispostaUsec = 5000000;

class Bridge {
 public:
  // `cartella`: the bridge's own folder (settings, port file, log).
  // `ingresso`/`uscita`: the client's pipes (descriptors).
  Bridge(std::string cartella, PortProvider& porte, int ingresso, int uscita);
  ~Bridge();

  // Start-up, loop and end; returns the exit status.
  int Main();
  void Avvio();
  void Ciclo();
  void Fine();

  // ---- request handling ----
  void ServiRichiesta(const std::string& richiesta);
  void EseguiIstruzione(uint8_t istruzione, const std::string& payload);
  void ScriviRisposta(uint8_t istruzione, uint8_t risultato, const std::string& payload, uint8_t silenzi = 0);
  // Where answers go (the output pipe unless a test replaces it).
  std::function<void(const std::string&)> uscitaRisposte;

  // ---- watchdog ----
  bool VerificaClienteAttivo();
  // The process list (platform's unless a test replaces it).
  std::function<std::vector<std::string>()> elencaProcessi;

  // ---- cyclic messages ----
  bool EseguiLetturaCiclica();  // true when a transaction ran
  void ScomponiMessaggio(const std::string& trama, const std::string& risposta);
  void EseguiTramaEcu(const std::string& trama);
  void LeggiBufferCiclico(const std::string& trama);
  void AbilitaMessaggioCiclico(const std::string& payload);
  std::string BloccoBuffer(MessaggioCiclico& m);
  void ControllaRispondiPipe();

  // ---- ports ----
  bool ApriPorta();
  bool ChiudiPorta();
  void AggiornaElencoUsb();
  void ScriviFileHandle(long handle);
  void SvuotaFileHandle();
  void FileHandleVerificaChiusura();

  // ---- ECU transaction ----
  bool EseguiTransazione(const std::string& trama, std::string& risposta, bool ciclica);
  void InviaTrama(const std::string& trama);
  void RiceviRisposta();
  bool RispostaCompleta() const;
  bool VerificaEsito();

  // ---- connection ----
  bool ConnettiEcu(uint8_t porta);
  int CercaPortaCom(const std::string& attesa, std::string& testo);
  std::string RichiestaIdentificazione() const;
  void SalvaPortaTrovata();

  // ---- time ----
  double Ora() const;  // the microsecond clock
  // Sleeps `micros`, waking early only when `porta` has bytes (and, with
  // `pipe`, when the client wrote); returns at once on zero.
  void Attendi(double micros, bool porta = false, bool pipe = false);
  // The same until the clock reaches `fine`; true when the port or the pipe
  // woke it before then.
  bool AttendiFino(double fine, bool porta = false, bool pipe = false);
  // The pause after a byte sent, until `fine`: on a port with a descriptor
  // it also watches for answer bytes. False when the whole pause passed
  // without any (so none wait before the next byte); true when some came
  // or the port cannot be watched (the next byte must look).
  bool PausaByte(double fine);
  // Keeps when the answer to `trama` will be whole next time: its first
  // bytes came `primoDopoInvio` after the send, `lettiAlPrimo` of them.
  void ImparaFineRisposta(const std::string& trama, double primoDopoInvio, size_t lettiAlPrimo, double tempoByte);

  // ---- state (public: the tests look at it) ----
  std::string Cartella;
  ImpostazioniLinea Imp;
  std::vector<MessaggioCiclico> MessaggiCiclici{MessaggioCiclico{}};
  ModCript::Tabelle Tabelle;
  TrafficLog Log;

  uint8_t StatoLinea = 0;
  uint8_t Modo = kModoNormale;
  uint8_t PortaAttiva = 0;
  bool FineBridge = false;
  bool FlagLinea = false;
  std::string NomeCliente;
  std::string IdentificazioneAttesa;
  std::string RispostaIdentificazione;
  double AttesaRispostaUsec = 250000;
  double TempoAvvio = 0;
  double ScadenzaCliente = 0;
  size_t IndiceCiclico = 0;
  std::string RispostaEcu;

  std::unique_ptr<LinkPort> Porta;  // HandlePorta: null when closed
  int IndiceUsb = 0;
  int NumeroDispositiviUsb = 0;
  std::vector<std::string> SerialiUsb{std::string()};
  std::vector<std::string> DescrizioniUsb{std::string()};
  // Pause between failed tries of the USB device texts (tests shorten it).
  double PausaElencoUsbUsec = 100000;

  // Transaction state.
  std::string TramaInviata;
  std::string RispostaInArrivo;
  double ScadenzaTransazione = 0;
  double ScadenzaRisposta = 0;
  int ContaReinvii = 0;
  // Tries of the last ECU transaction that ended with no whole answer.
  int SilenziTransazione = 0;
  bool ErroreHardware = false;
  bool Disallineato = false;
  int ContaDisallineamenti = 0;
  uint32_t ByteInCoda = 0;
  // When the answer to a request was last complete, counted from the end of
  // its send. Waking on an answer's first bytes costs a wake-up that the
  // sleep through its rest does not need: a request asked again (the live
  // data, many times a second) is slept through to that time in one wait.
  struct FineRisposta {
    double dopoInvio = 0;
    int usi = 0;
  };
  std::unordered_map<std::string, FineRisposta> FineRispostaPrevista;
  // Uses after which a learnt time is measured again, so an ECU that has
  // become quicker is not kept waiting for long (tests shorten it).
  int UsiFineRisposta = 50;
  // When the pause after the last byte sent ends: the wait for the answer
  // starts with that pause instead of sleeping it apart.
  double FineInvio = 0;

  // The client's request stream.
  RequestReader Lettore;
  bool IngressoChiuso = false;     // end of file on standard input
  bool RichiestaTrattenuta = false;  // a request read during a poll waits for the loop
  double InizioIncompleta = -1;    // when the held incomplete bytes came

 private:
  void Scrivi(const std::string& etichetta, const std::string& testo);
  void LeggiPipe();  // appends what waits on standard input
  double ProssimaScadenza();  // microseconds until the next due job; <0 none
  void LogErroreSerie(const std::string& chiamata);
  void LogErroreUsb(const std::string& chiamata);

  PortProvider& porte_;
  int ingresso_;
  bool ingressoNonBloccante_ = false;
  int uscita_;
};

// The bridge program's whole run (Linkhop): the real ports of its own
// folder, the client's pipes on standard input and output; returns the exit
// status.
int EseguiProgramma();

// The identification check: a boot-loader answer, or fields 1 and 2 (after
// the first 12 characters, split at blanks) equal to those of an accepted
// entry ("//"-separated).
bool ControlloIdentificazione(const std::string& risposta, const std::string& attesa);
bool RispostaBoot(const std::string& risposta);
// The answer checks on their own (fuzzed): complete frame, and the four
// tests in order; `motivo` gets the failing test's log text.
bool RispostaCompletaDi(const std::string& risposta);
bool VerificaEsitoDi(const std::string& risposta, const std::string& richiesta, std::string& motivo);

}  // namespace bridge
