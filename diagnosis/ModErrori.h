#pragma once
// The rules of the fault codes page that need no window: the fault list of
// the dictionary and the split of its entries, the state text each ECU value
// selects, the flag toggle, the hour and service texts, the service-interval
// lists of the configuration INI and the choice the ECU's interval selects.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace gui {
class TextSource;
}

namespace diagnosis::ModErrori {

// Row 21 (fault 21, shown as number 20) reports an injector number.
inline constexpr int kGuastoIniettore = 21;

// One fault entry: "description?state0|state1|state2".
struct VoceErrore {
  std::string Descrizione;               // without leading and trailing blanks
  std::array<std::string, 3> Stati{};    // exactly as written
};

// Splits one entry: no "?" gives empty state texts; parts after a second "?"
// or a third "|" are dropped; missing state texts are empty.
VoceErrore DividiVoceErrore(const std::string& voce);

// The entries strictly between the last "[ERROR_ECU_max_255]" and the last
// "[END_ERROR_ECU]" of language `lingua` (entries 0 to the dictionary's last);
// none when a marker is missing, an empty list when the end comes first.
std::optional<std::vector<std::string>> ElencoErrori(const gui::TextSource& d, int lingua);

// The text that an ECU state value selects for fault `guasto` (1-based).
std::string TestoStato(int guasto, int32_t valore, const std::array<std::string, 3>& stati);

// The flags after a click on column 7 (bit 1) or 8 (bit 0): bit 1 is never
// left set without bit 0; other bits are carried. Columns other than 7 and 8
// leave the value as it is.
int32_t FlagDopoClic(int32_t valore, int colonna);

// "Err " and the fault number (row - 1) as two digits.
std::string EtichettaRiga(int riga);

// A blank, the whole hours, "." and the minutes as two digits (125 -> " 2.05").
std::string TestoOre(int64_t minuti);
// The time left to the service from block 2 values 9 (interval, hours),
// 7 (hours counted) and 10 (minutes): " - - " without an interval, " - 1.30"
// when overdue.
std::string TestoAlTagliando(int64_t intervallo, int64_t oreContate, int64_t minuti);

// The item of a service-interval list (item 0 = none) that value 9 selects:
// 0 for no interval, else the last item from 1 whose text is the value in
// decimal; -1 when none is.
int VoceServizio(const std::vector<std::string>& voci, int32_t intervallo);

// What a chosen item writes into block 2 value 9 (bit 15 restarts the count):
// item 0 or none writes 32768; an item that is not a whole number of hours
// below 32768 writes nothing.
std::optional<int32_t> ValoreIntervallo(int indice, const std::string& testo);

// The "|" lines that follow "[CmbService]" and "[CmbServiceLOW]": the last
// occurrence of each section that has a following line.
struct ListeServizio {
  std::optional<std::string> Servizio;
  std::optional<std::string> ServizioBasso;
};
ListeServizio LeggiListeServizio(const std::vector<std::string>& righe);

// The column unit of the grid: its width in twips / 1000, halves to even.
int UnitaColonne(double larghezzaTwips);
// The nine column widths for unit W.
std::array<double, 9> LarghezzeColonne(int w);

}  // namespace diagnosis::ModErrori
