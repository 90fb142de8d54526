// The block table and the block-definition file.
#include "ecu/EcuText.h"
#include "core/FileCodificati.h"
#include "ecu/ModBlck.h"

namespace ModBlck {

namespace {

// A hostile or broken file must not make the table grow without bound: the
// bridge names a block by one byte, an answer frame holds at most 251 data
// bytes, and no product lists more than a handful of firmware versions.
constexpr size_t kMaxBlocchi = 256;
constexpr size_t kMaxValoriBlocco = 1024;
constexpr size_t kMaxFirmware = 4096;

// The answer time-out of a bridge request when the file gives none (or one
// that is not above 0): the value the product's own files hold. With 0 every
// request would give up at once, three 10 ms steps after it was sent.
constexpr int32_t kAttesaPipeUsecPredefinita = 7000000;

const std::string* riga(const std::vector<std::string>& righe, size_t v)
{
    return v < righe.size() ? &righe[v] : nullptr;
}

void leggiIntero(const std::vector<std::string>& righe, size_t v, int32_t& dest)
{
    if (const std::string* r = riga(righe, v))
        if (auto n = ecutext::toInt32(*r))
            dest = *n;
}

void leggiLayout(const std::string& layout, BloccoEcu& b)
{
    std::vector<std::string> voci = ecutext::split(layout, ';');
    if (voci.size() > kMaxValoriBlocco)
        voci.resize(kMaxValoriBlocco);
    const size_t n = voci.size();
    b.TipiVariabili.assign(n, std::string());
    b.Posizioni.assign(n, 0);
    b.Moltiplicatori.assign(n, 0);
    b.Valori.assign(n, 0);
    for (size_t j = 0; j < n; ++j) {
        std::vector<std::string> campi = ecutext::split(voci[j], ',');
        if (campi.size() > 0)
            b.TipiVariabili[j] = ecutext::trim(campi[0]);
        if (campi.size() > 1)
            if (auto p = ecutext::toInt32(campi[1]))
                b.Posizioni[j] = *p;
        if (campi.size() > 2)
            if (auto m = ecutext::toInt32(campi[2]))
                b.Moltiplicatori[j] = *m;
    }
}

void leggiMessaggio(const std::vector<std::string>& righe, size_t v, BloccoEcu& b)
{
    leggiIntero(righe, v + 1, b.Id);
    if (const std::string* r = riga(righe, v + 2))
        b.Nome = *r;
    if (const std::string* r = riga(righe, v + 3))
        b.Richiesta = *r;
    // An entry cut short before its cyclic flag counts as cyclic, as the
    // program always took it.
    b.Ciclico = 0;
    if (const std::string* r = riga(righe, v + 4)) {
        if (ecutext::trim(*r) == "1")
            b.Ciclico = -1;
    } else {
        b.Ciclico = -1;
    }
    if (const std::string* r = riga(righe, v + 7))
        leggiLayout(*r, b);
}

}  // namespace

void parseBlockDefinitions(const std::vector<std::string>& righe, BlockDefinitions& d)
{
    // Reset to one entry and one element per table; what the kept elements
    // hold is left as it is.
    d.Blocchi.resize(1);
    BloccoEcu& b0 = d.Blocchi[0];
    b0.TipiVariabili.resize(1);
    b0.Posizioni.resize(1);
    b0.Moltiplicatori.resize(1);
    b0.Valori.resize(1);
    d.TabellaFirmware.resize(1);
    d.TabellaFirmwareHw.resize(1);
    d.TabellaIdentitaBoot.resize(1);
    d.TabellaIdentitaBootHw.resize(1);

    long e = -1, f = -1, g = -1;
    for (size_t v = 0; v < righe.size(); ++v) {
        const std::string& r = righe[v];
        // Keys are short; skip the upper-casing of long value lines.
        if (r.size() > 24 || r.empty() || r[0] != '[')
            continue;
        const std::string k = ecutext::upper(r);
        if (k == "[MSG]") {
            if (static_cast<size_t>(e + 1) >= kMaxBlocchi)
                continue;
            ++e;
            if (d.Blocchi.size() < static_cast<size_t>(e + 1))
                d.Blocchi.resize(static_cast<size_t>(e + 1));
            leggiMessaggio(righe, v, d.Blocchi[static_cast<size_t>(e)]);
        } else if (k == "[ATTESAPIPE_USEC]") {
            leggiIntero(righe, v + 1, d.AttesaPipeUsec);
        } else if (k == "[ATTESAGLOBALE_USEC]") {
            leggiIntero(righe, v + 1, d.AttesaGlobaleUsec);
        } else if (k == "[MOLATTESAGLOBALE]") {
            leggiIntero(righe, v + 1, d.MolAttesaGlobale);
        } else if (k == "[TIPOPORT]") {
            const std::string* t = riga(righe, v + 1);
            const std::string s = t ? ecutext::trim(*t) : std::string("0");
            d.TipoPorta = s == "0" ? 0 : s == "1" ? 1 : 2;
        } else if (k == "[FIRMWARE]") {
            if (static_cast<size_t>(f + 1) >= kMaxFirmware)
                continue;
            ++f;
            const auto i = static_cast<size_t>(f);
            if (d.TabellaFirmware.size() < i + 1) {
                d.TabellaFirmware.resize(i + 1);
                d.TabellaFirmwareHw.resize(i + 1);
            }
            if (const std::string* t = riga(righe, v + 1))
                d.TabellaFirmware[i] = ecutext::hexToBytes(*t);
            leggiIntero(righe, v + 2, d.TabellaFirmwareHw[i]);
        } else if (k == "[VERSIONEECUFAULT]") {
            if (static_cast<size_t>(g + 1) >= kMaxFirmware)
                continue;
            ++g;
            const auto i = static_cast<size_t>(g);
            if (d.TabellaIdentitaBoot.size() < i + 1) {
                d.TabellaIdentitaBoot.resize(i + 1);
                d.TabellaIdentitaBootHw.resize(i + 1);
            }
            if (const std::string* t = riga(righe, v + 1))
                d.TabellaIdentitaBoot[i] = ecutext::hexToBytes(ecutext::trim(*t));
            leggiIntero(righe, v + 2, d.TabellaIdentitaBootHw[i]);
        }
    }
    if (d.AttesaPipeUsec <= 0)
        d.AttesaPipeUsec = kAttesaPipeUsecPredefinita;
}

void parseBlockDefinitionBytes(const std::string& bytes, BlockDefinitions& defs)
{
    parseBlockDefinitions(RigheTesto(bytes), defs);
}

void CaricaDefinizioniBlocchiDaRighe(const std::vector<std::string>& righe)
{
    BlockDefinitions d;
    d.Blocchi = std::move(BlocchiEcu);
    d.AttesaPipeUsec = AttesaPipeUsec;
    d.AttesaGlobaleUsec = AttesaGlobaleUsec;
    d.MolAttesaGlobale = MolAttesaGlobale;
    d.TipoPorta = TipoPorta;
    d.TabellaFirmware = std::move(TabellaFirmware);
    d.TabellaFirmwareHw = std::move(TabellaFirmwareHw);
    d.TabellaIdentitaBoot = std::move(TabellaIdentitaBoot);
    d.TabellaIdentitaBootHw = std::move(TabellaIdentitaBootHw);

    parseBlockDefinitions(righe, d);

    BlocchiEcu = std::move(d.Blocchi);
    AttesaPipeUsec = d.AttesaPipeUsec;
    AttesaGlobaleUsec = d.AttesaGlobaleUsec;
    MolAttesaGlobale = d.MolAttesaGlobale;
    TipoPorta = d.TipoPorta;
    TabellaFirmware = std::move(d.TabellaFirmware);
    TabellaFirmwareHw = std::move(d.TabellaFirmwareHw);
    TabellaIdentitaBoot = std::move(d.TabellaIdentitaBoot);
    TabellaIdentitaBootHw = std::move(d.TabellaIdentitaBootHw);
}

void CaricaDefinizioniBlocchi(const std::string& percorso)
{
    // Without the file the table is still reset to its single entry.
    CaricaDefinizioniBlocchiDaRighe(LeggiFileTesto(percorso));
}

bool DefinizioniUtilizzabili()
{
    constexpr size_t kBlocchiUsati = 22;
    if (BlocchiEcu.size() < kBlocchiUsati || AttesaPipeUsec <= 0)
        return false;
    for (size_t i = 0; i < kBlocchiUsati; ++i)
        if (BlocchiEcu[i].Id != static_cast<int32_t>(i) || ecutext::trim(BlocchiEcu[i].Richiesta).empty())
            return false;
    return true;
}

float CalcolaFattoreRpm(int32_t a, int32_t b)
{
    if (a <= 8 && b <= 8 && a != 0) {
        // Both products stay far inside 32 bits for a, b <= 8 (b may be very
        // negative, so take them in 64 bits).
        const int64_t num = static_cast<int64_t>(b) * 240000000LL;
        const int64_t den = static_cast<int64_t>(a) * 16;
        return static_cast<float>(static_cast<double>(num) / static_cast<double>(den));
    }
    return 1.0f;
}

int32_t FattoreRpmSegnale(int32_t k)
{
    return k == 2 ? 7500000 : 15000000;
}

int32_t ValoreBlocco(int blocco, int indice)
{
    if (blocco < 0 || static_cast<size_t>(blocco) >= BlocchiEcu.size())
        return 0;
    const auto& v = BlocchiEcu[static_cast<size_t>(blocco)].Valori;
    if (indice < 0 || static_cast<size_t>(indice) >= v.size())
        return 0;
    return v[static_cast<size_t>(indice)];
}

}  // namespace ModBlck
