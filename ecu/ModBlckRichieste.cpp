// ECU request procedures: the common steps around the bridge's direct mode,
// the simple command senders, the sample and adaptive tables, the gas map,
// the axis vectors and the configuration bytes.
#include <algorithm>
#include <cmath>
#include <utility>

#include "core/ClsLingue.h"
#include "core/MessageBoxSink.h"
#include "core/ModLingue.h"
#include "core/ModMain.h"
#include "core/ModPipe.h"
#include "ecu/EcuText.h"
#include "ecu/GlobaliProcedure.h"
#include "ecu/ModBlckImmagine.h"
#include "ecu/ModBlckProcedure.h"
#include "ecu/SequenzaScrittura.h"

namespace ModBlck {

namespace {

// True after a request the bridge never answered: a mode restore sent then
// would only wait out a second time-out and show its box again.
bool bridgeMuto = false;

int inviaBridge(int32_t istruzione, const std::string& dati)
{
    const int r = ModPipe::InviaComando(istruzione, dati, AttesaPipeUsec);
    bridgeMuto = (r == ModPipe::kNessunaRisposta);
    return r;
}

std::string pezzo(int off, int n)
{
    std::string p;
    p += static_cast<char>(off & 0xFF);
    p += static_cast<char>((off >> 8) & 0xFF);
    p += static_cast<char>(n & 0xFF);
    return p;
}

// The data of an answer frame: between the 5-byte head and the XOR.
std::string datiRisposta(const std::string& r)
{
    return r.size() >= 6 ? r.substr(5, r.size() - 6) : std::string();
}

// Exactly `n` data bytes of the last answer, or false: an answer of any
// other length is not the one asked for.
bool datiEsatti(size_t n, std::string& dati)
{
    std::string d = datiRisposta(ModPipe::UltimaRisposta);
    if (d.size() != n)
        return false;
    dati = std::move(d);
    return true;
}

// A bridge that did not take its mode back stays in direct mode, where the
// live poll and every later frame go elsewhere than the pages expect. The
// link client raises the offline request when the bridge stopped answering;
// any other failure asks for a new connection, which sets the mode afresh.
void segnalaModoNonRipristinato()
{
    if (ModMain::RichiestaOffline != 0 || ModMain::RichiestaUscita != 0)
        return;
    const int32_t stato = ModMain::StatoConnessione;
    if (stato != 0 && stato != 4 && stato != 6 && stato != 7)
        ModMain::RichiestaConnessione = 1;
}

}  // namespace

void Pausa(double microsecondi)
{
    if (PausaProcedura)
        PausaProcedura(microsecondi);
    else
        ModLingue::AttendiMicrosecondi(microsecondi);
}

int InviaTramaEcu(const std::string& trama)
{
    // Never hand the bridge something that is no request frame.
    if (trama.size() < 5 || static_cast<uint8_t>(trama[0]) != kStartRichiesta)
        return ModPipe::kNessunaRisposta;
    const int r = inviaBridge(6, trama);
    if (r != ModPipe::kRispostaOk)
        return r;
    // A transaction the bridge gave up on still comes back as a well-formed
    // packet: its link status and result say it failed, and its payload is
    // no answer frame. Stored, it would wipe the image.
    if (ModPipe::StatoRisposta != 1 || ModPipe::EsitoRisposta != 0 || !RispostaBenFormata(ModPipe::UltimaRisposta))
        return ModPipe::kNessunaRisposta;
    return ModPipe::kRispostaOk;
}

int InviaComandoSemplice(int32_t comando, const std::string& payload)
{
    return InviaTramaEcu(ComponiPacchetto(kStartRichiesta, kIndirizzoEcu, comando, payload));
}

int LeggiBloccoDaEcu(size_t indice)
{
    if (indice >= BlocchiEcu.size())
        return ModPipe::kNessunaRisposta;
    const std::string trama = ecutext::hexToBytes(ecutext::trim(BlocchiEcu[indice].Richiesta));
    const int r = InviaTramaEcu(trama);
    if (r != 0)
        return r;
    BloccoEcu& b = BlocchiEcu[indice];
    b.RispostaGrezza = ModPipe::UltimaRisposta;
    DecodificaBlocco(ModPipe::UltimaRisposta, b);
    return 0;
}

int64_t AttesaLungaMs()
{
    const double ms = ecutext::roundHalfEven(static_cast<double>(AttesaGlobaleUsec) / 1000.0 * MolAttesaGlobale);
    return std::clamp<int64_t>(static_cast<int64_t>(ms), 0, 65535);
}

int64_t AttesaNormaleMs()
{
    const double ms = ecutext::roundHalfEven(static_cast<double>(AttesaGlobaleUsec) / 1000.0);
    return std::clamp<int64_t>(static_cast<int64_t>(ms), 0, 65535);
}

int ImpostaAttesaBridge(int64_t ms)
{
    ModMain::LongAppoggio = static_cast<int32_t>(ms);
    ModMain::CopiaLongAppoggio();
    std::string p;
    p += static_cast<char>(ModMain::ByteAppoggio[0]);
    p += static_cast<char>(ModMain::ByteAppoggio[1]);
    p += '\0';
    p += '\0';
    return inviaBridge(8, p);
}

ModoDiretto::ModoDiretto() : salvato_(ModPipe::BancoCorrente)
{
    esito_ = inviaBridge(4, std::string(1, '\x02'));
}

ModoDiretto::~ModoDiretto() { Ripristina(); }

int ModoDiretto::Ripristina()
{
    if (fatto_)
        return esitoRipristino_;
    fatto_ = true;
    if (bridgeMuto) {
        esitoRipristino_ = ModPipe::kNessunaRisposta;
        segnalaModoNonRipristinato();
        return esitoRipristino_;
    }
    esitoRipristino_ = inviaBridge(4, std::string(1, static_cast<char>(salvato_ & 0xFF)));
    if (esitoRipristino_ != 0)
        segnalaModoNonRipristinato();
    return esitoRipristino_;
}

// ---- Simple commands ----

bool CancellaErroriEcu()
{
    ModoDiretto modo;
    if (modo.Esito() != 0)
        return false;
    if (InviaComandoSemplice(0x14) != 0)
        return false;
    Pausa(250000);
    if (LeggiBloccoDaEcu(4) != 0)
        return false;
    // The exchange succeeded and its result stands; a failed restore has
    // raised the reconnect request.
    modo.Ripristina();
    return true;
}

bool ScriviBlocco6()
{
    if (InviaTramaEcu(TramaScritturaBlocco6) != 0)
        return false;
    return LeggiBloccoDaEcu(6) == 0;
}

bool ScriviBlocchiCompensazione()
{
    struct Riga {
        int selettore;
        size_t blocco;
        const std::string* trama;
    };
    const Riga righe[] = {{1, 8, &TramaScritturaBlocco8},
                          {2, 7, &TramaScritturaBlocco7},
                          {3, 9, &TramaScritturaBlocco9},
                          {4, 13, &TramaScritturaBlocco13},
                          {5, 16, &TramaScritturaBlocco16}};
    for (const Riga& r : righe) {
        if (TabellaCompensazioneScelta != 0 && TabellaCompensazioneScelta != r.selettore)
            continue;
        // Older firmware has no MultiAir block.
        if (r.blocco == 16 && ModMain::EcuVerNewMka != -1)
            continue;
        if (InviaTramaEcu(*r.trama) != 0)
            return false;
        if (LeggiBloccoDaEcu(r.blocco) != 0)
            return false;
    }
    return true;
}

namespace {
int comandoCheSvuota(int32_t comando, const std::string& payload, std::string& tabella)
{
    const int r = InviaComandoSemplice(comando, payload);
    if (r == 0)
        tabella.clear();
    return r;
}
}  // namespace

int InviaComandoEcu3F() { return comandoCheSvuota(0x3F, {}, TabellaTIsto); }
int InviaComandoEcu1D()
{
    const int r = comandoCheSvuota(0x1D, {}, TabellaTBenz);
    if (r == 0 && SbiancaObdMobile)
        SbiancaObdMobile();
    return r;
}
int InviaComandoEcu1E() { return comandoCheSvuota(0x1E, {}, TabellaTGas); }
int InviaComandoEcu40() { return comandoCheSvuota(0x40, std::string(120, '\0'), TabellaTRisult); }
int InviaComandoEcu87() { return comandoCheSvuota(0x87, {}, TabellaTBenzExt); }
int InviaComandoEcu86() { return comandoCheSvuota(0x86, {}, TabellaTGasExt); }
int InviaComandoEcu88() { return comandoCheSvuota(0x88, {}, TabellaTIstoExt); }

int LeggiTabelleCampioni(std::string& tBenz, std::string& tGas, std::string& tRisult, std::string& tIsto)
{
    ModoDiretto modo;
    if (modo.Esito() != 0)
        return modo.Esito();
    std::string letti[4];
    const int32_t comandi[4] = {0x1B, 0x1C, 0x20, 0x1F};
    for (int i = 0; i < 4; ++i) {
        const int r = InviaComandoSemplice(comandi[i]);
        if (r != 0)
            return r;
        letti[i] = ModPipe::UltimaRisposta;
    }
    const int r = modo.Ripristina();
    if (r != 0)
        return r;
    tBenz = letti[0];
    tGas = letti[1];
    tRisult = letti[2];
    tIsto = letti[3];
    return 0;
}

// ---- Gas map ----

std::string MappaInTesto(const MappaGas& mappa)
{
    std::string t;
    t.reserve(552);
    for (int c = 0; c < 24; ++c)
        for (int r = 0; r < 23; ++r)
            t += static_cast<char>(mappa[static_cast<size_t>(r)][static_cast<size_t>(c)]);
    return t;
}

void TestoInMappa(const std::string& testo, MappaGas& mappa)
{
    for (size_t k = 0; k < std::min<size_t>(testo.size(), 552); ++k)
        mappa[k % 23][k / 23] = static_cast<uint8_t>(testo[k]);
}

void DuplicaMappa(const MappaGas& sorgente, MappaGas& destinazione) { destinazione = sorgente; }

void DimenticaMappaConfermata()
{
    PezzoConfermato.fill(false);
    ConfigurazioneNota = false;
}

int LeggiMappa(MappaGas& mappa, Configurazione16& configurazione)
{
    ModoDiretto modo;
    if (modo.Esito() != 0)
        return modo.Esito();
    std::string testo;
    for (const auto& p : kPezziMappa) {
        const int r = InviaComandoSemplice(0x12, pezzo(p[0], p[1]));
        if (r != 0)
            return r;
        std::string d;
        // A piece shorter than asked would shift every cell after it.
        if (!datiEsatti(static_cast<size_t>(p[1]), d))
            return ModPipe::kNessunaRisposta;
        testo += d;
    }
    int r = InviaComandoSemplice(0x31);
    if (r != 0)
        return r;
    std::string cfg;
    if (!datiEsatti(16, cfg))
        return ModPipe::kNessunaRisposta;
    r = modo.Ripristina();
    if (r != 0)
        return r;
    TestoInMappa(testo, mappa);
    for (size_t k = 0; k < 16; ++k)
        configurazione[k] = static_cast<uint8_t>(cfg[k]);
    MappaConfermata = mappa;
    ConfigurazioneConfermata = configurazione;
    PezzoConfermato.fill(true);
    ConfigurazioneNota = true;
    return 0;
}

bool ScriviMappa(MappaGas& mappa, Configurazione16& configurazione, bool forza)
{
    const std::string testo = MappaInTesto(mappa);
    const std::string confermatoPrima = MappaInTesto(MappaConfermata);
    const std::array<bool, 5> notoPrima = PezzoConfermato;
    const bool cfgNotaPrima = ConfigurazioneNota;
    const Configurazione16 cfgPrima = ConfigurazioneConfermata;
    UltimaScritturaMappa = {};
    UltimaVerificaMappa = {};
    ModoDiretto modo;
    if (modo.Esito() != 0)
        return false;
    // Every request from here is timed: one that met a silent ECU, wherever
    // it falls, may have met a restart that took every edit not saved.
    SequenzaScrittura seq;

    auto da = [](size_t i) { return static_cast<size_t>(kPezziMappa[i][0]); };
    auto quanti = [](size_t i) { return static_cast<size_t>(kPezziMappa[i][1]); };
    auto richiestaPezzo = [](size_t i) { return pezzo(kPezziMappa[i][0], kPezziMappa[i][1]); };
    std::array<bool, 5> daInviare{};
    for (size_t i = 0; i < kPezziMappa.size(); ++i) {
        daInviare[i] = forza || !PezzoConfermato[i] || testo.substr(da(i), quanti(i)) != confermatoPrima.substr(da(i), quanti(i));
        UltimaScritturaMappa.daScrivere += daInviare[i] ? 1 : 0;
    }
    const bool cfgDaInviare = forza || !ConfigurazioneNota || configurazione != ConfigurazioneConfermata;

    std::array<bool, 5> preso{};
    bool cfgPresa = false;
    bool fallita = false;
    std::vector<std::string> questa;  // the sections this write sends
    for (size_t i = 0; i < kPezziMappa.size() && !fallita; ++i) {
        if (!daInviare[i])
            continue;
        // From here the ECU's piece is unknown until it is read back.
        PezzoConfermato[i] = false;
        questa.push_back("[MAP_" + std::to_string(i) + "]");
        if (InviaComandoSemplice(0x13, richiestaPezzo(i) + testo.substr(da(i), quanti(i))) != 0) {
            fallita = true;
            break;
        }
        preso[i] = true;
        ++UltimaScritturaMappa.scritti;
    }
    if (!fallita && cfgDaInviare) {
        ConfigurazioneNota = false;
        questa.push_back("[BLK_5]");
        cfgPresa = InviaComandoSemplice(0x32, std::string(configurazione.begin(), configurazione.end())) == 0;
        fallita = !cfgPresa;
    }

    // The read-back: every piece that was to go out, also after a failed
    // write while the ECU still answers, so the grid shows what it holds.
    EsitoVerifica& v = UltimaVerificaMappa;
    v.eseguita = true;
    std::string ecu = testo;
    std::array<bool, 5> letto{};
    const auto rispondeOra = [] { return !bridgeMuto && ModPipe::StatoRisposta == 1; };
    bool risponde = rispondeOra();
    for (size_t i = 0; i < kPezziMappa.size() && risponde && seq.Silenzi() == 0; ++i) {
        if (!daInviare[i])
            continue;
        std::string d;
        if (InviaComandoSemplice(0x12, richiestaPezzo(i)) != 0 || !datiEsatti(quanti(i), d)) {
            risponde = rispondeOra();
            continue;
        }
        letto[i] = true;
        ecu.replace(da(i), d.size(), d);
        ImmagineDaLettura(ComponiPacchetto(kStartRichiesta, kIndirizzoEcu, 0x12, richiestaPezzo(i)), ModPipe::UltimaRisposta);
    }
    Configurazione16 cfgEcu = configurazione;
    bool cfgLetta = false;
    if (cfgDaInviare && risponde && seq.Silenzi() == 0) {
        std::string d;
        if (InviaComandoSemplice(0x31) != 0 || !datiEsatti(16, d)) {
            risponde = rispondeOra();
        } else {
            cfgLetta = true;
            for (size_t k = 0; k < 16; ++k)
                cfgEcu[k] = static_cast<uint8_t>(d[k]);
            ConfigurazioneConfermata = cfgEcu;
            ConfigurazioneNota = true;
        }
    }
    // A silence anywhere while the ECU still answers: it may run on its
    // flash copy now. The whole map is read again with every edit not saved,
    // and the grid shows it.
    if (seq.Silenzi() != 0 && risponde) {
        v.riavvio = true;
        for (int giro = 0; giro < 2 && risponde; ++giro) {
            const size_t silenzi = seq.Silenzi();
            std::vector<std::string> persi;
            risponde = RileggiDopoRiavvio(persi, questa) && ModPipe::StatoRisposta == 1;
            v.persi = persi;
            if (seq.Silenzi() == silenzi)
                break;
        }
        if (risponde) {
            ecu = MappaInTesto(MappaConfermata);
            letto.fill(true);
            cfgEcu = ConfigurazioneConfermata;
            cfgLetta = true;
        }
    }
    // Named as not taken: exactly the pieces the ECU does not hold as sent,
    // and those that could not be read.
    for (size_t i = 0; i < kPezziMappa.size(); ++i)
        if (daInviare[i] && (!letto[i] || ecu.substr(da(i), quanti(i)) != testo.substr(da(i), quanti(i))))
            v.pezziMappa.push_back(static_cast<int>(i));
    v.configurazione = cfgDaInviare && (!cfgLetta || cfgEcu != configurazione);
    v.letturaFallita = !risponde;

    // Lost before the read-back: the next connection's read tells.
    MappaDaVerificare = {};
    if (!risponde && UltimaScritturaMappa.daScrivere + (cfgDaInviare ? 1 : 0) > 0)
        MappaDaVerificare = {true, testo, daInviare, cfgDaInviare, configurazione};
    // This write took when the ECU holds all of it; a restart it met is
    // told all the same (UltimaVerificaMappa), with the edits it took.
    if (!fallita && v.pezziMappa.empty() && !v.configurazione && !v.letturaFallita) {
        TestoInMappa(ecu, mappa);
        configurazione = cfgEcu;
        UltimaScritturaMappa.scritti = 0;
        // The exchange succeeded and its result stands; a failed restore has
        // raised the reconnect request.
        modo.Ripristina();
        return true;
    }
    // Failed: the map shows what the ECU holds, as far as it is known: the
    // pieces read back as read; a piece it acked as sent; the others as the
    // ECU last confirmed them, never values it did not take.
    for (size_t i = 0; i < kPezziMappa.size(); ++i) {
        if (letto[i] || !daInviare[i] || preso[i])
            continue;
        if (notoPrima[i])
            ecu.replace(da(i), quanti(i), confermatoPrima.substr(da(i), quanti(i)));
    }
    TestoInMappa(ecu, mappa);
    if (!cfgLetta && !cfgPresa && cfgDaInviare && cfgNotaPrima)
        cfgEcu = cfgPrima;
    configurazione = cfgEcu;
    modo.Ripristina();
    return false;
}

bool VerificaMappaRiletta(EsitoVerifica& esito)
{
    if (!MappaDaVerificare.attiva)
        return false;
    const MappaNonVerificata m = std::exchange(MappaDaVerificare, {});
    esito = {};
    esito.eseguita = true;
    const std::string ecu = MappaInTesto(MappaIniezione);
    for (size_t i = 0; i < kPezziMappa.size(); ++i) {
        const auto da = static_cast<size_t>(kPezziMappa[i][0]), n = static_cast<size_t>(kPezziMappa[i][1]);
        if (m.pezzi[i] && ecu.substr(da, n) != m.testo.substr(da, n))
            esito.pezziMappa.push_back(static_cast<int>(i));
    }
    esito.configurazione = m.configurazione && ByteConfigurazione != m.byte;
    return true;
}

// ---- Axes ----

int LeggiScriviTabelleAssi(std::array<uint8_t, 128>& vettoreRpm, std::array<uint8_t, 180>& vettoreTInj, bool scrivi)
{
    ModoDiretto modo;
    if (modo.Esito() != 0)
        return ModPipe::kNessunaRisposta;
    struct Meta {
        int32_t scrivi, leggi, off, n;
        bool rpm;
    };
    const Meta meta[4] = {{0x4C, 0x4B, 0, 64, true}, {0x4C, 0x4B, 64, 64, true}, {0x4F, 0x4E, 0, 90, false}, {0x4F, 0x4E, 90, 90, false}};
    if (scrivi) {
        for (const Meta& m : meta) {
            const auto* base = m.rpm ? vettoreRpm.data() : vettoreTInj.data();
            const std::string dati(reinterpret_cast<const char*>(base + m.off), static_cast<size_t>(m.n));
            if (InviaComandoSemplice(m.scrivi, std::string{static_cast<char>(m.off), '\0', static_cast<char>(m.n)} + dati) != 0)
                return ModPipe::kNessunaRisposta;
        }
    }
    std::string rpm, tinj;
    for (const Meta& m : meta) {
        std::string d;
        if (InviaComandoSemplice(m.leggi, std::string{static_cast<char>(m.off), '\0', static_cast<char>(m.n)}) != 0 ||
            !datiEsatti(static_cast<size_t>(m.n), d))
            return ModPipe::kNessunaRisposta;
        (m.rpm ? rpm : tinj) += d;
    }
    for (size_t i = 0; i < 128; ++i)
        vettoreRpm[i] = static_cast<uint8_t>(rpm[i]);
    for (size_t i = 0; i < 180; ++i)
        vettoreTInj[i] = static_cast<uint8_t>(tinj[i]);
    // The exchange succeeded and its result stands; a failed restore has
    // raised the reconnect request.
    modo.Ripristina();
    return 0;
}

namespace {

void erroreAssi(int numero)
{
    static const int voci[] = {70, 66, 67, 68, 69};
    const int voce = voci[(numero >= 1 && numero <= 4) ? numero : 0];
    const int16_t lingua = ModMain::Dizionario.IdLingua();
    msgbox::show(msgbox::Icon::Critical, ModMain::TitoloProgramma,
                 ModMain::Dizionario.VoceDizionario(lingua < 0 ? 0 : lingua, voce));
}

// Break-points of a staircase vector: the index where each value first
// appears. The last entry is examined too, so that an axis point on it (which
// the other direction accepts) survives a round trip.
template <size_t N, size_t M>
bool asseDaVettore(const std::array<uint8_t, N>& v, std::array<uint8_t, M>& asse)
{
    std::array<uint8_t, M> locale{};
    int atteso = -1;
    size_t trovati = 0;
    for (size_t i = 0; i < N; ++i) {
        if (v[i] == atteso)
            continue;
        if (v[i] != atteso + 1 || trovati >= M)
            return false;
        locale[trovati++] = static_cast<uint8_t>(i);
        ++atteso;
    }
    asse = locale;
    return true;
}

template <size_t N, size_t M>
bool vettoreDaAsse(const std::array<uint8_t, M>& asse, std::array<uint8_t, N>& v)
{
    std::array<uint8_t, N> locale{};
    if (asse[0] != 0)
        return false;
    for (size_t k = 1; k < M; ++k) {
        if (asse[k] > N - 1 || asse[k] <= asse[k - 1])
            return false;
        for (size_t i = asse[k - 1]; i < asse[k]; ++i)
            locale[i] = static_cast<uint8_t>(k - 1);
    }
    for (size_t i = asse[M - 1]; i < N; ++i)
        locale[i] = static_cast<uint8_t>(M - 1);
    v = locale;
    return true;
}

}  // namespace

bool VerificaAssi(std::array<uint8_t, 128>& vettoreRpm, std::array<uint8_t, 180>& vettoreTInj,
                  std::array<uint8_t, kColonneMappa>& asseRpm, std::array<uint8_t, kRigheMappa>& asseTInj, bool deriva)
{
    if (deriva) {
        std::array<uint8_t, kColonneMappa> r{};
        std::array<uint8_t, kRigheMappa> t{};
        if (!asseDaVettore(vettoreRpm, r)) {
            erroreAssi(1);
            return false;
        }
        if (!asseDaVettore(vettoreTInj, t)) {
            erroreAssi(2);
            return false;
        }
        asseRpm = r;
        asseTInj = t;
        return true;
    }
    std::array<uint8_t, 128> r{};
    std::array<uint8_t, 180> t{};
    if (!vettoreDaAsse(asseRpm, r)) {
        erroreAssi(3);
        return false;
    }
    if (!vettoreDaAsse(asseTInj, t)) {
        erroreAssi(4);
        return false;
    }
    vettoreRpm = r;
    vettoreTInj = t;
    return true;
}

// ---- Configuration tables ----

bool ScriviTabella16(Configurazione16& sorgente, Configurazione16& destinazione)
{
    // Until the read-back the ECU's bytes are unknown: the next map write
    // must send them.
    ConfigurazioneNota = false;
    if (InviaComandoSemplice(0x32, std::string(sorgente.begin(), sorgente.end())) != 0)
        return false;
    // A read-back of any other length is no copy of the 16 bytes: taking
    // part of it would mix what the ECU holds with what was only sent.
    std::string d;
    if (InviaComandoSemplice(0x31) != 0 || !datiEsatti(16, d))
        return false;
    for (size_t k = 0; k < 16; ++k)
        sorgente[k] = static_cast<uint8_t>(d[k]);
    destinazione = sorgente;
    // What was read back is what the ECU holds: a later map write need not
    // send the bytes again.
    ConfigurazioneConfermata = sorgente;
    ConfigurazioneNota = true;
    return true;
}

namespace {

constexpr size_t kRispostaMeta = 127;

// Both halves of a 240-byte table; false when either answer is not a whole
// half (a table must never be assembled from pieces of the wrong size).
int leggiMeta(int32_t comando, std::string& a, std::string& b)
{
    int r = InviaComandoSemplice(comando, std::string(1, '\0'));
    if (r != 0)
        return r;
    a = ModPipe::UltimaRisposta;
    r = InviaComandoSemplice(comando, std::string(1, '\1'));
    if (r != 0)
        return r;
    b = ModPipe::UltimaRisposta;
    return 0;
}

// Gives the bridge its mode back, then takes the table from the two halves
// when both are whole; the restore's failure is the result too.
int chiudiLettura(ModoDiretto& modo, const std::string& a, const std::string& b, std::string& tabella)
{
    const int r = modo.Ripristina();
    if (r != 0)
        return r;
    if (a.size() != kRispostaMeta || b.size() != kRispostaMeta)
        return ModPipe::kNessunaRisposta;
    tabella = a.substr(6, 120) + b.substr(6, 120);
    return 0;
}

int leggiTabella(int32_t comando, std::string& tabella)
{
    ModoDiretto modo;
    if (modo.Esito() != 0)
        return modo.Esito();
    std::string a, b;
    int r = leggiMeta(comando, a, b);
    if (r != 0)
        return r;
    return chiudiLettura(modo, a, b, tabella);
}

int leggiScriviTabella(int32_t lettura, int32_t scrittura, std::string& tabella, bool scrivi, bool cancella)
{
    const bool azzera = scrivi && cancella;
    const std::string contenuto = azzera ? std::string(240, '\0') : tabella;
    // Halves of any other size would make frames the ECU refuses.
    if (scrivi && contenuto.size() != 240)
        return ModPipe::kNessunaRisposta;
    ModoDiretto modo;
    if (modo.Esito() != 0)
        return ModPipe::kNessunaRisposta;
    if (scrivi) {
        if (InviaComandoSemplice(scrittura, std::string(1, '\0') + contenuto.substr(0, 120)) != 0 ||
            InviaComandoSemplice(scrittura, std::string(1, '\1') + contenuto.substr(120, 120)) != 0)
            return ModPipe::kNessunaRisposta;
        // Only now has the ECU taken both halves of the clear.
        if (azzera)
            tabella = contenuto;
    }
    std::string a, b;
    if (leggiMeta(lettura, a, b) != 0)
        return ModPipe::kNessunaRisposta;
    return chiudiLettura(modo, a, b, tabella);
}

}  // namespace

int LeggiTabella64(std::string& tabella) { return leggiTabella(0x64, tabella); }
int LeggiTabella66(std::string& tabella) { return leggiTabella(0x66, tabella); }
int LeggiScriviTabella65(std::string& tabella, bool scrivi, bool cancella)
{
    return leggiScriviTabella(0x65, 0x89, tabella, scrivi, cancella);
}
int LeggiScriviTabella67(std::string& tabella, bool scrivi, bool cancella)
{
    return leggiScriviTabella(0x67, 0x68, tabella, scrivi, cancella);
}

int LeggiScriviTabella84(std::string& maschera, bool scrivi)
{
    if (scrivi && (maschera.empty() || maschera.size() > 252))
        return ModPipe::kNessunaRisposta;
    ModoDiretto modo;
    if (modo.Esito() != 0)
        return ModPipe::kNessunaRisposta;
    if (scrivi && InviaComandoSemplice(0x84, maschera) != 0)
        return ModPipe::kNessunaRisposta;
    if (InviaComandoSemplice(0x85) != 0)
        return ModPipe::kNessunaRisposta;
    maschera = datiRisposta(ModPipe::UltimaRisposta);
    // The exchange succeeded and its result stands; a failed restore has
    // raised the reconnect request.
    modo.Ripristina();
    return 0;
}

}  // namespace ModBlck
