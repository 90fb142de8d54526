// The parts catalogues of the configuration INI from arbitrary bytes (plain
// or encoded): never a crash, every table keeps at least its blank row, and
// the lookups and translation tables work on whatever was read.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "core/FileCodificati.h"
#include "core/MessageBoxSink.h"
#include "ecu/ModBlckTipi.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool quiet = [] {
        msgbox::setSink([](const msgbox::Request&) { return msgbox::Ok; });
        return true;
    }();
    (void)quiet;
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    const std::vector<std::string> righe = ModBlck::RigheTesto(bytes);
    ModBlck::LeggiTipo_Inj_SensLevel_Lambda(righe);
    if (ModBlck::TabellaIniettori.empty() || ModBlck::TabellaSensoriLivello.empty() ||
        ModBlck::TabellaSensoriLivelloMkb.empty() || ModBlck::TabellaSondeLambda.empty() ||
        ModBlck::TabellaSensoriTemperatura.empty())
        std::abort();
    for (const auto& m : ModBlck::TabellaSensoriLivello)
        if (m.Elenco != 0 && m.Elenco != 1 && !m.Nome.empty())
            std::abort();
    (void)ModBlck::TrovaIndiceTipo(ModBlck::TabellaSensoriLivelloMkb, 3);
    (void)ModBlck::TrovaIndiceSonda(1);
    (void)ModMain::LeggiCorrezioniIniettori(righe, 5, -1);
    (void)ModMain::LeggiIndiciConfigurazione(righe, 5);
    if (righe.size() >= 2) {
        ModBlck::RiempiElencoCombo(righe[0], righe[1]);
        if (ModBlck::ElencoVociCombo.empty())
            std::abort();
    }
    return 0;
}
