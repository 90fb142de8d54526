#pragma once
// What the injection-management page computes, without a window: the list
// items turned into switch bytes and back, the strategy presets and what a
// strategy choice writes, what the strategy displays show, the status
// lamps and the injection-timing status.
#include <QString>
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "ecu/ModBlckProcedure.h"

namespace config {

// The scale of each switch byte the lists edit.
enum class ScalaByte {
  Giri100,       // bytes 8 and 0: 100 rpm
  TempoBenzina,  // byte 9: 256 us, items in ms
  Tempo32,       // bytes 10 and 1: 32 us, items in ms
  Giri50,        // bytes 6 and 7: 50 rpm
};

// The byte an item's number gives (truncated toward zero); none when it
// would leave 0..255, so such an item is never written.
std::optional<uint8_t> ByteDaVoce(ScalaByte s, double numero);

// How the value display compares an item with its byte: the rpm-from list
// compares the untruncated quotient, every other list the truncated one.
bool VoceCorrisponde(ScalaByte s, double numero, uint8_t valore, bool troncata);

// The text an editable list shows when no item matches its byte.
QString TestoByte(ScalaByte s, uint8_t valore, const QString& separatore);

// ---- High-rpm strategy ----

struct Preset {
  std::array<int32_t, 3> MaxPowDef{50, 90, 39};
  std::array<int32_t, 3> ContriDef{20, 50, 31};
};
// The presets from the lines after "[maxpowdef]" and "[contridef]" (a later
// marker overrides an earlier one); a line that is no number or leaves a
// byte keeps that element.
Preset SettaDeffoInit(const std::vector<std::string>& righe);

// The write copy after optionHigh(indice): bits 6-7 of byte 15 replaced and,
// when the strategy changes to 1 or 2, its preset in bytes 8, 0 and 9.
void ScegliStrategiaAlta(ModBlck::Configurazione16& scrittura, int indice, const Preset& p);
// The write copy after optionLow(indice): bits 4-5 of byte 15.
void ScegliStrategiaBassa(ModBlck::Configurazione16& scrittura, int indice);

struct VistaStrategiaAlta {
  std::array<bool, 3> premuto{};
  int spunta = -1;  // the button with IMG_OK, -1 none
  bool combo0 = false, combo1 = false, contributo = false;
  std::optional<bool> tempoMorto;  // not set for 0xC0
  bool copia1Sopra = false;        // the contribution copies shown
};
VistaStrategiaAlta StrategiaAlta(uint8_t byte15);

struct VistaStrategiaBassa {
  std::array<bool, 3> premuto{};
  int spunta = -1;
  bool giriMinimo = false, giriA = false, numeroIniettate = false;
};
VistaStrategiaBassa StrategiaBassa(uint8_t byte15);

// The four lamps: shown and lit.
struct Spia {
  bool mostrata = false, accesa = false;
};
std::array<Spia, 4> SpieStrategia(uint8_t byte15, int32_t b1v37, int32_t b1v44, int32_t b15v5);

// The injection-timing status: the offset after "[FrmSeqInj]" of the mode
// text (5, 6 or 7) and whether the sequence counts as anticipated.
struct StatoAnticipo {
  int offsetModo = 7;
  bool anticipato = false;
};
// `sequenza` holds block 15 values 6 onward as far as the image has them.
StatoAnticipo CalcolaStatoAnticipo(int32_t cilindri, const std::vector<int32_t>& sequenza, int32_t modo);

// The fixed lists: "0|step|2 step|..." up to n steps.
std::string ListaPassi(int passo, int passi);

}  // namespace config
