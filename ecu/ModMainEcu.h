#pragma once
// Small helpers of the main program that read the ECU image or a firmware
// identification text: version and date texts, identification fields, the
// check before a firmware update, the injection-time step and the average
// over the active cylinders.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class QComboBox;

namespace ModMain {

// Unit of the injection times in microseconds: 64 or 128, by bit 0x02 of
// block 3 value 50.
inline int32_t TickIniezione = 128;

// "00.00 - 00/00/0000" from the first six bytes (hex digits of each).
std::string VersioneInTesto(const std::string& identificazione);
int32_t ByteVersione1(const std::string& identificazione);
int32_t ByteVersione2(const std::string& identificazione);
int32_t ByteVersione3(const std::string& identificazione);
int32_t ByteVersione4(const std::string& identificazione);
// Characters 5 and 6 as four hex digits read as a decimal number (BCD year);
// 0 when they are not BCD or the text is short.
int32_t ValoreHexVersione(const std::string& identificazione);
// Third and fourth blank-separated words; with taglia (-1) the text loses its
// last character and its first 10 first.
std::string CampoVersione3(const std::string& identificazione, int16_t taglia);
std::string CampoVersione4(const std::string& identificazione, int16_t taglia);

// True when the engine is stopped and the bridge was put in direct mode, so
// that a firmware update may start.
bool VerificaCondizioniAggiornamento();

// Shows a dictionary text in the firmware page's message label; installed by
// that page.
inline std::function<void(const std::string&)> MostraMessaggioFirmware;

// Sets TickIniezione from block 3 value 50.
void AggiornaPassoIniezione();

// Average of the live injection times of the active cylinders, halves to
// even; 0 when none is active.
int32_t CalcolaMedia();

// Clears the combo box and adds the name of each record that has one, at the
// record's position.
void RiempiComboDaNomi(QComboBox* combo, const std::vector<std::string>& nomi);
template <class Record>
void RiempiComboDaRecord(QComboBox* combo, const std::vector<Record>& record)
{
    std::vector<std::string> nomi;
    nomi.reserve(record.size());
    for (const Record& r : record)
        nomi.push_back(r.Nome);
    RiempiComboDaNomi(combo, nomi);
}

// Item k of the injector-type combo boxes stands for injector model
// IdTipiIniettore[k].
inline std::vector<int32_t> IdTipiIniettore;

// Refills the injector-type combo boxes of the changeover page and of the
// auto-tuning page (either may be null) and IdTipiIniettore from the
// injector catalogue; fuel-specific models get " - " and the fuel's name.
void RiempiComboCommutazione(QComboBox* commutazione, QComboBox* autoTuning);

// The gauge smoothing constants of the configuration INI: KLambda and
// KPressione (1 to 10, 10 without a valid value), then Blocco1Precedente :=
// a copy of block 1 of the image when it exists.
void LeggiCostantiK(const std::vector<std::string>& righe);

// The key handler of the pages for the keys they do not handle.
inline void IgnoraTasto(int32_t) {}

}  // namespace ModMain
