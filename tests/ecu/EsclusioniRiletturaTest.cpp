// The read-back of a configuration write passes over exactly what the ECU
// moves of its own (the table the simulated ECU's test shows it moving):
// that part differing, the write is taken; any value beside it differing,
// or a bit of the same value outside it, and the write did not take.
#include <gtest/gtest.h>

#include <string>

#include "FintoBridge.h"
#include "ecu/ModBlck.h"
#include "ecu/ModBlckImmagine.h"
#include "ecu/ModBlckProcedure.h"

namespace {

int comandoScrittura(size_t blocco) {
    switch (blocco) {
    case 2: return 0x10;
    case 12: return 0x45;
    case 15: return 0x6F;
    default: return -1;
    }
}

// The bits of a value the read-back passes over (all of them for a whole value).
uint32_t esclusi(size_t blocco, size_t valore)
{
    uint32_t m = 0;
    for (const ModBlck::ValoreProprioEcu& p : ModBlck::ValoriPropriEcu())
        if (p.blocco == blocco && p.valore == valore)
            m |= p.bit == 0 ? 0xFFFFFFFFu : p.bit;
    return m;
}

// The lowest bit outside them; 0 for a whole value.
uint32_t fuoriDa(uint32_t esclusi)
{
    for (uint32_t b = 1; b != 0; b <<= 1)
        if ((esclusi & b) == 0)
            return b;
    return 0;
}

TEST(EsclusioniRilettura, OnlyWhatTheEcuMovesPassesAndWhatLiesBesideItFails)
{
    fintobridge::caricaDefinizioni();
    for (const ModBlck::ValoreProprioEcu& p : ModBlck::ValoriPropriEcu()) {
        SCOPED_TRACE("block " + std::to_string(p.blocco) + " value " + std::to_string(p.valore) + " bits " +
                     std::to_string(p.bit));
        ASSERT_LT(p.blocco, ModBlck::BlocchiEcu.size());
        BloccoEcu b = ModBlck::BlocchiEcu[p.blocco];
        ASSERT_LT(p.valore, b.Valori.size());
        for (size_t i = 0; i < b.Valori.size(); ++i)
            b.Valori[i] = static_cast<int32_t>((i * 37 + 11) % 200);
        std::string dati;
        ModBlck::CodificaBlocco(dati, b);
        const std::string scritta = ModBlck::ComponiPacchetto(0x41, 0x02, comandoScrittura(p.blocco), dati);
        const int32_t lettura = ModBlck::ComandoLettura(b);
        EXPECT_TRUE(ModBlck::ScritturaPresa(scritta, ModBlck::ComponiRispostaBlocco(b, lettura)));

        // The ECU's own part moved: taken.
        BloccoEcu mossa = b;
        const uint32_t maschera = p.bit == 0 ? 0x7Fu : p.bit;
        mossa.Valori[p.valore] = static_cast<int32_t>(static_cast<uint32_t>(mossa.Valori[p.valore]) ^ maschera);
        EXPECT_TRUE(ModBlck::ScritturaPresa(scritta, ModBlck::ComponiRispostaBlocco(mossa, lettura)));

        // A bit of the same value outside it: not taken.
        if (const uint32_t fuori = fuoriDa(esclusi(p.blocco, p.valore)); fuori != 0) {
            BloccoEcu accanto = b;
            accanto.Valori[p.valore] = static_cast<int32_t>(static_cast<uint32_t>(accanto.Valori[p.valore]) ^ fuori);
            EXPECT_FALSE(ModBlck::ScritturaPresa(scritta, ModBlck::ComponiRispostaBlocco(accanto, lettura))) << fuori;
        }
        // The nearest value on each side that the ECU does not move: not taken.
        for (int passo : {-1, 1}) {
            long v = static_cast<long>(p.valore) + passo;
            while (v >= 0 && v < static_cast<long>(b.Valori.size()) && fuoriDa(esclusi(p.blocco, static_cast<size_t>(v))) == 0)
                v += passo;
            if (v < 0 || v >= static_cast<long>(b.Valori.size()))
                continue;
            BloccoEcu accanto = b;
            accanto.Valori[static_cast<size_t>(v)] ^= static_cast<int32_t>(fuoriDa(esclusi(p.blocco, static_cast<size_t>(v))));
            EXPECT_FALSE(ModBlck::ScritturaPresa(scritta, ModBlck::ComponiRispostaBlocco(accanto, lettura))) << v;
        }
    }
}

}  // namespace
