/*
 * Plays a wave file through one shared Qt sound effect, once its chunk headers have passed a
 * check. Callers reach the player through a process-wide pointer, with a built-in player used
 * while that is null. Without multimedia support or an application object, the built-in player
 * returns false.
 */
#include "platform/LettoreSuoni.h"

#include <cstdint>
#include <cstring>
#include <fstream>

#ifdef KVR_HAVE_MULTIMEDIA
#include <QCoreApplication>
#include <QPointer>
#include <QSoundEffect>
#include <QUrl>
#endif

namespace platform {

namespace {

uint32_t le32(const char* p) {
  const auto* u = reinterpret_cast<const unsigned char*>(p);
  return uint32_t(u[0]) | uint32_t(u[1]) << 8 | uint32_t(u[2]) << 16 | uint32_t(u[3]) << 24;
}

class LettoreSistema : public LettoreSuoni {
 public:
  bool Riproduci(const std::string& file) override {
    if (!fileWaveValido(file)) return false;
#ifdef KVR_HAVE_MULTIMEDIA
    if (!QCoreApplication::instance()) return false;
    // One effect for the program: setting a new source stops the old sound.
    if (!effetto_) effetto_ = new QSoundEffect(QCoreApplication::instance());
    effetto_->stop();
    effetto_->setSource(QUrl::fromLocalFile(QString::fromStdString(file)));
    effetto_->play();
    return true;
#else
    return false;
#endif
  }

 private:
#ifdef KVR_HAVE_MULTIMEDIA
  // The application object owns the effect; when it deletes it, this pointer turns null and the
  // next sound makes a new one.
  QPointer<QSoundEffect> effetto_;
#endif
};

LettoreSuoni* inUso = nullptr;

}  // namespace

LettoreSuoni& lettoreSuoni() {
  static LettoreSistema sistema;
  return inUso ? *inUso : sistema;
}

// The pointer is not owned: the player must stay alive until another, or nullptr, replaces it.
void impostaLettoreSuoni(LettoreSuoni* lettore) { inUso = lettore; }

bool fileWaveValido(const std::string& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return false;
  char testa[12];
  if (!in.read(testa, sizeof testa)) return false;
  if (std::memcmp(testa, "RIFF", 4) != 0 || std::memcmp(testa + 8, "WAVE", 4) != 0) return false;
  bool formato = false;
  // Chunks up to the data; a chunk that claims more than the file holds
  // ends the search.
  for (int i = 0; i < 64; ++i) {
    char pezzo[8];
    // A skip beyond the end of the file shows up here as a failed read.
    if (!in.read(pezzo, sizeof pezzo)) return false;
    const uint32_t n = le32(pezzo + 4);
    if (std::memcmp(pezzo, "fmt ", 4) == 0) {
      if (n < 16) return false;
      char f[16];
      if (!in.read(f, sizeof f)) return false;
      const unsigned canali = static_cast<unsigned char>(f[2]) | static_cast<unsigned char>(f[3]) << 8;
      const unsigned bit = static_cast<unsigned char>(f[14]) | static_cast<unsigned char>(f[15]) << 8;
      if (canali == 0 || le32(f + 4) == 0 || bit == 0) return false;
      formato = true;
      // Skips the rest of the chunk and the pad byte after an odd size: n = 18 skips 2, n = 17
      // skips 1 + 1.
      in.seekg(static_cast<std::streamoff>(n - 16 + (n & 1)), std::ios::cur);
    } else if (std::memcmp(pezzo, "data", 4) == 0) {
      // The format chunk must come before the data; the samples themselves are not read.
      return formato && n > 0;
    } else {
      in.seekg(static_cast<std::streamoff>(n + (n & 1)), std::ios::cur);
    }
    if (!in) return false;
  }
  return false;
}

}  // namespace platform
