#pragma once
// A recording stand-in for the bridge, plugged into the link client's seam:
// every instruction and payload is recorded in order (pauses of the
// procedures too), and instruction 6 frames are answered by a small ECU
// model kept in memory. Tests script failures by frame index or command.
#include <cstdlib>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "core/ModPipe.h"
#include "ecu/EcuText.h"
#include "ecu/ModBlck.h"
#include "ecu/ModBlckImmagine.h"
#include "ecu/ModBlckProcedure.h"

namespace fintobridge {

struct Voce {
    int istruzione;      // -1 for a pause of the procedure
    std::string dati;    // payload (for a pause: the microseconds in decimal)
    int comando() const { return istruzione == 6 && dati.size() > 3 ? static_cast<uint8_t>(dati[3]) : -1; }
    std::string payload() const { return istruzione == 6 && dati.size() >= 5 ? dati.substr(4, dati.size() - 5) : std::string(); }
};

inline std::string frameRisposta(int cmd, const std::string& dati)
{
    std::string f{'\x42', '\x01', static_cast<char>(dati.size() + 4), static_cast<char>(cmd), '\0'};
    f += dati;
    f += static_cast<char>(ModBlck::CalcolaXor(f));
    return f;
}

inline std::string pacchetto(int istr, int stato, int modo, const std::string& payload, int esito = 0, int silenzi = 0)
{
    const size_t n = payload.size() + 8;
    std::string p{static_cast<char>(n >> 8), static_cast<char>(n & 0xFF), static_cast<char>(istr), static_cast<char>(stato),
                  static_cast<char>(silenzi), static_cast<char>(modo), '\0', static_cast<char>(esito)};
    return p + payload;
}

// The ECU side: areas addressed by the same commands as the real one.
struct Ecu {
    std::string mappa = std::string(552, '\x80');
    std::string cfg = std::string(16, '\0');
    std::string rpm = std::string(128, '\0');
    std::string tinj = std::string(180, '\0');
    std::map<int, std::string> ext{{0x64, std::string(240, '\0')}, {0x65, std::string(240, '\0')},
                                   {0x66, std::string(240, '\0')}, {0x67, std::string(240, '\0')}};
    std::string maschera = std::string(30, '\0');
    std::map<int, std::string> obd;  // the sample and adaptation tables by read command, once written
    std::map<int, std::string> blocchi;  // read command -> answer data
    std::string identificazione;

    Ecu()
    {
        for (size_t i = 0; i < 128; ++i)
            rpm[i] = static_cast<char>(std::min<size_t>(23, i / 5));
        for (size_t i = 0; i < 180; ++i)
            tinj[i] = static_cast<char>(std::min<size_t>(22, i / 6));
        for (size_t i = 0; i < 552; ++i)
            mappa[i] = static_cast<char>(100 + i % 50);
        // Each block's answer as long as its layout reads.
        for (size_t b = 1; b < ModBlck::BlocchiEcu.size(); ++b) {
            const int cmd = ModBlck::ComandoLettura(ModBlck::BlocchiEcu[b]);
            if (cmd < 0)
                continue;
            int ultimo = 5;
            const auto& bl = ModBlck::BlocchiEcu[b];
            for (size_t i = 0; i < bl.Posizioni.size() && i < bl.TipiVariabili.size(); ++i) {
                const std::string& t = bl.TipiVariabili[i];
                const int p = bl.Posizioni[i];
                ultimo = std::max(ultimo, t == "SL" ? p + 4 : (t == "UW" || t == "SW") ? p + 1 : p);
            }
            std::string d(static_cast<size_t>(ultimo - 5), '\0');
            for (size_t i = 0; i < d.size(); ++i)
                d[i] = static_cast<char>((b * 7 + i) % 5);
            blocchi[cmd] = d;
        }
        identificazione = ecutext::hexToBytes("057103032015") + " CORVID Q4 MKC";
        identificazione.resize(38, ' ');
    }

    static int letturaDi(int scrittura)
    {
        static const std::map<int, int> m{{0x10, 0x0D}, {0x11, 0x0E}, {0x6F, 0x6E}, {0x3D, 0x3C}, {0x39, 0x36},
                                          {0x3A, 0x37}, {0x3B, 0x38}, {0x42, 0x41}, {0x45, 0x44}, {0x5E, 0x5D},
                                          {0x63, 0x62}, {0x77, 0x76}, {0x52, 0x51}, {0x93, 0x92},
                                          {0x9C, 0x9B}};
        const auto it = m.find(scrittura);
        return it == m.end() ? -1 : it->second;
    }

