#pragma once
// The replay of a recorded log into the in-memory ECU image, without a
// widget: which answer is due and when (on any clock), and what each answer
// changes in the image. The replay window drives it from its timer.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "ecu/ModBlck.h"

namespace ModReplay {

// What an answer did to the image.
enum class Effetto {
  Nessuno,       // an unknown kind, or no sound bytes
  Blocco1,
  Blocco2,
  Blocco3,       // and the rpm factor
  Tabella,       // one of the four tables
  Blocco12Riga,  // block 12 with a line to LogReplay.txt and the OBD pages
  Blocco12,
};

// The answer prefix of a block read with its table's request ("4201" +
// answer length + command), from the block table: "" when the table does
// not give one.
std::string PrefissoBlocco(const BloccoEcu& blocco);

// Applies one answer (hex text) to the image by its first 8 characters.
Effetto ApplicaRisposta(const std::string& hex);

// The LogReplay.txt line of a block-12 answer at `tempo`.
std::string RigaLogReplay(int32_t tempo, const BloccoEcu& blocco12);
// Its two header lines.
std::string IntestazioneLogReplay(const std::string& titolo, const std::string& dataOra);

// The pace of the replay over the answers and times the settings page
// loaded (element 0 a placeholder) and the index last applied.
class Motore {
 public:
  Motore(std::vector<std::string>& risposte, std::vector<int32_t>& tempi, int32_t& indice)
      : risposte_(risposte), tempi_(tempi), indice_(indice) {}

  // Microseconds; the program's clock unless a test sets its own.
  std::function<double()> orologio;
  // The slider's value now (100 = the recorded pace).
  std::function<int()> ritmo;

  // Play: the next answer becomes due after the next recorded interval.
  // False, and nothing due, when no answer is left to apply.
  bool Avvia();

  enum class Passo { Attesa, Applicata, Fine };
  // One check of the clock: Fine (the index back to 0) at the end; the
  // applied answer's index in Indice() after Applicata.
  Passo Controlla();

  int32_t Indice() const { return indice_; }
  int32_t Tempo(int32_t i) const;
  double ProssimoIstante = 0;

 private:
  double adesso() const;
  int32_t ultimo() const;

  std::vector<std::string>& risposte_;
  std::vector<int32_t>& tempi_;
  int32_t& indice_;
};

}  // namespace ModReplay
