// Reading back what a configuration write sent: a write counts only when
// the ECU gives back what it was sent. An ack says only that a frame
// arrived; an ECU that restarted half way (the key turned off and on, a
// reset) acks what follows on a RAM reloaded from its flash, so only the
// read-back tells what it holds.
#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "core/ModPipe.h"
#include "ecu/EcuText.h"
#include "ecu/GlobaliProcedure.h"
#include "ecu/ModBlckImmagine.h"
#include "ecu/ModBlckProcedure.h"
#include "ecu/SequenzaScrittura.h"

namespace ModBlck {

namespace {

enum class Rilettura { Blocco, Mappa, Vettore, Meta, Maschera, Configurazione, Tabella };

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
    // The OBD adaptation table the mini-map's open (and a load's clear)
    // writes; its answer carries a head byte before the 120 cells.
    {0x40, Rilettura::Tabella, 0x20, 0, "[TRisult]"},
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
    // switch the lamp off that it clears once done, and the two lamps of the
    // adaptive map's sampling (OBD and map acquisition under way), which the
    // map page only shows.
    {2, 1, 0}, {2, 3, 0}, {2, 4, 0}, {2, 7, 0}, {2, 10, 0}, {2, 11, 0},
    {2, 2, 0x40}, {2, 5, 0x03}, {2, 9, 0x8000},
    // Block 15: the values the ECU keeps as its own.
    {15, 60, 0}, {15, 61, 0}, {15, 62, 0}, {15, 63, 0}, {15, 64, 0}, {15, 65, 0}, {15, 68, 0}, {15, 69, 0},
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
    case Rilettura::Configurazione:
    case Rilettura::Tabella: return comando({});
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
    case Rilettura::Tabella: return d.size() == p.size() + 1 && d.substr(1) == p;
    }
    return false;
}

std::vector<ValoreProprioEcu> ValoriPropriEcu()
{
    std::vector<ValoreProprioEcu> v;
    for (const Proprio& p : kPropri)
        v.push_back({p.blocco, p.valore, p.bit});
    for (size_t k = 0; k < 60; ++k)
        if (propriBlocco12Riletto(k))
            v.push_back({12, k, 0});
    return v;
}

std::string TramaDaLettura(const std::string& tramaScritta, const std::string& risposta)
{
    const Scrittura* s = scritturaDiTrama(tramaScritta);
    if (!s || !RispostaBenFormata(risposta))
        return {};
    const std::string p = payloadScritto(tramaScritta);
    const std::string d = datiRiletti(risposta);
    std::string dati;
    switch (s->tipo) {
    case Rilettura::Blocco: {
        if (s->blocco >= BlocchiEcu.size())
            return {};
        BloccoEcu copia = BlocchiEcu[s->blocco];
        DecodificaBlocco(risposta, copia);
        CodificaBlocco(dati, copia);
        if (dati.size() != p.size())
            return {};
        break;
    }
    case Rilettura::Mappa:
    case Rilettura::Vettore:
        if (p.size() < 3 || d.size() != p.size() - 3)
            return {};
        dati = p.substr(0, 3) + d;
        break;
    case Rilettura::Meta:
        if (p.empty() || d.size() != p.size())
            return {};
        dati = p.substr(0, 1) + d.substr(1);
        break;
    case Rilettura::Maschera:
    case Rilettura::Configurazione:
        if (d.size() != p.size())
            return {};
        dati = d;
        break;
    case Rilettura::Tabella:
        if (d.size() != p.size() + 1)
            return {};
        dati = d.substr(1);
        break;
    }
    return ComponiPacchetto(kStartRichiesta, kIndirizzoEcu, s->comando, dati);
}

// ---- The watch over the requests ----

