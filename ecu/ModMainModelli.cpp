// The default configuration file and what is taken from templates, the rescaling of a
// map by a coefficient record, and the lambda-emulation block write.
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <optional>

#include "core/ClsLingue.h"
#include "core/ConfigIni.h"
#include "core/FileCodificati.h"
#include "core/MessageBoxSink.h"
#include "core/ModGlobFunct.h"
#include "core/ModMain.h"
#include "core/ModPipe.h"
#include "platform/TextFile.h"
#include "ecu/EcuText.h"
#include "ecu/GlobaliProcedure.h"
#include "ecu/ModBlckImmagine.h"
#include "ecu/ModBlckProcedure.h"
#include "ecu/ModBlckTipi.h"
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

std::string FileConfigurazioneDefault()
{
    return FileConfigurazioneDefault(NomiConfigurazioniSistema, IdConfigurazioniSistema);
}

bool CaricaAssiDefault(std::array<uint8_t, 128>& vettoreRpm, std::array<uint8_t, 180>& vettoreTInj, const std::string& percorso)
{
    const auto sezioni = LeggiSezioni(ModBlck::LeggiFileTesto(percorso));
    const char* nomi[4] = {"[VET_RPM_0]", "[VET_RPM_1]", "[VET_TINJ_0]", "[VET_TINJ_1]"};
    const size_t n[4] = {64, 64, 90, 90};
    std::string dati[4];
    for (size_t k = 0; k < 4; ++k) {
        const auto it = sezioni.find(nomi[k]);
        const std::string f = it == sezioni.end() ? std::string() : ModBlck::RispostaDaHex(it->second);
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

namespace {

// The threshold of a "#n" line: the 16-bit number after its first character.
std::optional<int32_t> sogliaMultiAir(const std::string& riga)
{
    if (riga.empty() || riga.find('#') == std::string::npos)
        return std::nullopt;
    const auto n = ecutext::toInt32(riga.substr(1));
    if (!n || *n < -32768 || *n > 32767)
        return std::nullopt;
    return n;
}

}  // namespace

std::string LeggiCompensazioneMultiAir(int32_t valore, const std::string& percorso)
{
    const auto testo = ModGlobFunct::EsisteFile(percorso) ? platform::readFileBytes(percorso) : std::nullopt;
    if (testo) {
        const std::vector<std::string> righe = ModBlck::DividiCrLf(*testo);
        for (size_t i = 0; i + 2 < righe.size(); ++i) {
            if (righe[i] != "[COM_MULTIAIR]" || righe[i + 1].empty() || righe[i + 1].find('#') == std::string::npos)
                continue;
            const auto soglia = sogliaMultiAir(righe[i + 1]);
            // A threshold that is no number spoils the file: the default's line
            // is safer than a later entry meant for another range.
            if (!soglia)
                break;
            // An entry whose line is missing gives nothing to decode: the
            // caller would fill block 16 from an empty frame.
            if (*soglia >= valore && !ecutext::trim(righe[i + 2]).empty())
                return righe[i + 2];
        }
    }
    std::string riga;
    LeggiValoreSezione(FileDefaultCarburante(), "[COM_MULTIAIR]", riga);
    return riga;
}

bool VerificaAutoAdattamento()
{
    if (DomandaAdattamentoSospesa == 1 || ModBlck::FinestraDisabilitaAdattamento == 0)
        return false;
    const int32_t adattamento = ModBlck::ValoreBlocco(2, 2);
    if ((adattamento & (0x04 | 0x20)) == 0 || (ModBlck::ValoreBlocco(3, 50) & 0x01) != 0)
        return false;
    if (SchedaCorrente == 12 && ColoraMatriceVuota)
        ColoraMatriceVuota();
    ModoAdattamentoSalvato = (adattamento & 0x04) ? 4 : 32;
    // Without the dialog nobody could answer: the edit is dropped, as it is
    // for every answer but "off".
    if (!MostraDialogoAdattamento)
        return true;
    RispostaAbilAutoAdat = 0;
    MostraDialogoAdattamento();
    // A program on its way out answers nothing any more.
    while (RispostaAbilAutoAdat == 0 && RichiestaUscita == 0)
        ModBlck::Pausa(150000);
    if (RispostaAbilAutoAdat == 2) {
        ModBlck::ModificheBlocco2 = {ParametroScrittura{0, 2, 4}, ParametroScrittura{0, 2, 32}};
        RichiediOperazione(27, true);
    }
    return true;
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
    // The edits go into a copy: the image keeps what the ECU holds until the
    // read-back after the write brings the ECU's own values in.
    BloccoEcu scrittura = ModBlck::BlocchiEcu[11];
    ModBlck::ApplicaListaAValori(scrittura, ModBlck::ModificheBlocco11);
    std::string enc;
    ModBlck::CodificaBlocco(enc, scrittura);
    if (ModBlck::InviaComandoSemplice(0x42, enc) != 0 || ModBlck::LeggiBloccoDaEcu(11) != 0)
        return false;
    if (modo.Ripristina() != 0)
        return false;
    ModBlck::ModificheBlocco11 = ModBlck::ListaVuota();
    return true;
}

}  // namespace ModEmula
