// Reading back what a configuration write sent: a write counts only when
// the ECU gives back what it was sent. An ack says only that a frame
// arrived; an ECU that restarted half way (the key turned off and on, a
// reset) acks what follows on a RAM reloaded from its flash, so only the
// read-back tells what it holds.
#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "core/ModGlobFunct.h"
#include "core/ModPipe.h"
#include "ecu/EcuText.h"
#include "ecu/GlobaliProcedure.h"
#include "ecu/ModBlckImmagine.h"
#include "ecu/ModBlckProcedure.h"

namespace ModBlck {

namespace {

enum class Rilettura { Blocco, Mappa, Vettore, Meta, Maschera, Configurazione };

struct Scrittura {
    int32_t comando;
    Rilettura tipo;
    int32_t lettura;  // the read command (Mappa, Vettore, Meta)
    size_t blocco;    // the block (Blocco)
    const char* sezione;
};

// Every write a configuration load sends, with what reads it back. Block
// numbers are the block table's own order.
const Scrittura kScritture[] = {
    {0x10, Rilettura::Blocco, 0, 2, "[BLK_2]"},
    {0x11, Rilettura::Blocco, 0, 3, "[BLK_3]"},
    {0x6F, Rilettura::Blocco, 0, 15, "[BLK_6]"},
    {0x52, Rilettura::Blocco, 0, 17, "[BLK_DINST]"},
    {0x3D, Rilettura::Blocco, 0, 6, "[RIT_COM]"},
    {0x3A, Rilettura::Blocco, 0, 8, "[COM_GAS]"},
    {0x39, Rilettura::Blocco, 0, 7, "[COM_RID]"},
    {0x3B, Rilettura::Blocco, 0, 9, "[COM_PRESS]"},
    {0x5E, Rilettura::Blocco, 0, 13, "[COM_SMAG]"},
    {0x77, Rilettura::Blocco, 0, 16, "[COM_MULTIAIR]"},
    {0x42, Rilettura::Blocco, 0, 11, "[EMULA_LAMBDA]"},
    {0x45, Rilettura::Blocco, 0, 12, "[OBD_DATA]"},
    {0x63, Rilettura::Blocco, 0, 14, "[OBD_DATA_DAT2]"},
    {0x93, Rilettura::Blocco, 0, 19, "[OBD_DATA_DAT3]"},
    {0x9C, Rilettura::Blocco, 0, 20, "[OBD_ERR]"},
    {0x13, Rilettura::Mappa, 0x12, 0, "[MAP_"},
    {0x4C, Rilettura::Vettore, 0x4B, 0, "[VET_RPM_"},
    {0x4F, Rilettura::Vettore, 0x4E, 0, "[VET_TINJ_"},
    {0x68, Rilettura::Meta, 0x67, 0, "[TRisultExt]"},
    {0x89, Rilettura::Meta, 0x65, 0, "[TBenzExt]"},
    {0x84, Rilettura::Maschera, 0x85, 0, "[BitBloccaMappa]"},
    {0x32, Rilettura::Configurazione, 0x31, 0, "[BLK_5]"},
};

const Scrittura* scritturaDiTrama(const std::string& trama)
{
    if (trama.size() < 5 || static_cast<uint8_t>(trama[0]) != kStartRichiesta)
        return nullptr;
    const auto comando = static_cast<int32_t>(static_cast<uint8_t>(trama[3]));
    for (const Scrittura& s : kScritture)
        if (s.comando == comando)
            return &s;
    return nullptr;
}

// The payload of a request frame: after start, address, length, command;
// before the XOR.
std::string payloadScritto(const std::string& trama) { return trama.size() >= 5 ? trama.substr(4, trama.size() - 5) : std::string(); }
std::string datiRiletti(const std::string& r) { return r.size() >= 6 ? r.substr(5, r.size() - 6) : std::string(); }

// What the ECU owns of a block and may hold otherwise than written: values
// it keeps itself (whole: mask 0) or bits of them it sets or clears.
struct Proprio {
    size_t blocco;
    size_t valore;
    uint32_t bit;  // 0: the whole value
};
const Proprio kPropri[] = {
    // Block 2: the fuel state it reports, the hour and minute counters that
    // run with the engine, the service flags it steps itself, the request to
    // switch the lamp off that it clears once done, the sampling flags.
    {2, 1, 0}, {2, 3, 0}, {2, 4, 0}, {2, 7, 0}, {2, 10, 0}, {2, 11, 0},
    {2, 2, 0x40}, {2, 5, 0x03}, {2, 9, 0x8000},
    // Block 15: the values the ECU keeps as its own.
    {15, 60, 0}, {15, 61, 0}, {15, 62, 0}, {15, 63, 0}, {15, 64, 0}, {15, 65, 0}, {15, 68, 0}, {15, 69, 0},
    // Block 19: the slots of the PIDs the ECU asks the car for itself.
    {19, 0, 0}, {19, 1, 0}, {19, 2, 0}, {19, 3, 0}, {19, 4, 0}, {19, 5, 0}, {19, 6, 0}, {19, 7, 0},
};
// Block 12: the number of car ECUs answering and the live OBD values.
bool propriBlocco12Riletto(size_t valore) { return valore == 0 || (valore >= 26 && valore <= 52); }

uint32_t mascheraPropriaEcu(size_t blocco, size_t valore)
{
    if (blocco == 12 && propriBlocco12Riletto(valore))
        return 0xFFFFFFFFu;
    for (const Proprio& p : kPropri)
        if (p.blocco == blocco && p.valore == valore)
            return p.bit == 0 ? 0xFFFFFFFFu : p.bit;
    return 0;
}

// A block's write carries its values packed in layout order; its answer
// holds each at its position. Compared value by value, each raw.
bool bloccoRilettoUguale(size_t indice, const std::string& inviato, const std::string& risposta)
{
    if (indice >= BlocchiEcu.size())
        return false;
    size_t o = 0;
    for (const ValoreGrezzo& v : ValoriGrezziDaRisposta(BlocchiEcu[indice], risposta)) {
        const auto w = static_cast<size_t>(v.larghezza);
        if (o + w > inviato.size() || !v.letto)
            return false;
        uint32_t s = 0;
        for (size_t k = 0; k < w; ++k)
            s |= static_cast<uint32_t>(static_cast<uint8_t>(inviato[o + k])) << (8 * k);
        o += w;
        const uint32_t r = *v.letto;
        const uint32_t m = ~mascheraPropriaEcu(indice, v.indice);
        if ((s & m) == (r & m))
            continue;
        // An injector slot written as "switch on" the ECU steps to "on" by
        // itself once it runs on gas.
        if (indice == 3 && v.indice >= 9 && v.indice <= 16 && s == 2 && r == 3)
            continue;
        return false;
    }
    return o == inviato.size();
}

}  // namespace

std::string SezioneDiScrittura(const std::string& trama)
{
    const Scrittura* s = scritturaDiTrama(trama);
    if (!s)
        return {};
    const std::string p = payloadScritto(trama);
    if (s->tipo == Rilettura::Mappa && p.size() >= 3) {
        const int off = static_cast<uint8_t>(p[0]) | (static_cast<uint8_t>(p[1]) << 8);
        for (size_t k = 0; k < kPezziMappa.size(); ++k)
            if (kPezziMappa[k][0] == off)
                return std::string(s->sezione) + std::to_string(k) + "]";
        return std::string(s->sezione) + "?]";
    }
    if (s->tipo == Rilettura::Vettore && !p.empty())
        return std::string(s->sezione) + (p[0] == 0 ? "0]" : "1]");
    return s->sezione;
}

std::string RichiestaDiRilettura(const std::string& trama)
{
    const Scrittura* s = scritturaDiTrama(trama);
    if (!s)
        return {};
    const std::string p = payloadScritto(trama);
    auto comando = [&](const std::string& pl) { return ComponiPacchetto(kStartRichiesta, kIndirizzoEcu, s->lettura, pl); };
    switch (s->tipo) {
    case Rilettura::Blocco:
        return s->blocco < BlocchiEcu.size() ? ecutext::hexToBytes(ecutext::trim(BlocchiEcu[s->blocco].Richiesta))
                                             : std::string();
    case Rilettura::Mappa:
    case Rilettura::Vettore: return p.size() > 3 ? comando(p.substr(0, 3)) : std::string();
    case Rilettura::Meta: return p.size() > 1 ? comando(p.substr(0, 1)) : std::string();
    case Rilettura::Maschera:
    case Rilettura::Configurazione: return comando({});
    }
    return {};
}

bool ScritturaPresa(const std::string& trama, const std::string& risposta)
{
    const Scrittura* s = scritturaDiTrama(trama);
    if (!s)
        return true;
    const std::string p = payloadScritto(trama);
    const std::string d = datiRiletti(risposta);
    switch (s->tipo) {
    case Rilettura::Blocco: return bloccoRilettoUguale(s->blocco, p, risposta);
    case Rilettura::Mappa:
    case Rilettura::Vettore: return p.size() > 3 && d == p.substr(3);
    // The half's answer carries the half number before its 120 bytes.
    case Rilettura::Meta: return p.size() > 1 && d.size() == p.size() && d.substr(1) == p.substr(1);
    case Rilettura::Maschera:
    case Rilettura::Configurazione: return d == p;
    }
    return false;
}

double SogliaSilenzioUs()
{
    // One unanswered try costs the bridge its whole answer wait before it
    // sends again; an answered one a few milliseconds (long frames at a low
    // baud rate stay well inside this).
    return static_cast<double>(AttesaNormaleMs()) * 1000.0;
}

bool ScritturaInviata::Silenziosa() const { return durataUs > SogliaSilenzioUs(); }

int InviaScrittura(const std::string& trama, std::vector<ScritturaInviata>& inviate)
{
    const double t0 = ModGlobFunct::TempoMicrosecondi();
    const int r = InviaTramaEcu(trama);
    if (r == 0)
        inviate.push_back({trama, ModGlobFunct::TempoMicrosecondi() - t0});
    return r;
}

bool VerificaScritture(const std::vector<ScritturaInviata>& scritture, EsitoVerifica& esito)
{
    esito.eseguita = true;
    // A transaction that met a silent ECU: what went before it may be gone.
    const auto primoSilenzio = std::find_if(scritture.begin(), scritture.end(),
                                            [](const ScritturaInviata& s) { return s.Silenziosa(); });
    const auto silenzio = static_cast<size_t>(primoSilenzio - scritture.begin());
    bool primaDelSilenzio = false;
    for (size_t i = 0; i < scritture.size(); ++i) {
        const std::string& trama = scritture[i].trama;
        const std::string richiesta = RichiestaDiRilettura(trama);
        if (richiesta.empty())
            continue;
        if (InviaTramaEcu(richiesta) != 0) {
            esito.letturaFallita = true;
            return false;
        }
        if (ScritturaPresa(trama, ModPipe::UltimaRisposta))
            continue;
        const std::string sezione = SezioneDiScrittura(trama);
        if (std::find(esito.sezioni.begin(), esito.sezioni.end(), sezione) == esito.sezioni.end())
            esito.sezioni.push_back(sezione);
        primaDelSilenzio = primaDelSilenzio || i < silenzio;
    }
    esito.riavvio = esito.riavvio || (silenzio < scritture.size() && primaDelSilenzio);
    return esito.sezioni.empty();
}

}  // namespace ModBlck