namespace {

SequenzaScrittura* attiva = nullptr;
std::map<std::string, std::string> nonSalvate;

bool riuscita(int esito)
{
    return esito == 0 && ModPipe::StatoRisposta == 1 && ModPipe::EsitoRisposta == 0 &&
           RispostaBenFormata(ModPipe::UltimaRisposta);
}

void osservatore(int32_t istruzione, const std::string& dati, int esito)
{
    if (istruzione != 6 || dati.size() < 5 || static_cast<uint8_t>(dati[0]) != kStartRichiesta)
        return;
    const auto comando = static_cast<uint8_t>(dati[3]);
    // A save leaves nothing unsaved; any write, answered or not, may be in
    // the ECU's working memory now.
    if (comando == 0x15 && riuscita(esito))
        nonSalvate.clear();
    else if (scritturaDiTrama(dati))
        nonSalvate[ChiaveScrittura(dati)] = dati;
    // The bridge counts the tries that met an ECU silent past its answer
    // wait; a request that got no answer packet at all is as good as one.
    const bool silenziosa = esito != ModPipe::kRispostaOk || ModPipe::SilenziRisposta > 0;
    for (SequenzaScrittura* s = attiva; s; s = s->Esterna())
        s->Osserva(dati, silenziosa);
}

}  // namespace

void OsservaRichiesteEcu()
{
    if (!ModPipe::Osservatore)
        ModPipe::Osservatore = osservatore;
}

const std::map<std::string, std::string>& ScrittureNonSalvate() { return nonSalvate; }
void DimenticaScrittureNonSalvate() { nonSalvate.clear(); }

SequenzaScrittura::SequenzaScrittura() : esterna_(attiva)
{
    OsservaRichiesteEcu();
    attiva = this;
}

SequenzaScrittura::~SequenzaScrittura()
{
    // Sequences end in the reverse order they began.
    if (attiva == this)
        attiva = esterna_;
}

void SequenzaScrittura::Osserva(const std::string& trama, bool silenziosa)
{
    silenzi_ += silenziosa ? 1 : 0;
    if (!scritturaDiTrama(trama))
        return;
    const std::string chiave = ChiaveScrittura(trama);
    if (chiave.empty())
        return;
    if (ultime_.find(chiave) == ultime_.end())
        chiavi_.push_back(chiave);
    ultime_[chiave] = trama;
}

const std::string& SequenzaScrittura::UltimaScrittura(const std::string& chiave) const
{
    static const std::string vuota;
    const auto it = ultime_.find(chiave);
    return it == ultime_.end() ? vuota : it->second;
}

bool SequenzaScrittura::Rileggi(EsitoVerifica& esito, std::map<std::string, std::string>* letture)
{
    esito.eseguita = true;
    const size_t silenziPrima = silenzi_;
    // The reads add no section: they are no writes.
    const std::vector<std::string> chiavi = chiavi_;
    for (const std::string& chiave : chiavi) {
        if (InviaTramaEcu(chiave) != 0) {
            esito.letturaFallita = true;
            return false;
        }
        const std::string& scritta = ultime_[chiave];
        if (letture)
            (*letture)[chiave] = ModPipe::UltimaRisposta;
        if (ScritturaPresa(scritta, ModPipe::UltimaRisposta))
            continue;
        const std::string sezione = SezioneDiScrittura(scritta);
        if (std::find(esito.sezioni.begin(), esito.sezioni.end(), sezione) == esito.sezioni.end())
            esito.sezioni.push_back(sezione);
    }
    if (silenzi_ != silenziPrima) {
        esito.riavvio = true;
        return false;
    }
    return esito.sezioni.empty();
}

// ---- After a restart ----

namespace {

int indiceBloccoDiRichiesta(const std::string& chiave)
{
    for (size_t i = 0; i < BlocchiEcu.size(); ++i)
        if (!BlocchiEcu[i].Richiesta.empty() && ecutext::hexToBytes(ecutext::trim(BlocchiEcu[i].Richiesta)) == chiave)
            return static_cast<int>(i);
    return -1;
}

// The order a configuration load writes the sections in, for the lists.
size_t ordineSezione(const std::string& sezione)
{
    for (size_t i = 0; i < std::size(kScritture); ++i)
        if (sezione.rfind(kScritture[i].sezione, 0) == 0)
            return i * 8 + (sezione.size() > 2 ? static_cast<size_t>(sezione[sezione.size() - 2] & 7) : 0);
    return std::size(kScritture) * 8;
}

}  // namespace

