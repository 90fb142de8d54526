#pragma once
// The sound cues of the pages: a wave file played without blocking, a new
// sound replacing one still playing. The program plays through Qt
// Multimedia when the build has it and stays silent otherwise; tests put a
// recording player in place (CI machines have no sound device).
#include <string>

namespace platform {

class LettoreSuoni {
 public:
  virtual ~LettoreSuoni() = default;
  // Starts the file at once and returns; false when nothing plays (a
  // missing or unreadable file, no sound output).
  virtual bool Riproduci(const std::string& file) = 0;
};

// The player in use: the one put in place, else the system's.
LettoreSuoni& lettoreSuoni();
// Puts a player in place (tests); nullptr gives the system's back.
void impostaLettoreSuoni(LettoreSuoni* lettore);
inline bool RiproduciSuono(const std::string& file) { return lettoreSuoni().Riproduci(file); }

// Whether a file is a wave file the player can take (RIFF, WAVE, a format
// and a data chunk); a broken file plays nothing rather than noise.
bool fileWaveValido(const std::string& file);

}  // namespace platform
