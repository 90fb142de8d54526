// The block-definition file from arbitrary bytes (plain or encoded): loading
// never crashes or grows without bound, every block's layout arrays agree,
// and the codec runs on every block it yields.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "core/MessageBoxSink.h"
#include "ecu/ModBlck.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool quiet = [] {
        msgbox::setSink([](const msgbox::Request&) { return msgbox::Ok; });
        return true;
    }();
    (void)quiet;
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    ModBlck::BlockDefinitions d;
    ModBlck::parseBlockDefinitionBytes(bytes, d);

    if (d.Blocchi.empty() || d.Blocchi.size() > 256)
        std::abort();
    if (d.TabellaFirmware.size() != d.TabellaFirmwareHw.size() || d.TabellaFirmware.empty())
        std::abort();
    if (d.TabellaIdentitaBoot.size() != d.TabellaIdentitaBootHw.size() || d.TabellaIdentitaBoot.empty())
        std::abort();
    if (d.TipoPorta < 0 || d.TipoPorta > 2)
        std::abort();

    // A frame of every byte value as the answer of each block.
    std::string risposta;
    for (int i = 0; i < 257; ++i)
        risposta.push_back(static_cast<char>(i * 37 + 11));
    for (BloccoEcu& b : d.Blocchi) {
        const size_t n = b.Valori.size();
        if (b.TipiVariabili.size() != n || b.Posizioni.size() != n || b.Moltiplicatori.size() != n)
            std::abort();
        // Block-specific steps of the live data read the global table; keep
        // the decode on the generic path.
        b.Id = 1000;
        ModBlck::DecodificaBlocco(risposta, b);
        std::string codificato;
        ModBlck::CodificaBlocco(codificato, b);
        const std::string frame = ModBlck::ComponiRispostaBlocco(b, 0x0E);
        if (frame.size() < 6 || frame.size() > 257 || ModBlck::CalcolaXor(frame) != 0 ||
            static_cast<uint8_t>(frame[2]) != frame.size() - 2)
            std::abort();
    }
    return 0;
}
