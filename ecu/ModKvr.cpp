/*
 * Finds self-test error texts in the dictionary, tests adaptation bits in block 2, stages an
 * adaptation set and steps through OBD protocol codes. The staged edits go into ModBlck's shared
 * lists and write copy, replacing what was pending there; sending them is a separate step. The
 * protocol code lives with the caller, who passes it back in for each further try.
 */
#include "ecu/ModKvr.h"

#include <QDesktopServices>
#include <QUrl>
#include <algorithm>

#include "core/ClsLingue.h"
#include "ecu/ModBlck.h"

namespace ModKvr {

bool ApriDocumento(const std::string& percorso)
{
    if (percorso.empty())
        return false;
    return QDesktopServices::openUrl(QUrl::fromLocalFile(QString::fromLocal8Bit(percorso.c_str())));
}

void TrovaErroriWizard()
{
    // Reset first, so a dictionary without the marker does not leave an index from an earlier
    // search.
    BaseErroriWizard = -1;
    const ClsLingue& d = ModMain::Dizionario;
    const int32_t ultima = d.UboundVoci();
    for (int32_t i = 0; i <= ultima; ++i) {
        if (d.VoceDizionario(0, i) == "[KVR_Err2]") {
            BaseErroriWizard = i + 1;
            return;
        }
    }
}

std::string TestoErroreWizard(int8_t codice, int16_t f1, int16_t f2, int16_t f3)
{
    // Searched anew on each call, so the index follows the dictionary now loaded.
    TrovaErroriWizard();
    if (BaseErroriWizard == -1)
        return {};
    const ClsLingue& d = ModMain::Dizionario;
    const int32_t lingua = d.IdLingua();
    const int32_t b = BaseErroriWizard;
    auto voce = [&](int32_t k) { return d.VoceDizionario(lingua, b + k); };
    switch (codice) {
    case -1: return voce(0);
    case -2: return voce(1);
    // The flag picks the second line: f1 = 0 gives entry 3, any other value entry 4.
    case -3: return voce(2) + "\r\n" + voce(f1 == 0 ? 3 : 4);
    case -4: return voce(5) + "\r\n" + voce(f2 == 0 ? 6 : 7);
    case -5: return voce(8);
    case -6: return voce(9) + "\r\n" + voce(f3 == 0 ? 10 : 11);
    default: return {};
    }
}

bool AdattamentoAttivo()
{
    return (ModBlck::ValoreBlocco(2, 2) & 0x0C) != 0;
}

bool AdattamentoObdAttivo()
{
    return (ModBlck::ValoreBlocco(2, 2) & 0x20) != 0 || (ModBlck::ValoreBlocco(2, 5) & 0x10) != 0;
}

void PreparaModificheObd(const std::array<int32_t, 20>& p)
{
    ModBlck::ModificheBlocco3 = {{p[19], 49, 0}, {p[17], 51, 0}};
    // The rows below are appended, so without this a second call would double them.
    ModBlck::ModificheBlocco14.clear();
    for (int32_t i = 0; i <= 14; ++i)
        ModBlck::ModificheBlocco14.push_back({p[static_cast<size_t>(i)], 30 + i, 0});
    ModBlck::ModificheBlocco14.push_back({p[15], 1, 0});
    // Copied whole before bytes 12 and 13 change: the other bytes keep their current values and
    // ByteConfigurazione itself stays untouched.
    ModBlck::ByteConfigurazioneScrittura = ModBlck::ByteConfigurazione;
    ModBlck::ByteConfigurazioneScrittura[12] = static_cast<uint8_t>(std::clamp(p[18], 0, 255));
    ModBlck::ByteConfigurazioneScrittura[13] = static_cast<uint8_t>(std::clamp(p[16], 0, 255));
}

}  // namespace ModKvr

namespace ModEvoObd {

std::string ProtocolloSuccessivo(uint8_t& c)
{
    // Codes outside 1..8 restart at 4. From 1 the round is 3, 4, 5, 6, 7, 8, 1; 2 is accepted but
    // never returned.
    uint8_t n = 4, a = 4;
    switch (c) {
    case 1:
    case 2: n = 3; a = 1; break;
    case 3: n = 4; a = 4; break;
    case 4: n = 5; a = 4; break;
    case 5: n = 6; a = 4; break;
    case 6: n = 7; a = 4; break;
    case 7: n = 8; a = 4; break;
    case 8: n = 1; a = 1; break;
    default: break;
    }
    c = n;
    return std::string{static_cast<char>(a), static_cast<char>(n), '\x01'};
}

std::string NomeProtocollo(uint8_t c)
{
    static const char* const nomi[] = {"ISO KL 5BAUD 9141", "ISO KL 5BAUD", "ISO KL FAST", "CAN STD50",
                                       "CAN STD250",        "CAN STD500",   "CAN EXT250",  "CAN EXT500",
                                       "J1850 PWM",         "J1850 VPW",    "GENERIC"};
    if (c < 1 || c > 11)
        return {};
    return nomi[c - 1];
}

}  // namespace ModEvoObd
