// The block decoder on arbitrary answers and layouts. The input's first byte
// gives the number of values, then two bytes per value (type and multiplier
// choice, position), then the answer. Checked: values whose bytes lie past
// the answer stay unchanged, the rebuilt answer is a sound frame, and where
// every value was read with a multiplier that cannot overflow, decoding the
// rebuilt answer gives back the same values.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "ecu/ModBlck.h"

namespace {

const char* const kTipi[] = {"UB", "SB", "UW", "SW", "SL", "ub", ""};
const int32_t kMolt[] = {1, 2, 10, 25, -1, 0, 1000000};
constexpr int32_t kSentinella = 0x5A5A5A5A;

int larghezza(const std::string& t, int32_t p, int32_t& primo)
{
    primo = p;
    if (t == "UB" || t == "SB")
        return 1;
    if (t == "UW" || t == "SW")
        return 2;
    if (t == "SL") {
        primo = p + 1;
        return 4;
    }
    return 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    const size_t n = data[0] % 24;
    if (size < 1 + 2 * n)
        return 0;
    BloccoEcu b;
    b.Id = 1000;  // generic decode only
    for (size_t i = 0; i < n; ++i) {
        const uint8_t a = data[1 + 2 * i];
        b.TipiVariabili.emplace_back(kTipi[a % 7]);
        b.Moltiplicatori.push_back(kMolt[(a / 7) % 7]);
        b.Posizioni.push_back(static_cast<int32_t>(data[2 + 2 * i]) - 8);  // -8 .. 247
        b.Valori.push_back(kSentinella);
    }
    const std::string risposta(reinterpret_cast<const char*>(data) + 1 + 2 * n, size - 1 - 2 * n);
    ModBlck::DecodificaBlocco(risposta, b);

    bool confrontabile = true;
    for (size_t i = 0; i < n; ++i) {
        int32_t primo = 0;
        const int w = larghezza(b.TipiVariabili[i], b.Posizioni[i], primo);
        const bool letto = w > 0 && primo >= 1 && static_cast<size_t>(primo) + w - 1 <= risposta.size();
        if (!letto && b.Valori[i] != kSentinella)
            std::abort();
        const int32_t m = b.Moltiplicatori[i];
        if (w > 0 && (!letto || primo < 6 || m == 0 || m == 1000000 || (w == 4 && m != 1)))
            confrontabile = false;
    }

    b.RispostaGrezza = risposta;
    const std::string frame = ModBlck::ComponiRispostaBlocco(b, 0x0D);
    if (frame.size() < 6 || frame.size() > 257 || ModBlck::CalcolaXor(frame) != 0 ||
        static_cast<uint8_t>(frame[2]) != frame.size() - 2 || static_cast<uint8_t>(frame[0]) != 0x42)
        std::abort();
    std::string codificato;
    ModBlck::CodificaBlocco(codificato, b);

    if (confrontabile) {
        BloccoEcu copia = b;
        for (int32_t& v : copia.Valori)
            v = kSentinella;
        ModBlck::DecodificaBlocco(frame, copia);
        if (copia.Valori != b.Valori)
            std::abort();
    }
    return 0;
}
