#pragma once
// The rules of the changeover page and its pop-ups that need no widget: the
// changeover rpm as a signal period both ways, the block-3 record of a
// cylinder-count change, the option lists and the rpm-signal sensitivity
// list read from the configuration INI, the delay table's display and its
// write frame, the temperature shift, the anticipated-sequence rule, the
// switch lamps and the injector set-up pop-up's rows. The forms call these,
// the tests drive them by tables and the fuzz target by INI lines.
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "ecu/ModBlck.h"

namespace changeover {

// ---- Numbers of list items ----

// The number an item's text stands for, "." or "," as decimal separator and
// blanks around it allowed; nothing when the text is no number (an item
// that is no number is never written).
std::optional<double> ValoreVoce(const std::string& testo);
// The item as a whole number, halves to even.
std::optional<int32_t> InteroVoce(const std::string& testo);

// ---- Changeover rpm ----

// The rpm the page shows for block 3 value 3 under the factor F: floor(F /
// period) less 2 when above 2; 0 for the off state (65535 or more) and for
// a period of 0.
int32_t RpmMostrato(float fattore, int32_t periodo);
// The period written for a chosen rpm c under the factor G: c less 2 when
// above 2, 65535 for 0, else floor(G / c') capped at 65535.
int32_t PeriodoPerRpm(double fattore, int32_t rpm);
// The period for the rpm-signal source change: no reduction by 2.
int32_t PeriodoSenzaRiduzione(double fattore, int32_t rpm);

// ---- Cylinder-count change ----

// Block 3's values after a change to n cylinders: coils and cylinders n,
// the injectors beyond n switched off, the eight time corrections reset,
// and the changeover period recomputed for the new factor from the rpm
// shown now (rpmMostrato; 0 = off).
std::vector<int32_t> ValoriCambioCilindri(std::vector<int32_t> valori, int32_t n, int32_t rpmMostrato);

// ---- Option lists of the configuration INI ----

struct ListeOpzioni {
  // Items of each section found (a later occurrence replaces an earlier).
  std::map<std::string, std::vector<std::string>> voci;
  // Sections named on the last line, whose item line is missing.
  int errori = 0;
};
// The sections the page reads, in the table's order.
const std::vector<std::string>& SezioniOpzioni();
ListeOpzioni LeggiListeOpzioni(const std::vector<std::string>& righe);

// ---- Rpm-signal sensitivity ----

struct Sensibilita {
  float passo = 0.074f;
  float arrotondamento = 0.5f;
  std::vector<int32_t> valori;  // raw ECU step of each item
  std::vector<std::string> testi;  // volts shown, with the given separator
};
// The defaults, replaced by the last "[Sensibilita RPM]" section as far as
// it is sound: a step or rounding that is no number or 0 keeps its default,
// a raw step that is no number is left out.
Sensibilita LeggiSensibilita(const std::vector<std::string>& righe, const std::string& separatore = ".");

// ---- Changeover delay by temperature ----

// Seconds shown for a delay in ms (halves to even).
int32_t SecondiRitardo(int32_t ms);
// The common delay in seconds when all eight are equal.
std::optional<int32_t> RitardoComune(const std::vector<int32_t>& ritardiMs);
// The index of the last item not above the common delay; -1 when none.
int IndiceRitardoComune(const std::vector<std::string>& voci, int32_t secondi);
// The 0x3D request frame for the eight temperatures and delays (seconds) on
// a copy of the block's record; "" when the record lacks sixteen values.
std::string TramaRitardi(BloccoEcu copia, const std::vector<int32_t>& temperature,
                         const std::vector<int32_t>& secondi);
// Every temperature (even index) moved by T minus the temperature at index
// 2 x riferimento.
void SpostaTemperature(std::vector<int32_t>& valori, int32_t T, int riferimento = 2);
// Limits of a grid cell: 0..180 s on the delay row, -20..120 degrees on the
// temperature row.
int32_t LimitaCella(int riga, double v);

// ---- Injector sequence ----

// True when the sequence of block 15 values 6.. differs from the identity
// over n outputs and the ECU's status (value 77) is neither 1 nor 2.
bool SequenzaAnticipata(int32_t n, const std::vector<int32_t>& blocco15);

// ---- Changeover-switch lamps ----

inline constexpr int kLampade = 7;
// Fill colour (0x00BBGGRR) of a lamp from the lamp word, the key-on flag and
// the blink phase (0..3).
uint32_t ColoreLampada(int lampada, int32_t parola, bool chiaveOn, int fase);

// ---- Injector set-up pop-up ----

// Window height after the layout with n rows shown (6000 with none).
double AltezzaPopUpIniettori(int32_t n);
// Top of row k.
inline double AltoRigaIniettore(int k) { return 855.0 + 675.0 * k; }
// The flag picture over the last rows: top and height, or nothing (hidden).
struct Bandiera {
  double alto = 0, altezza = 0;
};
std::optional<Bandiera> BandieraIniettori(int32_t n);
// Background colours of the injector numbers (0x00BBGGRR).
std::vector<uint32_t> ColoriNumeriIniettori(int32_t cilindri, int32_t massimo);

}  // namespace changeover
