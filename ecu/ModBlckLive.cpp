// Live-data post-processing and sample recording.
#include <cmath>
#include <cstdint>
#include <limits>

#include "ecu/EcuText.h"
#include "ecu/LiveData.h"
#include "ecu/ModMainEcu.h"
#include "platform/Clock.h"

namespace ModBlck {

namespace {

// Callers test the index here before using V, which does no check of its own. A negative k is
// refused before the cast, which would turn it into a huge index.
bool ha(const BloccoEcu& b, int k)
{
    return k >= 0 && static_cast<size_t>(k) < b.Valori.size();
}

int32_t& V(BloccoEcu& b, int k)
{
    return b.Valori[static_cast<size_t>(k)];
}

// Null while fewer than four blocks are loaded, so callers must test the pointer.
const BloccoEcu* blocco3()
{
    return BlocchiEcu.size() > 3 ? &BlocchiEcu[3] : nullptr;
}

// Shifts values 8 to 15 by SommaTempoIniezione. Zero and negative readings stay as they are, so an
// idle 0 does not turn into the offset.
void tempiIniezione(BloccoEcu& b)
{
    for (int k = 15; k >= 8; --k)
        if (ha(b, k) && V(b, k) > 0)
            V(b, k) = ecutext::roundToInt32(static_cast<double>(V(b, k)) + static_cast<double>(SommaTempoIniezione));
}

void segnaliLambda(BloccoEcu& b)
{
    // Scales a reading with 1024 as full scale to 5000: 512 becomes 2500. The product is taken in
    // 64 bits so a large raw value cannot overflow.
    for (int k : {35, 36})
        if (ha(b, k))
            V(b, k) = ecutext::roundToInt32(static_cast<double>(static_cast<int64_t>(V(b, k)) * 5000) / 1024.0);
    // Same scaling with 255 as full scale: 51 becomes 1000.
    for (int k : {38, 39})
        if (ha(b, k))
            V(b, k) = ecutext::roundToInt32(static_cast<double>(static_cast<int64_t>(V(b, k)) * 5000) / 255.0);
}

void regimeMotore(BloccoEcu& b)
{
    if (!ha(b, 32) || !ha(b, 37))
        return;
    // Bit 0 of value 37 clear forces the reading to 0. This comes before block 3 is looked up, so
    // it works without that block.
    if ((V(b, 37) & 1) == 0) {
        V(b, 32) = 0;
        return;
    }
    const BloccoEcu* b3 = blocco3();
    if (!b3 || !ha(*b3, 33))
        return;
    // Value 32 arrives as a divisor and is replaced by the quotient. With bit 0 of block 3 value
    // 33 set, 2500 and a value 42 of 2 give 15000000 / 5000 = 3000; otherwise FattoreRpm is
    // divided by the reading alone.
    int64_t divisore = 0, dividendo = 0;
    if (b3->Valori[33] & 1) {
        if (!ha(*b3, 42))
            return;
        divisore = static_cast<int64_t>(V(b, 32)) * b3->Valori[42];
        dividendo = 15000000;
    } else {
        divisore = V(b, 32);
        dividendo = ecutext::roundToInt32(static_cast<double>(FattoreRpm));
    }
    // A zero period (or signal kind) leaves the reading as it was.
    if (divisore == 0)
        return;
    V(b, 32) = static_cast<int32_t>(dividendo / divisore);
}

// Exponential smoothing kept in Blocco1Precedente; the block passed in keeps its unsmoothed
// values.
void livellamento(BloccoEcu& b)
{
    struct Voce { int k; bool lambda; };
    static constexpr Voce voci[] = {{35, true}, {36, true}, {38, true}, {39, true}, {33, false}, {48, false}};
    // The old smoothed values must be saved before the whole block is overwritten below. One that
    // does not exist yet counts as 0.
    int32_t precedenti[6] = {};
    for (int i = 0; i < 6; ++i)
        if (ha(Blocco1Precedente, voci[i].k))
            precedenti[i] = Blocco1Precedente.Valori[static_cast<size_t>(voci[i].k)];
    Blocco1Precedente = b;
    for (int i = 0; i < 6; ++i) {
        const int k = voci[i].k;
        if (!ha(b, k))
            continue;
        // The constants are in tenths: with 3, a new 1000 over a previous 500 gives 300 + 350 =
        // 650, and 10 turns smoothing off.
        const double K = static_cast<double>(voci[i].lambda ? KLambda : KPressione) / 10.0;
        V(Blocco1Precedente, k) = ecutext::roundToInt32(K * V(b, k) + (1.0 - K) * precedenti[i]);
    }
}

// Set while a saved log's answer is decoded.
bool decodificaDaFile = false;

}  // namespace

// The flag lets PostElaborazioneBlocco convert a saved answer without disturbing the live
// smoothing state or recording a sample.
void DecodificaBloccoDaFile(const std::string& risposta, BloccoEcu& blocco)
{
    decodificaDaFile = true;
    DecodificaBlocco(risposta, blocco);
    decodificaDaFile = false;
}

void PostElaborazioneBlocco(BloccoEcu& blocco)
{
    switch (blocco.Id) {
    case 1:
        tempiIniezione(blocco);
        segnaliLambda(blocco);
        regimeMotore(blocco);
        if (decodificaDaFile)
            break;
        // Must follow the conversions above, since the smoothed history holds converted values.
        livellamento(blocco);
        if (ModLogger::StatoLogger == 1) {
            static const BloccoEcu vuoto;
            const BloccoEcu& b12 = BlocchiEcu.size() > 12 ? BlocchiEcu[12] : vuoto;
            ModLogger::RegistraCampione(Blocco1Precedente, b12, true);
        }
        break;
    case 3:
        ModMain::AggiornaPassoIniezione();
        break;
    case 5:
        // Any value other than 4 or 6 is folded into 8, so 5 becomes 8.
        if (ha(blocco, 6) && V(blocco, 6) != 6 && V(blocco, 6) != 4)
            V(blocco, 6) = 8;
        break;
    case 12:
        if (ModLogger::StatoLogger == 1 && !decodificaDaFile) {
            static const BloccoEcu vuoto;
            const BloccoEcu& b1 = BlocchiEcu.size() > 1 ? BlocchiEcu[1] : vuoto;
            ModLogger::RegistraCampione(b1, blocco, false);
        }
        break;
    default:
        break;
    }
}

}  // namespace ModBlck

