/*
 * Moves the ratio line between its points, its vector and the map area, and carries out the switch
 * from gas map to line. CalcolaVettoreRetta builds a full vector from the points, and
 * ConvertiMappaInRetta then overwrites its ratios with the map's diagonal; PassaMappaInRetta needs
 * them in that order before it rebuilds the points. That switch works on the shared PuntiRetta and
 * VettoreRetta, and CalcolaVettoreRetta also replaces the shared list of block 15 edits.
 */
#include "maps/ModRetta.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

#include "core/MessageBoxSink.h"
#include "core/ModMain.h"
#include "ecu/ModBlck.h"
#include "ecu/ModBlckImmagine.h"
#include "gui/AnsiText.h"
#include "gui/Page.h"
#include "mainwindow/GlobaliFinestra.h"
#include "mainwindow/MDIFrm.h"
#include "maps/PuntiRetta.h"

namespace maps::ModRetta {

namespace {

// Nearest whole number, halves to even; a value that is no number or does
// not fit (only from data read from outside) is held at the 32-bit limits.
int32_t rettaIntero(double x) {
  if (std::isnan(x)) return 0;
  const double r = std::nearbyint(x);
  if (r <= static_cast<double>(std::numeric_limits<int32_t>::min())) return std::numeric_limits<int32_t>::min();
  if (r >= static_cast<double>(std::numeric_limits<int32_t>::max())) return std::numeric_limits<int32_t>::max();
  return static_cast<int32_t>(r);
}

bool rettaIndice(int64_t i) { return i >= 0 && i < static_cast<int64_t>(kVociRetta); }

int32_t rettaVoce(const std::vector<int32_t>& v, size_t i) { return i < v.size() ? v[i] : 0; }

// The index is checked against the 176 entries, not the vector's size, so the vector must have
// been enlarged first, as CalcolaVettoreRetta does.
void rettaScrivi(std::vector<int32_t>& v, int64_t i, int32_t valore) {
  if (rettaIndice(i)) v[static_cast<size_t>(i)] = valore;
}

int32_t offsetBlocco15() {
  return ModBlck::BlocchiEcu.size() > 15 ? ModBlck::ValoreOZero(ModBlck::BlocchiEcu[15], 73) : 0;
}

int32_t valoreBlocco1(size_t indice) {
  return ModBlck::BlocchiEcu.size() > 1 ? ModBlck::ValoreOZero(ModBlck::BlocchiEcu[1], indice) : 0;
}

constexpr float kPasso = 0.128f;  // ms of petrol time per vector step

}  // namespace

void LeggiPuntiRetta(const std::vector<int32_t>& vettore, DatiRetta& punti) {
  LeggiPuntiRetta(vettore, punti, offsetBlocco15());
}

void LeggiPuntiRetta(const std::vector<int32_t>& vettore, DatiRetta& punti, int32_t offset) {
  punti.AlfaRetta = rettaVoce(vettore, kVoceAlfa);
  punti.OffsetRetta = offset;
  for (size_t k = 0; k <= 8; ++k) {
    const int32_t p = rettaVoce(vettore, kPrimaVocePunti + k);
    // An entry outside 0..175 ends the reading with alfa, offset and the earlier breakpoints
    // already replaced and all the ratios left as they were.
    if (!rettaIndice(p)) return;
    punti.Punto[k] = p;
  }
  for (size_t k = 0; k <= 8; ++k) punti.Rapporto[k] = rettaVoce(vettore, static_cast<size_t>(punti.Punto[k]));
}

void CalcolaVettoreRetta(std::vector<int32_t>& vettore, DatiRetta& punti) {
  if (vettore.size() < kVociRetta) vettore.resize(kVociRetta, 0);
  // The first point takes the second one's ratio, so g is 0 in the first segment and the ratio is
  // constant there.
  punti.Rapporto[0] = punti.Rapporto[1];
  for (size_t i = 1; i <= 8; ++i) {
    const int64_t a = punti.Punto[i - 1];
    const int64_t b = punti.Punto[i];
    const float ra = static_cast<float>(punti.Rapporto[i - 1]);
    const float rb = static_cast<float>(punti.Rapporto[i]);
    rettaScrivi(vettore, a, punti.Rapporto[i - 1]);
    // Equal or falling breakpoints leave the segment empty.
    if (b <= a + 1) continue;
    const float fb = static_cast<float>(b);
    // The gas time is interpolated, not the ratio. From step 19 at ratio 128 to step 38 at ratio
    // 160, g is 0.064 ms per step; step 28 gets 3.584 + 9 * 0.064 = 4.16 ms, a ratio of 148.57
    // stored as 149, where a straight line between the ratios would give 143.
    const float g = (fb * kPasso * rb / 128.0f - fb * kPasso * ra / 128.0f) / static_cast<float>(b - a);
    // Only steps inside the vector, and never step 0, which has no time.
    const int64_t da = std::max<int64_t>(a + 1, 1);
    const int64_t fino = std::min<int64_t>(b - 1, static_cast<int64_t>(kVociRetta) - 1);
    for (int64_t j = da; j <= fino; ++j) {
      const float fj = static_cast<float>(j);
      const float gas = fj * kPasso * ra / 128.0f + g * static_cast<float>(j - a);
      vettore[static_cast<size_t>(j)] = rettaIntero(gas * 128.0f / (fj * kPasso));
    }
  }
  rettaScrivi(vettore, punti.Punto[8], punti.Rapporto[8]);
  punti.AlfaRetta = std::clamp(punti.AlfaRetta, 5, 250);
  // Alfa and the breakpoints are written after the ratios, so a breakpoint of 165 or more cannot
  // leave a ratio in their entries.
  vettore[kVoceAlfa] = punti.AlfaRetta;
  for (size_t k = 0; k <= 8; ++k) vettore[kPrimaVocePunti + k] = punti.Punto[k];
  punti.OffsetRetta = std::clamp(punti.OffsetRetta, 0, 5120);
  ModBlck::ModificheBlocco15 = {ParametroScrittura{punti.OffsetRetta, 73, 0}};
}

void ScriviRettaInMatrice(ModBlck::MappaGas& mappa, const std::vector<int32_t>& vettore) {
  std::string t(552, '\0');
  for (size_t n = 0; n < kVociRetta; ++n) {
    const int32_t w = rettaVoce(vettore, n);
    t[2 * n] = static_cast<char>(w & 0xFF);
    t[2 * n + 1] = n <= kUltimaVoceCorta ? '\0' : static_cast<char>((w & 0xFF00) >> 8);
  }
  ModBlck::TestoInMappa(t, mappa);
}

void LeggiRettaDaMatrice(const ModBlck::MappaGas& mappa, std::vector<int32_t>& vettore) {
  ModMain::LeggiRettaDaMatrice(mappa, vettore);
}

void ConvertiRettaInMappa(const std::array<uint8_t, 23>& asse, ModBlck::MappaGas& mappa,
                          const std::vector<int32_t>& vettore, int32_t offset) {
  for (size_t i = 0; i < 23; ++i) {
    // A breakpoint past the ratio entries takes the last ratio.
    const size_t indice = std::min<size_t>(asse[i], kUltimaVoceRapporti);
    const float rapporto = static_cast<float>(rettaVoce(vettore, indice));
    float t = static_cast<float>(asse[i]) * 128.0f;
    if (t == 0.0f && i + 1 < 23) t = static_cast<float>(asse[i + 1]) * 128.0f;
    int32_t r;
    if (t == 0.0f) {
      // No petrol time to fold the offset into: the line's own ratio.
      r = rettaIntero(rapporto);
    } else {
      // The offset weighs more at short times. Breakpoint 20 is 2560 microseconds, so ratio 128
      // with offset 256 gives 2816 and a cell of 141; at breakpoint 40 the same offset gives only
      // 134.
      const float gas = t * rapporto / 128.0f + static_cast<float>(offset);
      r = rettaIntero(gas * 128.0f / t);
    }
    r = std::clamp(r, 1, 255);
    mappa[i].fill(static_cast<uint8_t>(r));
  }
}

void ConvertiMappaInRetta(const std::array<uint8_t, 23>& asse, const ModBlck::MappaGas& mappa,
                          std::vector<int32_t>& vettore) {
  if (vettore.size() < kVociRetta) vettore.resize(kVociRetta, 0);
  for (size_t i = 0; i < 23; ++i) {
    // A zero cell becomes 1, the same lower bound that ConvertiRettaInMappa keeps.
    const int32_t x = mappa[i][i] == 0 ? 1 : mappa[i][i];
    // Each row fills up to the last ratio entry and the next one overwrites from its own
    // breakpoint, so a rising axis gives a staircase. Entries below asse[0] are not touched and
    // keep what the vector held.
    for (size_t j = asse[i]; j <= kUltimaVoceRapporti; ++j) vettore[j] = x;
  }
}

int32_t ColonnaDaPeriodo(int32_t periodo) {
  // The two scales meet without a gap: 2815 / 256 - 2 and 2816 / 512 + 3 both give 8. Above that a
  // column spans 512 instead of 256, so 3072 opens column 9.
  const int32_t c = periodo >= 2816 ? periodo / 512 + 3 : periodo / 256 - 2;
  return std::clamp(c, 0, 15);
}

int32_t RigaDaPressione(int32_t pressione, int32_t scala) {
  if (scala == 0) return 0;
  return std::clamp(pressione / scala - 1, 0, 14);
}

int32_t ColonnaCorrente() { return ColonnaDaPeriodo(valoreBlocco1(32)); }

int32_t RigaCorrente() { return RigaDaPressione(valoreBlocco1(48), ModMain::ScalaPressioneMappa); }

}  // namespace maps::ModRetta

