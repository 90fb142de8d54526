// The default configuration file and what is taken from templates, the rescaling of a
// map by a coefficient record, and the lambda-emulation block write.
#include <algorithm>
#include <cmath>
#include <filesystem>

#include "core/ClsLingue.h"
#include "core/ConfigIni.h"
#include "core/FileCodificati.h"
#include "core/MessageBoxSink.h"
#include "core/ModGlobFunct.h"
#include "core/ModMain.h"
#include "core/ModPipe.h"
#include "ecu/EcuText.h"
#include "ecu/ModBlckImmagine.h"
#include "ecu/ModBlckProcedure.h"
#include "ecu/ModMainEcu.h"
#include "ecu/ModMainModelli.h"

namespace ModMain {

std::string FileConfigurazioneDefault(const std::vector<std::string>& nomi, const std::vector<int32_t>& ids)
{
    std::string percorso = ModBlck::BlocchiEcu.size() > 3 && ModBlck::BlocchiEcu[3].Valori.size() > 33
                               ? FileDefaultCarburante()
                               : FileDefaultMetano;
    const int32_t id = ModBlck::ValoreBlocco(15, 47);
    for (size_t i = ids.size(); i-- > 0;) {
        if (ids[i] != id || i >= nomi.size())
            continue;
        const std::string p = PercorsoBase + "/lng/" + nomi[i] + SuffissoModelloConfigurazione;
        if (ModGlobFunct::EsisteFile(p))
            return p;
        break;
    }
    return percorso;
}

bool CaricaAssiDefault(std::array<uint8_t, 128>& vettoreRpm, std::array<uint8_t, 180>& vettoreTInj, const std::string& percorso)
{
    const auto sezioni = LeggiSezioni(ModBlck::LeggiFileTesto(percorso));
    const char* nomi[4] = {"[VET_RPM_0]", "[VET_RPM_1]", "[VET_TINJ_0]", "[VET_TINJ_1]"};
    const size_t n[4] = {64, 64, 90, 90};
    std::string dati[4];
    for (size_t k = 0; k < 4; ++k) {
        const auto it = sezioni.find(nomi[k]);
        const std::string l = it == sezioni.end() ? std::string() : ecutext::trim(it->second);
        const std::string f = l.size() % 2 == 0 ? ecutext::hexToBytes(l) : std::string();
        // Each half must be whole, or the vector would be stitched wrongly.
        if (f.size() != n[k] + 6) {
            const int16_t lingua = Dizionario.IdLingua();
            msgbox::show(msgbox::Icon::None, TitoloProgramma, Dizionario.VoceDizionario(lingua < 0 ? 0 : lingua, 360));
            return false;
        }
        dati[k] = f.substr(5, n[k]);
    }
    const std::string rpm = dati[0] + dati[1], tinj = dati[2] + dati[3];
    std::copy(rpm.begin(), rpm.end(), vettoreRpm.begin());
    std::copy(tinj.begin(), tinj.end(), vettoreTInj.begin());
    return true;
}

void ScalaMappa(std::array<std::array<int32_t, 24>, 23>& mappa, const Coefficienti& c)
{
    TickIniezione = (ModBlck::ValoreBlocco(3, 50) & 0x02) ? 64 : 128;
    // A record without a divisor cannot be applied: the map stays as it is.
    if (c.div_fact == 0)
        return;
    for (size_t col = 0; col < 24; ++col)
        for (size_t r = 0; r < 23; ++r) {
            const double v = static_cast<double>(static_cast<int64_t>(mappa[r][col]) * c.m_mappa[r][col]) / c.div_fact +
                             static_cast<double>(c.q_mappa[r][col]) / c.div_fact;
            mappa[r][col] = ecutext::roundToInt32(v);
        }
}

}  // namespace ModMain

namespace ModEmula {

bool AggiornaEmulazioneLambda()
{
    if (ModBlck::BlocchiEcu.size() <= 11)
        return false;
    ModBlck::ModoDiretto modo;
    if (modo.Esito() != 0)
        return false;
    if (ModBlck::LeggiBloccoDaEcu(11) != 0)
        return false;
    BloccoEcu& b = ModBlck::BlocchiEcu[11];
    for (const ParametroScrittura& e : ModBlck::ModificheBlocco11) {
        if (e.Indice < 0 || static_cast<size_t>(e.Indice) >= b.Valori.size())
            continue;
        int32_t& v = b.Valori[static_cast<size_t>(e.Indice)];
        v = e.Maschera < 1 ? e.Valore : (e.Valore != 0 ? (v | e.Maschera) : (v & ~e.Maschera));
    }
    std::string enc;
    ModBlck::CodificaBlocco(enc, b);
    if (ModBlck::InviaComandoSemplice(0x42, enc) != 0 || ModBlck::LeggiBloccoDaEcu(11) != 0)
        return false;
    if (modo.Ripristina() != 0)
        return false;
    ModBlck::ModificheBlocco11 = ModBlck::ListaVuota();
    return true;
}

}  // namespace ModEmula