void ImmagineDaLettura(const std::string& chiave, const std::string& risposta)
{
    if (chiave.size() < 5 || !RispostaBenFormata(risposta))
        return;
    const auto comando = static_cast<uint8_t>(chiave[3]);
    const std::string p = payloadScritto(chiave);
    const std::string d = datiRiletti(risposta);
    auto parola = [&](size_t i) { return static_cast<size_t>(static_cast<uint8_t>(p[i])) | (static_cast<size_t>(static_cast<uint8_t>(p[i + 1])) << 8); };
    switch (comando) {
    case 0x12: {
        if (p.size() < 3)
            return;
        const size_t da = parola(0);
        for (size_t k = 0; k < kPezziMappa.size(); ++k) {
            if (static_cast<size_t>(kPezziMappa[k][0]) != da || d.size() != static_cast<size_t>(kPezziMappa[k][1]))
                continue;
            std::string m = MappaInTesto(MappaIniezione), c = MappaInTesto(MappaConfermata);
            m.replace(da, d.size(), d);
            c.replace(da, d.size(), d);
            TestoInMappa(m, MappaIniezione);
            TestoInMappa(c, MappaConfermata);
            PezzoConfermato[k] = true;
        }
        return;
    }
    case 0x31:
        if (d.size() != 16)
            return;
        for (size_t k = 0; k < 16; ++k)
            ByteConfigurazione[k] = ConfigurazioneConfermata[k] = static_cast<uint8_t>(d[k]);
        ConfigurazioneNota = true;
        return;
    case 0x4B:
    case 0x4E: {
        if (p.size() < 3)
            return;
        const size_t da = static_cast<uint8_t>(p[0]);
        uint8_t* v = comando == 0x4B ? VettoreRpm.data() : VettoreTInj.data();
        const size_t n = comando == 0x4B ? VettoreRpm.size() : VettoreTInj.size();
        if (da + d.size() <= n)
            std::copy(d.begin(), d.end(), v + da);
        return;
    }
    case 0x65:
    case 0x67: {
        std::string& t = comando == 0x67 ? TabellaTRisultExt : TabellaTBenzExt;
        if (p.empty() || d.size() != 121 || t.size() != 240)
            return;
        t.replace(static_cast<size_t>(static_cast<uint8_t>(p[0])) * 120, 120, d.substr(1));
        return;
    }
    case 0x85:
        MascheraCelleBloccate = d;
        return;
    case 0x20:
        TabellaTRisult = risposta;
        return;
    default: {
        const int b = indiceBloccoDiRichiesta(chiave);
        if (b < 0)
            return;
        BlocchiEcu[static_cast<size_t>(b)].RispostaGrezza = risposta;
        DecodificaBlocco(risposta, BlocchiEcu[static_cast<size_t>(b)]);
        return;
    }
    }
}

bool RileggiDopoRiavvio(std::vector<std::string>& persi, const std::vector<std::string>& esclusi)
{
    // The whole map and its bytes always, with every section written since
    // the last save: the grid must show what the ECU holds.
    std::map<std::string, std::string> daLeggere = nonSalvate;
    for (const auto& pz : kPezziMappa) {
        const std::string testa{static_cast<char>(pz[0] & 0xFF), static_cast<char>(pz[0] >> 8), static_cast<char>(pz[1])};
        daLeggere.emplace(ComponiPacchetto(kStartRichiesta, kIndirizzoEcu, 0x12, testa), std::string());
    }
    daLeggere.emplace(ComponiPacchetto(kStartRichiesta, kIndirizzoEcu, 0x31, {}), std::string());
    bool letto = true;
    for (const auto& [chiave, scritta] : daLeggere) {
        if (InviaTramaEcu(chiave) != 0) {
            letto = false;
            break;
        }
        const std::string risposta = ModPipe::UltimaRisposta;
        ImmagineDaLettura(chiave, risposta);
        if (scritta.empty() || ScritturaPresa(scritta, risposta))
            continue;
        nonSalvate.erase(chiave);
        const std::string sezione = SezioneDiScrittura(scritta);
        const bool escluso = std::find(esclusi.begin(), esclusi.end(), sezione) != esclusi.end();
        if (!escluso && std::find(persi.begin(), persi.end(), sezione) == persi.end())
            persi.push_back(sezione);
    }
    std::stable_sort(persi.begin(), persi.end(),
                     [](const std::string& a, const std::string& b) { return ordineSezione(a) < ordineSezione(b); });
    return letto;
}

}  // namespace ModBlck
