#pragma once
// Helpers shared by the ECU image tests: hex frames and a small fixture
// block-definition text.
#include <string>
#include <vector>

#include "ecu/EcuText.h"
#include "ecu/ModBlck.h"

namespace ecutest {

// "42 01 05" -> the three bytes; blanks are ignored.
inline std::string hex(const std::string& spaced)
{
    std::string h;
    for (char c : spaced)
        if (c != ' ')
            h.push_back(c);
    return ecutext::hexToBytes(h);
}

inline std::string toHex(const std::string& bytes)
{
    std::string out;
    const std::string h = ecutext::bytesToHex(bytes);
    for (size_t i = 0; i < h.size(); i += 2) {
        if (i)
            out.push_back(' ');
        out += h.substr(i, 2);
    }
    return out;
}

// One [MSG] entry of the block-definition file.
inline std::vector<std::string> msg(int id, const std::string& nome, const std::string& richiesta,
                                    const std::string& ciclico, const std::string& layout)
{
    return {"[MSG]", std::to_string(id), nome, richiesta, ciclico, "50", "10", layout, "0"};
}

// A block with the given layout items and values.
inline BloccoEcu blocco(int id, std::vector<std::string> tipi, std::vector<int32_t> pos,
                        std::vector<int32_t> molt, std::vector<int32_t> valori = {})
{
    BloccoEcu b;
    b.Id = id;
    b.TipiVariabili = std::move(tipi);
    b.Posizioni = std::move(pos);
    b.Moltiplicatori = std::move(molt);
    if (valori.empty())
        valori.assign(b.TipiVariabili.size(), 0);
    b.Valori = std::move(valori);
    return b;
}

// Resets the image globals to their state before any file was read.
inline void resetImage()
{
    ModBlck::BlockDefinitions d;
    ModBlck::BlocchiEcu = d.Blocchi;
    ModBlck::AttesaPipeUsec = 0;
    ModBlck::AttesaGlobaleUsec = 0;
    ModBlck::MolAttesaGlobale = 0;
    ModBlck::TipoPorta = 0;
    ModBlck::TabellaFirmware = d.TabellaFirmware;
    ModBlck::TabellaFirmwareHw = d.TabellaFirmwareHw;
    ModBlck::TabellaIdentitaBoot = d.TabellaIdentitaBoot;
    ModBlck::TabellaIdentitaBootHw = d.TabellaIdentitaBootHw;
    ModBlck::FattoreRpm = 1.0f;
    ModBlck::ByteConfigurazione = {};
}

}  // namespace ecutest