namespace maps {

bool CommutazioneRifiutataConChiave(const gui::Page& pagina) {
  if ((ModBlck::ValoreBlocco(1, 37) & 0x01) == 0) return false;
  msgbox::show(msgbox::Icon::None, ModMain::TitoloProgramma, gui::toAnsi(pagina.entry(17)));
  return true;
}

void PassaMappaInRetta(const gui::Page& pagina, const std::string& domanda) {
  if (ModMain::OperazioneRichiesta != 0) return;
  if (CommutazioneRifiutataConChiave(pagina)) return;
  auto* mdi = mainwindow::MDIFrm::Istanza();
  const std::string titolo = mdi ? gui::toAnsi(mdi->windowTitle()) : std::string();
  if (msgbox::show(msgbox::Icon::None, titolo, domanda, msgbox::Buttons::YesNo) != msgbox::Yes) return;
  // The line from the map: default points, the vector from the map's
  // diagonal, the points rebuilt from it and kept in order.
  DatiRetta& punti = ModRetta::PuntiRetta;
  // The vector computed from the default points supplies the entries that ConvertiMappaInRetta
  // leaves alone: those below the first axis breakpoint and those past the ratios.
  DisponiMatriceModDefault(punti);
  ModRetta::CalcolaVettoreRetta(ModBlck::VettoreRetta, punti);
  ModRetta::ConvertiMappaInRetta(ModBlck::AsseTInj, ModBlck::MappaIniezione, ModBlck::VettoreRetta);
  CalcolaPuntiDaTabellaCorrezioni(ModBlck::VettoreRetta, punti);
  ControllaScavalcamentoPunti(punti);
  if (mdi)
    if (mainwindow::PaginaMDI* r = mdi->Form("FrmRetta")) {
      r->CalcolaPuntiDaTabellaCorrezioni();
      r->Ridisponi_TabMod();
      r->DeselezionaPuntiMod();
    }
  // The whole current configuration is copied first, so that the line bit is the only change made
  // to it here.
  ModBlck::ByteConfigurazioneScrittura = ModBlck::ByteConfigurazione;
  ModBlck::ByteConfigurazioneScrittura[15] |= 0x04;
  // This has to follow CalcolaVettoreRetta, which puts the points' own offset in the same list.
  ModBlck::ModificheBlocco15 = {ParametroScrittura{0, 73, 0}};
  ModMain::RichiediOperazione(51, true);
}

}  // namespace maps
