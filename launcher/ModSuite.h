#pragma once
// The command list Launcher.ini: the look of the launcher window (the suite
// record) and one entry per program the launcher can start, and the reader
// of a tile's caption file.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace launcher {

// "No file" in every file or picture field.
inline constexpr const char kNessunFile[] = "{NULL}";
inline constexpr int kMaxFotogrammi = 51;
// The run loop counts entries and COM tries in bytes.
inline constexpr size_t kMaxComandi = 255;

struct DatiSuite {
  std::string NAME = "Suite";
  std::string ICON;  // the launcher's folder and "Velmora.ico" until read
  std::string VER = "V.0.0";
  int32_t WIN_X = 9600;  // twips
  int32_t WIN_Y = 7200;
  bool WIN_FULL = false;
  std::string FONT_NAME = "MS Sans Serif";
  int32_t FONT_SIZE = 20;
  int32_t BORDER_COLOR = 16777215;
  std::string PIC_BACK_FILE = kNessunFile;
  uint8_t PIC_BACK_POS = 0;
  int32_t BACK_COLOR = 0;
  std::string PIC_LOGO_FILE = kNessunFile;
  uint8_t PIC_POS = 0;
  int32_t BORDER = 225;
  bool LOGO_CONT = true;
  uint8_t CMD_POS = 0;
  int32_t CMD_COLOR = 0;
  int32_t CMD_FONT_COLOR = 16777215;
  int32_t CMD_COLOR_RIGHTONE = 8355711;
  uint8_t PROG_BAR = 0;
  int32_t PROG_HEIGHT = 750;
  int32_t PROG_BAR_BACK_COLOR = 16777215;
  int32_t PROG_BAR_FORE_COLOR = 0;
  std::string PROG_BAR_STOP_ICO = kNessunFile;
  std::string PROG_BAR_PLAY_ICO = kNessunFile;
  uint8_t BOR_MUL = 1;
  bool LOG_VIS = true;
  uint8_t KEY_FRAMES_N = 0;
  int32_t KEY_FRAMES_MS = 1000;
  int32_t KEY_FRAMES_SIZE = 750;  // twips
  std::array<std::string, kMaxFotogrammi> KEY_FRAMES_FILE;
  uint8_t KEY_FRAMES_STOP = 0;  // settle frame

  DatiSuite() { KEY_FRAMES_FILE.fill(kNessunFile); }
};

struct ComandoSuite {
  std::string FileImpostazioni;  // line 1: link settings file (exists)
  std::string FilePorta;         // line 9: port file (written on a click)
  std::string Programma;         // line 2: the program (exists)
  std::string Nome;              // line 3 as written
  int32_t TentativiCom = 1;      // line 4: 1 to 255
  std::string Immagine;          // line 5: picture or "{NULL}"
  bool Stretch = false;          // line 6
  std::string Argomenti;         // line 7: "" or a blank and the trimmed text
  bool Chiave = false;           // line 8: animated key box
};

// Reads `percorso` (Launcher.ini in the launcher's folder, whose folder is
// where every named file is looked up). True when at least one entry was
// accepted. The suite record gets its defaults first, the entries are
// emptied. A value that does not convert ends the reading; an entry cut
// short there is dropped, as are entries whose COM tries lie outside 1-255,
// whose files are missing or lie outside the launcher's folder, and entries
// past the 255th.
bool LeggiLauncherIni(const std::string& percorso, DatiSuite& suite, std::vector<ComandoSuite>& comandi);

// The first line of the (plain or encoded) file that does not begin with
// "#"; an empty line counts. "" when there is none.
std::string LeggiPrimaRiga(const std::string& percorso);

}  // namespace launcher
