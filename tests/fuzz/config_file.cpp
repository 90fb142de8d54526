// Configuration files of any content: the section reader, the feature check
// and the preparation of a load must never crash, and a load they accept
// must consist only of well-formed ECU request frames.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "core/FileCodificati.h"
#include "core/MessageBoxSink.h"
#include "core/ModMain.h"
#include "ecu/ModBlck.h"
#include "ecu/ModBlckProcedure.h"

namespace {

std::string cartellaDati()
{
    std::string f = __FILE__;
    return f.substr(0, f.rfind("/tests/fuzz/")) + "/data";
}

bool tramaBenFormata(const std::string& t)
{
    return t.size() >= 5 && t.size() <= 255 && static_cast<uint8_t>(t[0]) == 0x41 && static_cast<uint8_t>(t[1]) == 0x02 &&
           static_cast<size_t>(static_cast<uint8_t>(t[2])) + 2 == t.size() &&
           ModBlck::CalcolaXor(t.substr(0, t.size() - 1)) == static_cast<uint8_t>(t.back());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool pronto = [] {
        msgbox::setSink([](const msgbox::Request&) { return msgbox::Ok; });
        ModMain::FileDefinizioniBlocchi = cartellaDati() + "/bin/SetObd.ini";
        ModBlck::CaricaDefinizioniBlocchi(ModMain::FileDefinizioniBlocchi);
        ModMain::SuffissoModelloConfigurazione = ".xqn";
        ModMain::FileBackupConfigurazione = "backup.tmp";
        return true;
    }();
    (void)pronto;
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    // The lines as every loader reads them, checked as every loader does.
    const auto righe = ModBlck::RigheDaByte(bytes);
    ModMain::ControllaFileConfigurazione(righe);
    ModMain::LeggiSezioni(righe);
    ModMain::VersioneFirmwareMinimaDaRighe(righe, std::string(6, '\x05') + " KVRQ QN", "[TESTER]");
    // As an ordinary file, a template and the backup: each takes other paths.
    for (const char* percorso : {"file.cqn", "file.xqn", "backup.tmp"}) {
        const auto piano = ModMain::PreparaCaricamento(righe, percorso, true);
        if (!piano.valido)
            continue;
        for (const auto& v : piano.voci)
            if (v.tipo == ModMain::VoceCaricamento::Tipo::Trama && !tramaBenFormata(v.trama))
                std::abort();
    }
    return 0;
}
