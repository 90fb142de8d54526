/*
 * Translates between the numbers in the page's lists and the bytes of the switch block, and
 * derives what the page displays from those bytes. quoziente holds the scales for the item-to-byte
 * direction, shared by writing and matching, while TestoByte holds the reverse ones, so a change
 * of scale concerns both. The strategy choices edit a caller's copy of the block, and the view
 * functions decode byte 15 of such a block without changing anything.
 */
#include "pages/config/CalcoliGestione.h"

#include <cmath>

#include "gui/NumberText.h"
#include "gui/Rounding.h"

namespace config {

namespace {

// Returns the count untruncated so that callers can choose how to compare it: 2.5 ms on
// TempoBenzina is 9.77 counts.
double quoziente(ScalaByte s, double n) {
  switch (s) {
    case ScalaByte::Giri100: return n / 100;
    case ScalaByte::TempoBenzina: return n * 1000 / 256;
    case ScalaByte::Tempo32: return n * 1000 / 32;
    case ScalaByte::Giri50: return n / 50;
  }
  return 0;
}

std::optional<int32_t> leggiByte(const std::string& riga) {
  const std::optional<double> v = gui::parseListNumber(QString::fromLatin1(riga.c_str()).trimmed());
  if (!v) return std::nullopt;
  const double r = gui::roundHalfEven(*v);
  // The range is tested after rounding, so 255.4 is accepted as 255 while 255.5 rounds to 256 and
  // is refused.
  if (r < 0 || r > 255) return std::nullopt;
  return static_cast<int32_t>(r);
}

// Items are microseconds or rpm shown divided: their quotient must not
// fall a hair below the whole number it stands for.
double troncaQuoziente(double q) { return std::trunc(q + (q >= 0 ? 1e-9 : -1e-9)); }

}  // namespace

std::optional<uint8_t> ByteDaVoce(ScalaByte s, double numero) {
  const double q = troncaQuoziente(quoziente(s, numero));
  // On the 100 rpm scale 25599 still gives 255, while 25600 gives 256 and therefore no byte.
  if (std::isnan(q) || q < 0 || q > 255) return std::nullopt;
  return static_cast<uint8_t>(q);
}

bool VoceCorrisponde(ScalaByte s, double numero, uint8_t valore, bool troncata) {
  const double q = quoziente(s, numero);
  // On the 50 rpm scale 120 is 2.4 counts: truncated it matches byte 2, untruncated it matches no
  // byte.
  return (troncata ? troncaQuoziente(q) : q) == valore;
}

QString TestoByte(ScalaByte s, uint8_t v, const QString& sep) {
  switch (s) {
    case ScalaByte::Giri100: return QString::number(v * 100);
    case ScalaByte::Giri50: return QString::number(v * 50);
    // Rounded to one decimal, unlike the 32 us scale: byte 39 is 9.984 ms and shows as 10.
    case ScalaByte::TempoBenzina: return gui::numberToText(gui::roundHalfEven(v * 256 / 1000.0, 1), sep);
    case ScalaByte::Tempo32: return gui::numberToText(v * 32 / 1000.0, sep);
  }
  return {};
}

Preset SettaDeffoInit(const std::vector<std::string>& righe) {
  Preset p;
  for (size_t i = 0; i < righe.size(); ++i) {
    // The scan does not skip the value lines, so a marker that follows too early is still
    // recognised; as a value it is no number and leaves that element alone.
    std::array<int32_t, 3>* dest = righe[i] == "[maxpowdef]" ? &p.MaxPowDef : righe[i] == "[contridef]" ? &p.ContriDef : nullptr;
    if (!dest) continue;
    for (size_t k = 0; k < 3 && i + 1 + k < righe.size(); ++k)
      if (auto v = leggiByte(righe[i + 1 + k])) (*dest)[k] = *v;
  }
  return p;
}

void ScegliStrategiaAlta(ModBlck::Configurazione16& w, int indice, const Preset& p) {
  // Kept to tell a real change from choosing the same strategy again, which must not overwrite
  // values edited since. Bits 0-5 are untouched, so a difference can come only from bits 6-7.
  const uint8_t vecchio = w[15];
  w[15] = static_cast<uint8_t>(w[15] & 0x3F);
  if (indice == 1) w[15] |= 0x40;
  if (indice == 2) w[15] |= 0x80;
  if ((indice == 1 || indice == 2) && w[15] != vecchio) {
    const auto& d = indice == 1 ? p.MaxPowDef : p.ContriDef;
    // The preset order is byte 8, byte 0, byte 9. Going from 0x52 to strategy 2 makes byte 15 0x92
    // and writes ContriDef.
    w[8] = static_cast<uint8_t>(d[0]);
    w[0] = static_cast<uint8_t>(d[1]);
    w[9] = static_cast<uint8_t>(d[2]);
  }
}

void ScegliStrategiaBassa(ModBlck::Configurazione16& w, int indice) {
  static constexpr uint8_t kBit[3] = {0x00, 0x10, 0x20};
  // An index out of range changes nothing here, whereas ScegliStrategiaAlta clears its bits for
  // any index other than 1 or 2.
  if (indice < 0 || indice > 2) return;
  w[15] = static_cast<uint8_t>((w[15] & 0xCF) | kBit[indice]);
}

VistaStrategiaAlta StrategiaAlta(uint8_t byte15) {
  VistaStrategiaAlta v;
  switch (byte15 & 0xC0) {
    case 0x00: v.premuto = {true, false, false}; v.spunta = 0; v.tempoMorto = false; break;
    case 0x40: v.premuto = {false, true, false}; v.spunta = 1; v.combo0 = true; v.tempoMorto = false; break;
    case 0x80:
      v.premuto = {false, false, true};
      v.spunta = 2;
      v.combo1 = v.contributo = true;
      v.tempoMorto = true;
      v.copia1Sopra = true;
      break;
    // With both bits set no button is pressed or ticked and tempoMorto stays without a value.
    default: break;
  }
  return v;
}

VistaStrategiaBassa StrategiaBassa(uint8_t byte15) {
  VistaStrategiaBassa v;
  switch (byte15 & 0x30) {
    case 0x00: v.premuto = {true, false, false}; v.spunta = 0; break;
    case 0x10: v.premuto = {false, true, false}; v.spunta = 1; v.giriMinimo = v.giriA = true; break;
    case 0x20: v.premuto = {false, false, true}; v.spunta = 2; v.giriMinimo = v.numeroIniettate = true; break;
    // With both bits set no button is pressed, yet all three fields are enabled.
    default: v.giriMinimo = v.giriA = v.numeroIniettate = true; break;
  }
  return v;
}

std::array<Spia, 4> SpieStrategia(uint8_t b15, int32_t v37, int32_t v44, int32_t b15v5) {
  // Shown comes from the configuration bits and lit from the status values, independently, so a
  // lamp can be lit while hidden.
  return {Spia{(b15 & 0x30) != 0, (v37 & 0x40) != 0}, Spia{(b15 & 0x40) != 0, (v37 & 0x20) != 0},
          Spia{(b15 & 0x80) != 0, (v44 & 0x40) != 0}, Spia{(b15v5 & 1) != 0, (v44 & 0x10) != 0}};
}

// The sequence counts as plain when each value equals its position: 0, 1, 2, 3 is plain, 0, 2, 1,
// 3 differs at position 1. With no cylinders nothing is compared.
StatoAnticipo CalcolaStatoAnticipo(int32_t cilindri, const std::vector<int32_t>& sequenza, int32_t modo) {
  StatoAnticipo s;
  for (int32_t i = 0; i < cilindri; ++i) {
    // A sequence value the image lacks counts as a difference.
    if (static_cast<size_t>(i) >= sequenza.size() || sequenza[static_cast<size_t>(i)] != i) {
      s.anticipato = true;
      break;
    }
  }
  // Modes 1 and 2 override the result of the comparison; any other mode keeps it with offset 7.
  if (modo == 1 || modo == 2) {
    s.offsetModo = modo == 1 ? 5 : 6;
    s.anticipato = false;
  }
  return s;
}

std::string ListaPassi(int passo, int passi) {
  std::string s = "0";
  // A step of 50 and 3 steps give "0|50|100|150"; a count of zero or less gives "0".
  for (int k = 1; k <= passi; ++k) s += "|" + std::to_string(k * passo);
  return s;
}

}  // namespace config
