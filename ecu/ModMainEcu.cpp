/*
 * Turns firmware identification bytes and the ECU block image into texts, numbers and decisions.
 * The version helpers depend only on the text passed in, and one that is too short gives a zero or
 * empty result. The block helpers use whatever the image holds and request no fresh read. Only the
 * update check sends a command, and only after the image passes its tests.
 */
#include "ecu/ModMainEcu.h"

#include <QComboBox>

#include "core/ClsLingue.h"
#include "core/ModGlobFunct.h"
#include "core/ModLingue.h"
#include "core/ModPipe.h"
#include "ecu/EcuText.h"
#include "ecu/ModBlck.h"

namespace ModMain {

namespace {

int32_t codice(const std::string& s, size_t indice)
{
    // Going through uint8_t keeps bytes from 0x80 up at 128 to 255 where char is signed.
    return static_cast<int32_t>(static_cast<uint8_t>(s[indice]));
}

std::string campoVersione(const std::string& identificazione, int16_t taglia, size_t parola)
{
    std::string t = identificazione;
    if (taglia == -1) {
        if (!t.empty())
            t.pop_back();
        // The last character is already gone, so a text of 11 or fewer leaves nothing and every
        // word comes back empty.
        t = t.size() > 10 ? t.substr(10) : std::string();
    }
    std::vector<std::string> parole = ecutext::split(t, ' ');
    return parola < parole.size() ? parole[parola] : std::string();
}

}  // namespace

std::string VersioneInTesto(const std::string& id)
{
    if (id.size() < 12)
        return "00.00 - 00/00/0000";
    auto h = [&](size_t i) { return ecutext::bytesToHex(id.substr(i, 1)); };
    // Bytes 01 02 15 03 20 24 (hex) give "01.02 - 15/03/2024".
    return h(0) + "." + h(1) + " - " + h(2) + "/" + h(3) + "/" + h(4) + h(5);
}

int32_t ByteVersione1(const std::string& id) { return id.size() < 2 ? 0 : codice(id, 0); }
int32_t ByteVersione2(const std::string& id) { return id.size() < 3 ? 0 : codice(id, 1); }
int32_t ByteVersione3(const std::string& id) { return id.size() < 4 ? 0 : codice(id, 2); }
int32_t ByteVersione4(const std::string& id) { return id.size() < 5 ? 0 : codice(id, 3); }

int32_t ValoreHexVersione(const std::string& id)
{
    if (id.size() < 7)
        return 0;
    // Not BCD (a hex letter among the digits) reads as 0 rather than failing.
    return ecutext::toInt32(ecutext::bytesToHex(id.substr(4, 2))).value_or(0);
}

std::string CampoVersione3(const std::string& id, int16_t taglia) { return campoVersione(id, taglia, 2); }
std::string CampoVersione4(const std::string& id, int16_t taglia) { return campoVersione(id, taglia, 3); }

bool VerificaCondizioniAggiornamento()
{
    const auto& b = ModBlck::BlocchiEcu;
    // Guards the reads of values 32 and 37 below.
    if (b.size() < 2 || b[1].Valori.size() < 38) {
        ModGlobFunct::MostraErrore("Error 009 - Update ", "Comunication error", true);
        return false;
    }
    const auto& v = b[1].Valori;
    if ((v[37] & 1) == 0 && v[32] <= 0) {
        const std::string diretto(1, '\x02');
        // A failed command returns false with no message from here.
        return ModPipe::InviaComando(4, diretto, ModBlck::AttesaPipeUsec) == 0;
    }
    if (MostraMessaggioFirmware)
        MostraMessaggioFirmware(Dizionario.VoceDizionario(Dizionario.IdLingua(), 38));
    return false;
}

void AggiornaPassoIniezione()
{
    // ScalaMappa makes the same choice itself, so the two must change together.
    TickIniezione = (ModBlck::ValoreBlocco(3, 50) & 0x02) ? 64 : 128;
}

int32_t CalcolaMedia()
{
    // The cylinder count comes from the ECU: only cylinders 1 to 8 have an
    // enable value (block 3 values 16 down to 9) and a live value (block 1
    // values 15 down to 8).
    int32_t n = ModBlck::ValoreBlocco(3, 1);
    // A ninth pass would take block 3 value 7 as an enable value.
    if (n > 8)
        n = 8;
    int64_t somma = 0;
    int32_t conteggio = 0;
    for (int32_t j = 0; j < n; ++j) {
        if (ModBlck::ValoreBlocco(3, 16 - j) > 0) {
            somma += ModBlck::ValoreBlocco(1, 15 - j);
            ++conteggio;
        }
    }
    if (conteggio == 0)
        return 0;
    // A sum of 5 over 2 cylinders is 2.5 and gives 2.
    return ecutext::roundToInt32(static_cast<double>(somma) / conteggio);
}

void RiempiComboDaNomi(QComboBox* combo, const std::vector<std::string>& nomi)
{
    if (!combo)
        return;
    // Clearing and refilling can emit currentIndexChanged, so connected handlers may run midway.
    combo->clear();
    for (size_t i = 0; i < nomi.size(); ++i)
        if (!nomi[i].empty())
            combo->insertItem(static_cast<int>(i), ModLingue::TestoInterfaccia(nomi[i]));
}

}  // namespace ModMain