    // The answer frame to one request frame.
    std::string rispondi(const std::string& f)
    {
        const int cmd = static_cast<uint8_t>(f[3]);
        const std::string p = f.substr(4, f.size() - 5);
        auto u = [&](size_t i) { return i < p.size() ? static_cast<size_t>(static_cast<uint8_t>(p[i])) : 0u; };
        switch (cmd) {
        case 0x21: return frameRisposta(cmd, identificazione);
        case 0x12: return frameRisposta(cmd, mappa.substr(u(0) + 256 * u(1), u(2)));
        case 0x13: mappa.replace(u(0) + 256 * u(1), u(2), p.substr(3)); break;
        case 0x31: return frameRisposta(cmd, cfg);
        case 0x32: cfg = p; break;
        case 0x4B: return frameRisposta(cmd, rpm.substr(u(0), u(2)));
        case 0x4C: rpm.replace(u(0), u(2), p.substr(3)); break;
        case 0x4E: return frameRisposta(cmd, tinj.substr(u(0), u(2)));
        case 0x4F: tinj.replace(u(0), u(2), p.substr(3)); break;
        case 0x64: case 0x65: case 0x66: case 0x67:
            return frameRisposta(cmd, p.substr(0, 1) + ext[cmd].substr(u(0) * 120, 120));
        case 0x68: ext[0x67].replace(u(0) * 120, 120, p.substr(1)); break;
        case 0x89: ext[0x65].replace(u(0) * 120, 120, p.substr(1)); break;
        case 0x86: ext[0x64].assign(240, '\0'); break;
        case 0x87: ext[0x65].assign(240, '\0'); break;
        case 0x88: ext[0x66].assign(240, '\0'); break;
        case 0x84: maschera = p; break;
        case 0x85: return frameRisposta(cmd, maschera);
        case 0x1B: case 0x1C: case 0x1F: case 0x20: {
            const auto it = obd.find(cmd);
            return frameRisposta(cmd, it != obd.end() ? it->second : std::string(121, static_cast<char>(cmd)));
        }
        case 0x1D: obd[0x1B] = std::string(121, '\0'); break;
        case 0x1E: obd[0x1C] = std::string(121, '\0'); break;
        case 0x3F: obd[0x1F] = std::string(121, '\0'); break;
        case 0x40: obd[0x20] = std::string(1, '\0') + p; break;
        default: {
            const int lettura = letturaDi(cmd);
            if (lettura >= 0) {
                blocchi[lettura] = p;
                break;
            }
            const auto it = blocchi.find(cmd);
            if (it != blocchi.end())
                return frameRisposta(cmd, it->second);
            break;
        }
        }
        return frameRisposta(cmd, {});
    }
};

class Bridge {
public:
    Bridge()
    {
        ModPipe::BancoCorrente = 0;
        ModBlck::PausaProcedura = [this](double us) { registro.push_back({-1, std::to_string(static_cast<long long>(us))}); };
        ModPipe::SostitutoBridge = [this](int32_t istr, const std::string& dati) { return servi(istr, dati); };
    }
    ~Bridge()
    {
        ModPipe::SostitutoBridge = nullptr;
        ModBlck::PausaProcedura = nullptr;
    }

    std::string servi(int32_t istr, const std::string& dati)
    {
        registro.push_back({istr, dati});
        if (istr == 6) {
            const int n = indice6++;
            const int cmd = dati.size() > 3 ? static_cast<uint8_t>(dati[3]) : -1;
            // An answer packet the link client cannot read (communication error).
            if (guastaAlla >= 0 && n == guastaAlla)
                return std::string("\x00\x03\x06", 3);
            if ((fallisciAlla >= 0 && n == fallisciAlla) || (fallisciComando == cmd && fallisciVolte != 0)) {
                if (fallisciVolte > 0)
                    --fallisciVolte;
                // The bridge gave up on the ECU: link status 0, no frame.
                return pacchetto(6, 0, modo, {});
            }
            std::string r = sostituisci ? sostituisci(dati) : std::string();
            if (r.empty())
                r = ecu.rispondi(dati);
            // Answered only at a later try: the first met a silent ECU.
            return pacchetto(6, 1, modo, r, 0, n == silenzioAlla ? 1 : 0);
        }
        if (istr == 4 && !dati.empty()) {
            if (fallisciModo)
                return {};
            if (ripristinoGuasto && dati[0] != '\x02')
                return std::string("\x00\x03\x04", 3);
            modo = static_cast<uint8_t>(dati[0]);
            return pacchetto(4, 1, modo, dati.substr(0, 1));
        }
        if (istr == 8 && fallisciAttesa-- == 0)
            return {};
        return pacchetto(istr, 1, modo, dati);
    }

    // The ECU commands sent, in order.
    std::vector<int> comandi() const
    {
        std::vector<int> c;
        for (const auto& v : registro)
            if (v.istruzione == 6)
                c.push_back(v.comando());
        return c;
    }
    std::vector<Voce> con(int comando) const
    {
        std::vector<Voce> r;
        for (const auto& v : registro)
            if (v.comando() == comando)
                r.push_back(v);
        return r;
    }

    // The instruction-6 request (by index) whose answer the bridge got only
    // after a try that met a silent ECU.
    int silenzioAlla = -1;
    // How many instruction-6 requests came so far.
    int RichiesteEcu() const { return indice6; }
    std::vector<Voce> registro;
    Ecu ecu;
    int modo = 0;
    int fallisciAlla = -1;     // index among the instruction-6 requests
    int fallisciComando = -1;  // every request of this command...
    int fallisciVolte = -1;    // ...this many times (-1 always)
    bool fallisciModo = false;
    int guastaAlla = -1;       // index among the instruction-6 requests
    bool ripristinoGuasto = false;  // the mode restore gets an unreadable answer
    int fallisciAttesa = -1;   // index among the instruction-8 requests
    std::function<std::string(const std::string&)> sostituisci;  // answer frame override

private:
    int indice6 = 0;
};

// Loads the product's block-definition file into the image.
inline void caricaDefinizioni()
{
    const char* src = std::getenv("KVR_SOURCE_DIR");
    ModBlck::CaricaDefinizioniBlocchi(std::string(src ? src : ".") + "/data/bin/SetObd.ini");
}

}  // namespace fintobridge
