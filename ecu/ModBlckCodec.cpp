// The block codec: ECU answers to block values and back.
#include <algorithm>
#include <cmath>
#include <limits>

#include "ecu/EcuText.h"
#include "ecu/LiveData.h"
#include "ecu/ModBlck.h"

namespace ModBlck {

namespace {

enum class Tipo { Nessuno, UB, SB, UW, SW, SL };

Tipo tipoDi(const std::string& codice)
{
    // Exact comparison: only the five upper-case codes are values.
    // Looked at for every value of every answer: two bytes, not five
    // string comparisons.
    if (codice.size() != 2)
        return Tipo::Nessuno;
    const char segno = codice[0], larghezza = codice[1];
    if (segno == 'U')
        return larghezza == 'B' ? Tipo::UB : larghezza == 'W' ? Tipo::UW : Tipo::Nessuno;
    if (segno == 'S')
        return larghezza == 'B' ? Tipo::SB : larghezza == 'W' ? Tipo::SW : larghezza == 'L' ? Tipo::SL : Tipo::Nessuno;
    return Tipo::Nessuno;
}

// First and last 1-based answer position a value reads.
void estensione(Tipo t, int64_t p, int64_t& primo, int64_t& ultimo)
{
    switch (t) {
    case Tipo::UB:
    case Tipo::SB: primo = p; ultimo = p; break;
    case Tipo::UW:
    case Tipo::SW: primo = p; ultimo = p + 1; break;
    case Tipo::SL: primo = p + 1; ultimo = p + 4; break;
    default: primo = 1; ultimo = 0; break;
    }
}

// The bytes a value takes in the write layout.
int larghezzaScritta(Tipo t)
{
    return (t == Tipo::UB || t == Tipo::SB) ? 1 : (t == Tipo::SL ? 4 : 2);
}

size_t numeroValori(const BloccoEcu& b)
{
    return std::min({b.Valori.size(), b.TipiVariabili.size(), b.Posizioni.size(), b.Moltiplicatori.size()});
}

int32_t moltiplicatore(const BloccoEcu& b, size_t i)
{
    return i < b.Moltiplicatori.size() ? b.Moltiplicatori[i] : 0;
}

// The raw reading of a value: B(n) is answer byte n counted from 1.
int32_t lettura(Tipo t, const std::string& r, int64_t p)
{
    auto B = [&](int64_t n) { return static_cast<uint32_t>(static_cast<uint8_t>(r[static_cast<size_t>(n - 1)])); };
    switch (t) {
    case Tipo::UB: return static_cast<int32_t>(B(p));
    case Tipo::SB: { int32_t v = static_cast<int32_t>(B(p)); return v > 127 ? v - 256 : v; }
    case Tipo::UW: return static_cast<int32_t>(B(p) + 256u * B(p + 1));
    case Tipo::SW: { int32_t v = static_cast<int32_t>(B(p) + 256u * B(p + 1)); return v > 32767 ? v - 65536 : v; }
    case Tipo::SL: {
        // Each 16-bit half high byte first, the lower half first.
        uint32_t u = B(p + 2) | (B(p + 1) << 8) | (B(p + 4) << 16) | (B(p + 3) << 24);
        return static_cast<int32_t>(u);
    }
    default: return 0;
    }
}

// The rounded quotient value / multiplier as the encoder sends it, or
// nullopt when no quotient can be formed (multiplier 0).
std::optional<int64_t> quozienteArrotondato(int32_t valore, int32_t molt, bool perDifetto)
{
    if (molt == 0)
        return std::nullopt;
    const double q = static_cast<double>(valore) / static_cast<double>(molt);
    return static_cast<int64_t>(perDifetto ? std::floor(q) : ecutext::roundHalfEven(q));
}

// The raw reading the encoder stores for a value: the rounded quotient fitted
// to the value's type. A value that cannot be said in its type saturates to
// the nearest it can, instead of sending a leftover byte.
uint32_t grezzoDaCodificare(Tipo t, int32_t valore, int32_t molt)
{
    switch (t) {
    case Tipo::UB: {
        auto r = quozienteArrotondato(valore, molt, false);
        if (!r)
            return 0;
        // Within 16 bits only the low byte goes out (300 sends 44).
        if (*r < -32768) return 0;
        if (*r > 32767) return 255;
        return static_cast<uint32_t>(*r) & 0xFFu;
    }
    case Tipo::SB: {
        auto r = quozienteArrotondato(valore, molt, true);
        if (!r)
            return 0;
        int64_t c = std::clamp<int64_t>(*r, -128, 127);
        return static_cast<uint32_t>(c < 0 ? c + 256 : c);
    }
    case Tipo::UW:
    case Tipo::SW:
    case Tipo::SL: {
        auto r = quozienteArrotondato(valore, molt, false);
        if (!r)
            return 0;
        int64_t c = std::clamp<int64_t>(*r, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max());
        return static_cast<uint32_t>(static_cast<int32_t>(c));
    }
    default: return 0;
    }
}

}  // namespace

void DecodificaBlocco(const std::string& risposta, BloccoEcu& blocco)
{
    blocco.TempoMs = 0;
    const size_t n = numeroValori(blocco);
    const auto lunghezza = static_cast<int64_t>(risposta.size());
    for (size_t i = 0; i < n; ++i) {
        const Tipo t = tipoDi(blocco.TipiVariabili[i]);
        if (t == Tipo::Nessuno)
            continue;  // not a value: left as it is
        int64_t primo = 0, ultimo = 0;
        estensione(t, blocco.Posizioni[i], primo, ultimo);
        // A value the answer does not reach keeps what it held.
        if (primo < 1 || ultimo > lunghezza)
            continue;
        const int32_t grezzo = lettura(t, risposta, blocco.Posizioni[i]);
        const int64_t prodotto = static_cast<int64_t>(grezzo) * moltiplicatore(blocco, i);
        if (prodotto < std::numeric_limits<int32_t>::min() || prodotto > std::numeric_limits<int32_t>::max())
            blocco.Valori[i] = grezzo;
        else
            blocco.Valori[i] = static_cast<int32_t>(prodotto);
    }
    PostElaborazioneBlocco(blocco);
}

void CodificaBlocco(std::string& out, const BloccoEcu& blocco)
{
    out.clear();
    const size_t n = numeroValori(blocco);
    for (size_t i = 0; i < n; ++i) {
        const Tipo t = tipoDi(blocco.TipiVariabili[i]);
        if (t == Tipo::Nessuno)
            continue;
        const uint32_t g = grezzoDaCodificare(t, blocco.Valori[i], blocco.Moltiplicatori[i]);
        const int larghezza = larghezzaScritta(t);
        for (int k = 0; k < larghezza; ++k)
            out.push_back(static_cast<char>((g >> (8 * k)) & 0xFFu));
    }
}

std::vector<ValoreGrezzo> ValoriGrezziDaRisposta(const BloccoEcu& blocco, const std::string& risposta)
{
    std::vector<ValoreGrezzo> valori;
    const size_t n = numeroValori(blocco);
    const auto lunghezza = static_cast<int64_t>(risposta.size());
    for (size_t i = 0; i < n; ++i) {
        const Tipo t = tipoDi(blocco.TipiVariabili[i]);
        if (t == Tipo::Nessuno)
            continue;
        const int larghezza = larghezzaScritta(t);
        int64_t primo = 0, ultimo = 0;
        estensione(t, blocco.Posizioni[i], primo, ultimo);
        std::optional<uint32_t> letto;
        if (primo >= 1 && ultimo <= lunghezza) {
            const auto grezzo = static_cast<uint32_t>(lettura(t, risposta, blocco.Posizioni[i]));
            letto = larghezza == 4 ? grezzo : grezzo & ((1u << (8 * larghezza)) - 1u);
        }
        valori.push_back({i, larghezza, letto});
    }
    return valori;
}

std::string ComponiRispostaBlocco(const BloccoEcu& blocco, int32_t comando)
{
    // The data bytes of the answer, index 0 = position 6. Start from the
    // block's last answer so that bytes no value describes survive the
    // rebuild; then put every value back at its own position, in the byte
    // order the decoder reads it.
    constexpr int64_t kPrimaPosizioneDati = 6;
    constexpr int64_t kUltimaPosizioneDati = 256;  // length byte 255
    std::string dati;
    const std::string& vecchia = blocco.RispostaGrezza;
    if (vecchia.size() >= 7 && static_cast<uint8_t>(vecchia[0]) == kStartRisposta)
        dati = vecchia.substr(5, std::min<size_t>(vecchia.size() - 6, kUltimaPosizioneDati - 5));

    const size_t n = numeroValori(blocco);
    for (size_t i = 0; i < n; ++i) {
        const Tipo t = tipoDi(blocco.TipiVariabili[i]);
        if (t == Tipo::Nessuno)
            continue;
        const int64_t p = blocco.Posizioni[i];
        int64_t primo = 0, ultimo = 0;
        estensione(t, p, primo, ultimo);
        // A value in the answer head or past the largest frame has no place.
        if (primo < kPrimaPosizioneDati || ultimo > kUltimaPosizioneDati)
            continue;
        if (static_cast<int64_t>(dati.size()) < ultimo - kPrimaPosizioneDati + 1)
            dati.resize(static_cast<size_t>(ultimo - kPrimaPosizioneDati + 1), '\0');
        const uint32_t g = grezzoDaCodificare(t, blocco.Valori[i], blocco.Moltiplicatori[i]);
        auto put = [&](int64_t pos, uint32_t byte) {
            dati[static_cast<size_t>(pos - kPrimaPosizioneDati)] = static_cast<char>(byte & 0xFFu);
        };
        switch (t) {
        case Tipo::UB:
        case Tipo::SB: put(p, g); break;
        case Tipo::UW:
        case Tipo::SW: put(p, g); put(p + 1, g >> 8); break;
        case Tipo::SL:
            put(p + 1, g >> 8);
            put(p + 2, g);
            put(p + 3, g >> 24);
            put(p + 4, g >> 16);
            break;
        default: break;
        }
    }

    std::string frame;
    frame.reserve(dati.size() + 6);
    frame.push_back(static_cast<char>(kStartRisposta));
    frame.push_back(static_cast<char>(kIndirizzoPc));
    frame.push_back(static_cast<char>(dati.size() + 4));
    frame.push_back(static_cast<char>(comando & 0xFF));
    frame.push_back('\0');
    frame += dati;
    frame.push_back(static_cast<char>(CalcolaXor(frame)));
    return frame;
}

}  // namespace ModBlck