namespace ModLogger {

// Stores both blocks in the same slot of two parallel rings, so one index gives a matching pair.
// daBlocco1 only selects which raw answer goes to the log file.
void RegistraCampione(const BloccoEcu& blocco1, const BloccoEcu& blocco12, bool daBlocco1)
{
    // The logger sizes the rings when it starts; never index past them.
    if (CampioniRunMode.size() < kUltimoCampione + 1)
        CampioniRunMode.resize(kUltimoCampione + 1);
    if (CampioniRunModeObd.size() < kUltimoCampione + 1)
        CampioniRunModeObd.resize(kUltimoCampione + 1);
    if (IndiceRunMode < 0 || IndiceRunMode > kUltimoCampione)
        IndiceRunMode = 0;
    const auto n = static_cast<size_t>(IndiceRunMode);

    const double adesso = OrologioMicrosecondi ? OrologioMicrosecondi() : platform::monotonicMicros();
    BloccoEcu& c1 = CampioniRunMode[n];
    c1 = blocco1;
    // Set after the copy, which would otherwise overwrite it; the clock's microseconds become
    // milliseconds.
    c1.TempoMs = ecutext::roundToInt32(adesso / 1000.0);
    BloccoEcu& c12 = CampioniRunModeObd[n];
    c12 = blocco12;
    c12.TempoMs = c1.TempoMs;
    // Turns a raw value centred on 128 into a signed percentage: 0 gives -100, 128 gives 0, 192
    // gives 50. Only the stored copy changes.
    for (int k : {30, 34, 38, 42})
        if (static_cast<size_t>(k) < blocco12.Valori.size())
            c12.Valori[static_cast<size_t>(k)] =
                ecutext::roundToInt32(static_cast<double>(blocco12.Valori[static_cast<size_t>(k)]) * 100.0 / 128.0 - 100.0);

    if (FileLogger.is_open()) {
        const auto t = static_cast<long long>(std::llround(c1.TempoMs - InizioRegistrazione[0]));
        const std::string ts = std::to_string(t);
        const BloccoEcu& registrato = daBlocco1 ? c1 : c12;
        FileLogger << (daBlocco1 ? "CMD_READ_MEM1" : "CMD_READ_OBD_DATA") << "\r\n"
                   << ts << " T " << (daBlocco1 ? "4102032161" : "4102034404") << "\r\n"
                   << ts << " R " << ecutext::bytesToHex(registrato.RispostaGrezza) << "\r\n";
        FileLogger.flush();
        // A failed write loses the line, not the sample.
        FileLogger.clear();
    }

    ++IndiceRunMode;
    // Tested after the increment, so from slot 0 the first sample leaves the flag alone and the
    // second sets it.
    if (!RunModeCompleto && IndiceRunMode > 1)
        RunModeCompleto = -1;
    // kUltimoCampione is itself a usable slot; past it, the next sample overwrites slot 0.
    if (IndiceRunMode > kUltimoCampione)
        IndiceRunMode = 0;
    if (DrawLineeRunMode)
        DrawLineeRunMode();
}

}  // namespace ModLogger
