// Configuration files of the whole ECU image: the format's reader, the two
// writers (from the ECU, from the image), the load into the ECU and the
// single-section readers.
#include <QComboBox>
#include <algorithm>
#include <chrono>
#include <ctime>

#include "core/ClsLingue.h"
#include "core/ConfigIni.h"
#include "core/FileCodificati.h"
#include "core/ModLingue.h"
#include "core/ModGlobFunct.h"
#include "core/ModMain.h"
#include "core/ModPipe.h"
#include "ecu/EcuText.h"
#include "ecu/GlobaliProcedure.h"
#include "ecu/LiveData.h"
#include "ecu/ModBlckImmagine.h"
#include "ecu/ModBlckProcedure.h"
#include "ecu/ModBlckTipi.h"
#include "ecu/ModMainEcu.h"
#include "platform/TextFile.h"

namespace ModMain {

using ModBlck::BlocchiEcu;

namespace {

// Two characters are the minimum, so front() and back() are valid and distinct: "[" alone is no
// name, "[]" is. The line is not trimmed, so "[FW] " with a trailing space counts as data.
bool nomeSezione(const std::string& l) { return l.size() >= 2 && l.front() == '[' && l.back() == ']'; }

// A block of the image, or null when the block table is shorter.
BloccoEcu* blocco(size_t i) { return i < BlocchiEcu.size() ? &BlocchiEcu[i] : nullptr; }

// An index beyond the table gives an empty string instead of an error, so the writers still emit
// the section name and its data line as a pair.
std::string grezzo(size_t i) { return i < BlocchiEcu.size() ? BlocchiEcu[i].RispostaGrezza : std::string(); }



std::string hex(const std::string& b) { return ecutext::bytesToHex(b); }

std::string rigaIntestazione()
{
    const std::time_t t = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
    char data[64] = {};
    std::tm tm{};
    localtime_r(&t, &tm);
    // The date and time follow the current C locale, so this text is for people to read and has no
    // fixed format to parse.
    std::strftime(data, sizeof data, "%x %X", &tm);
    return Dizionario.VoceDizionario(0, 0) + " 5.71.04 - 03/03/2015" + " " + ", file created " + data + " OS: " +
           InfoSistema.Nome + " " + InfoSistema.Versione + " - " + InfoSistema.ServicePack +
           " - PlatformID: " + std::to_string(InfoSistema.IdPiattaforma) + " - BuildNo: " + InfoSistema.Build;
}

std::vector<std::string> intestazione()
{
    // Two name and value pairs like every other section. The note must be flattened first because
    // the readers take exactly one line after "[NOTE]".
    return {"[INFO]", rigaIntestazione(), "[NOTE]", NotaSuUnaRiga(NotaConfigurazione)};
}

bool scrivi(const std::string& percorso, const std::vector<std::string>& righe)
{
    // Through a temporary file in the same folder renamed over the target:
    // a crash or a full disk leaves the old file, never half a new one.
    return platform::writeLines(percorso, righe);
}

// The first data line of a section, by the simple rule the single-section
// readers keep (a section line then its value line), never inside the note.
bool primaSezione(const std::vector<std::string>& righe, const std::string& sezione, std::string& riga)
{
    // Cleared before the search, so a false return leaves an empty line. LeggiSezioneInBlocco
    // decodes that line even when the section is missing.
    riga.clear();
    for (size_t i = 0; i < righe.size(); ++i) {
        // The comparison is exact and the first match wins, whereas LeggiSezioni keeps the last of
        // two sections with the same name.
        if (righe[i] == sezione) {
            if (i + 1 >= righe.size())
                return false;
            riga = righe[i + 1];
            return true;
        }
        // Steps over the note's text, so a note reading "[COLL]" is not taken for that section. A
        // search for "[NOTE]" itself has already returned above.
        if (righe[i] == "[NOTE]")
            ++i;
    }
    return false;
}

}  // namespace

// Walks the file as pairs of name line and data line. Lines outside a pair that do not look like a
// name are skipped, so the reader picks up again at the next bracketed line.
std::map<std::string, std::string> LeggiSezioni(const std::vector<std::string>& righe)
{
    std::map<std::string, std::string> sezioni;
    for (size_t i = 0; i < righe.size(); ++i) {
        if (!nomeSezione(righe[i]))
            continue;
        // A name on the last line has no data, so it gets no entry; callers then see the section
        // as absent, not as empty.
        if (i + 1 >= righe.size())
            break;
        // Assigning through the index operator makes a later duplicate replace the earlier one.
        sezioni[righe[i]] = righe[i + 1];
        ++i;  // the data line is data, whatever it looks like
    }
    return sezioni;
}

// Turns each line break into one space, so that a note of several lines fits the single data line
// the format allows: "a\r\nb" becomes "a b", while "a\n\nb" keeps two spaces.
std::string NotaSuUnaRiga(const std::string& nota)
{
    std::string r;
    r.reserve(nota.size());
    for (size_t i = 0; i < nota.size(); ++i) {
        const char c = nota[i];
        if (c == '\r' || c == '\n') {
            // A carriage return followed by a line feed is one break, so the second character is
            // consumed here and adds no space of its own.
            if (c == '\r' && i + 1 < nota.size() && nota[i + 1] == '\n')
                ++i;
            r += ' ';
        } else {
            r += c;
        }
    }
    // A note starting with a bracket could look like a section name to a reader that goes line by
    // line; "[FW]" is stored as " [FW]".
    if (!r.empty() && r.front() == '[')
        r.insert(r.begin(), ' ');
    return r;
}

std::string FileDefaultCarburante()
{
    // Bit 0x20 of value 33 in block 3 chooses the defaults file: 0x21 selects FileDefaultMetano,
    // 0x01 selects FileDefaultGpl. The block must hold current data before defaults are looked up.
    return (ModBlck::ValoreBlocco(3, 33) & 0x20) ? FileDefaultMetano : FileDefaultGpl;
}

// ---- Section readers ----

bool LeggiValoreSezione(const std::vector<std::string>& righe, const std::string& sezione, std::string& riga)
{
    // Cleared here as well, because with no lines the test below stops before primaSezione can do
    // it.
    riga.clear();
    return !righe.empty() && primaSezione(righe, sezione, riga);
}

bool LeggiValoreSezione(const std::string& percorso, const std::string& sezione, std::string& riga)
{
    riga.clear();
    if (!ModGlobFunct::EsisteFile(percorso))
        return false;
    return LeggiValoreSezione(ModBlck::LeggiFileTesto(percorso), sezione, riga);
}

bool LeggiSezioneInBlocco(int32_t indiceBlocco, const std::string& percorso, const std::string& sezione,
                          int32_t indiceValore, int32_t& valoreLetto)
{
    // Callers find 0, not an old value, when the file does not exist.
    valoreLetto = 0;
    if (!ModGlobFunct::EsisteFile(percorso))
        return false;
    return LeggiSezioneInBlocco(indiceBlocco, ModBlck::LeggiFileTesto(percorso), sezione, indiceValore, valoreLetto);
}

bool LeggiSezioneInBlocco(int32_t indiceBlocco, const std::vector<std::string>& righe, const std::string& sezione,
                          int32_t indiceValore, int32_t& valoreLetto)
{
    valoreLetto = 0;
    if (righe.empty() || indiceBlocco < 0 || static_cast<size_t>(indiceBlocco) >= BlocchiEcu.size())
        return false;
    std::string riga;
    const bool trovata = primaSezione(righe, sezione, riga);
    // Decoding works on a copy that starts from the block in the image, so looking at a value in a
    // file leaves the live block unchanged.
    BloccoEcu copia = BlocchiEcu[static_cast<size_t>(indiceBlocco)];
    // This runs even when the section was not found, with an empty answer. The return value, not
    // valoreLetto, tells the caller whether the section existed.
    ModBlck::DecodificaBlocco(ecutext::hexToBytes(ecutext::trim(riga)), copia);
    // A negative index skips the lookup and leaves the result at 0, so the call then only reports
    // whether the section is present.
    if (indiceValore >= 0)
        valoreLetto = ModBlck::ValoreOZero(copia, static_cast<size_t>(indiceValore));
    return trovata;
}

// Rebuilds the 176 values from the map's byte text, two bytes per value with the low byte first,
// so that text must hold at least 352 bytes.
void LeggiRettaDaMatrice(const ModBlck::MappaGas& mappa, std::vector<int32_t>& vettoreRetta)
{
    const std::string t = ModBlck::MappaInTesto(mappa);
    vettoreRetta.assign(176, 0);
    for (size_t e = 0; e < 176; ++e) {
        // The cast to unsigned matters where char is signed: byte 0xF0 must count as 240, not -16.
        const int32_t primo = static_cast<uint8_t>(t[2 * e]);
        if (e < 157) {
            // These words carry 8 bits: the high byte is not part of them.
            vettoreRetta[e] = primo;
            continue;
        }
        // The control entries are signed 16-bit words.
        const int32_t parola = primo + 256 * static_cast<uint8_t>(t[2 * e + 1]);
        // Folds the upper half of the 16-bit range into negatives: bytes 0xFE 0xFF give 65534,
        // which becomes -2, while 32767 stays as it is.
        vettoreRetta[e] = parola > 32767 ? parola - 65536 : parola;
    }
}

bool LeggiMappeDaFile(const std::string& percorso, ModBlck::MappaGas& mappa, std::vector<int32_t>& vettoreRetta)
{
    if (!ModGlobFunct::EsisteFile(percorso))
        return false;
    const auto sezioni = LeggiSezioni(ModBlck::LeggiFileTesto(percorso));
    // Starts from the map the caller passed in, so pieces the file does not supply keep their
    // present bytes.
    std::string testo = ModBlck::MappaInTesto(mappa);
    bool completa = true;
    for (size_t k = 0; k < ModBlck::kPezziMappa.size(); ++k) {
        const auto off = static_cast<size_t>(ModBlck::kPezziMappa[k][0]);
        const auto n = static_cast<size_t>(ModBlck::kPezziMappa[k][1]);
        const auto it = sezioni.find("[MAP_" + std::to_string(k) + "]");
        // An absent section becomes an empty answer and fails the same length test as a short one.
        // The data sits after five leading bytes and before one trailing byte, hence the 6 below.
        const std::string f = it == sezioni.end() ? std::string() : ModBlck::RispostaDaHex(it->second);
        // Each piece has its own place: one that is missing or short leaves
        // its cells as they were instead of shifting the pieces after it.
        if (f.size() < n + 6) {
            completa = false;
            continue;
        }
        testo.replace(off, n, f.substr(5, n));
    }
    // Runs even when pieces were missing: false means the map was filled only in part, not that it
    // was left alone. The vector is rebuilt afterwards so that it matches the new map.
    ModBlck::TestoInMappa(testo, mappa);
    LeggiRettaDaMatrice(mappa, vettoreRetta);
    return completa;
}

// Sends the axis pieces found in the file to the ECU, then reads the axes back, so that memory
// follows what the ECU holds even if a write failed.
bool ScriviAssiSuEcu(const std::string& percorso)
{
    if (!ModGlobFunct::EsisteFile(percorso))
        return false;
    const auto sezioni = LeggiSezioni(ModBlck::LeggiFileTesto(percorso));
    struct Pezzo {
        const char* nome;
        int32_t comando, off, n;
    };
    // Each vector travels in two halves: 128 bytes as 64 + 64 and 180 as 90 + 90. The offsets
    // count bytes within the whole vector.
    const Pezzo pezzi[4] = {{"[VET_RPM_0]", 0x4C, 0, 64}, {"[VET_RPM_1]", 0x4C, 64, 64}, {"[VET_TINJ_0]", 0x4F, 0, 90}, {"[VET_TINJ_1]", 0x4F, 90, 90}};
    bool scrittureOk = true;
    for (const Pezzo& p : pezzi) {
        const auto it = sezioni.find(p.nome);
        // A section that is absent or blank is skipped without counting as a failure, so a file
        // without axes can still give true.
        if (it == sezioni.end() || ecutext::trim(it->second).empty())
            continue;
        const std::string f = ModBlck::RispostaDaHex(it->second);
        // A piece of another size would land on the wrong break-points.
        if (f.size() != static_cast<size_t>(p.n) + 6) {
            scrittureOk = false;
            continue;
        }
        // The payload is offset, zero, length, then the data without its framing; the last piece
        // starts 0x5A 0x00 0x5A and carries 90 bytes. The brace list keeps the zero byte, which a
        // plain C string would end at.
        const std::string payload = std::string{static_cast<char>(p.off), '\0', static_cast<char>(p.n)} + f.substr(5, static_cast<size_t>(p.n));
        if (ModBlck::InviaComandoSemplice(p.comando, payload) != 0) {
            scrittureOk = false;
            // A failed send ends the loop, while a piece of the wrong size only skips itself.
            break;
        }
    }
    // Local copies receive the read, so a failure leaves the vectors and axes in memory as they
    // were.
    std::array<uint8_t, 128> rpm = ModBlck::VettoreRpm;
    std::array<uint8_t, 180> tinj = ModBlck::VettoreTInj;
    const int r = ModBlck::LeggiScriviTabelleAssi(rpm, tinj, false);
    if (r == 0) {
        ModBlck::VettoreRpm = rpm;
        ModBlck::VettoreTInj = tinj;
        ModBlck::VerificaAssi(ModBlck::VettoreRpm, ModBlck::VettoreTInj, ModBlck::AsseRpm, ModBlck::AsseTInj, true);
    }
    return r == 0 && scrittureOk;
}

// ---- Writers ----

std::vector<std::string> RigheMemoria()
{
    // The copy into the map has to come before the map is turned into text, or the file would miss
    // what it brings. The pointer is tested first because it may be unset.
    if (SchedaCorrente == 12 && CopiaGrigliaInMappa)
        CopiaGrigliaInMappa();
    const std::string mappa = ModBlck::MappaInTesto(ModBlck::MappaIniezione);
    const std::string cfg(ModBlck::ByteConfigurazione.begin(), ModBlck::ByteConfigurazione.end());
    // Called before the two strings below are taken, so they hold the vectors as this call leaves
    // them.
    ModBlck::VerificaAssi(ModBlck::VettoreRpm, ModBlck::VettoreTInj, ModBlck::AsseRpm, ModBlck::AsseTInj, false);
    const std::string rpm(ModBlck::VettoreRpm.begin(), ModBlck::VettoreRpm.end());
    const std::string tinj(ModBlck::VettoreTInj.begin(), ModBlck::VettoreTInj.end());

    std::vector<std::string> r = intestazione();
    // Pushing name and data together keeps the strict pairing the readers rely on, even when the
    // data is empty.
    auto sez = [&](const std::string& nome, const std::string& datiHex) {
        r.push_back(nome);
        r.push_back(datiHex);
    };
    // Wrapped with command 0x21, the one SalvaEcuSuFile sends to read the same section. Blocks
    // kept as raw answers are written without this step.
    sez("[FW]", hex(ModBlck::ComponiRisposta(0x21, grezzo(0))));
    sez("[COLL]", hex(grezzo(5)));
    sez("[BLK_1]", hex(grezzo(1)));
    sez("[BLK_2]", hex(grezzo(2)));
    sez("[BLK_3]", hex(grezzo(3)));
    // Section numbers are not block indexes: "[BLK_6]" takes block 15, "[COLL]" takes block 5 and
    // "[BLK_5]" comes from the configuration bytes.
    sez("[BLK_6]", hex(grezzo(15)));
    sez("[BLK_5]", hex(ModBlck::ComponiRisposta(0x31, cfg)));
    for (size_t k = 0; k < ModBlck::kPezziMappa.size(); ++k)
        sez("[MAP_" + std::to_string(k) + "]",
            hex(ModBlck::ComponiRisposta(0x12, mappa.substr(static_cast<size_t>(ModBlck::kPezziMappa[k][0]), static_cast<size_t>(ModBlck::kPezziMappa[k][1])))));
    sez("[RIT_COM]", hex(grezzo(6)));
    sez("[COM_GAS]", hex(grezzo(8)));
    sez("[COM_RID]", hex(grezzo(7)));
    sez("[COM_PRESS]", hex(grezzo(9)));
    sez("[COM_SMAG]", hex(grezzo(13)));
    sez("[EMULA_LAMBDA]", hex(grezzo(11)));
    sez("[TBenz]", hex(ModBlck::TabellaTBenz));
    sez("[TGas]", hex(ModBlck::TabellaTGas));
    sez("[TRisult]", hex(ModBlck::TabellaTRisult));
    sez("[TIsto]", hex(ModBlck::TabellaTIsto));
    sez("[OBD_DATA]", hex(grezzo(12)));
    sez("[OBD_DATA_DAT2]", hex(grezzo(14)));
    sez("[ERROR_ECU]", hex(grezzo(4)));
    sez("[FREEZE_FRAME]", hex(grezzo(10)));
    // Each half is wrapped as its own answer, giving the data plus six bytes that ScriviAssiSuEcu
    // demands: 70 for these pieces, 96 for the 90-byte ones.
    sez("[VET_RPM_0]", hex(ModBlck::ComponiRisposta(0x4B, rpm.substr(0, 64))));
    sez("[VET_RPM_1]", hex(ModBlck::ComponiRisposta(0x4B, rpm.substr(64, 64))));
    sez("[VET_TINJ_0]", hex(ModBlck::ComponiRisposta(0x4E, tinj.substr(0, 90))));
    sez("[VET_TINJ_1]", hex(ModBlck::ComponiRisposta(0x4E, tinj.substr(90, 90))));
    sez("[COM_MULTIAIR]", hex(grezzo(16)));
    sez("[BLK_DINST]", hex(grezzo(17)));
    sez("[OBD_DATA_VAR]", hex(grezzo(18)));
    sez("[OBD_DATA_DAT3]", hex(grezzo(19)));
    sez("[OBD_ERR]", hex(grezzo(20)));
    sez("[OBD_INFO_ERR]", hex(grezzo(21)));
    return r;
}

bool SalvaMemoriaSuFile(const std::string& percorso) {
    if (!scrivi(percorso, RigheMemoria()))
        return false;
    // Cleared only once the file is written, so a failed save leaves the changes marked as
    // unsaved.
    ModificheOfflineNonSalvate = false;
    return true;
}

namespace {

// The block's answer as the ECU gives it now; the image is not touched.
bool leggiGrezzo(size_t i, std::string& risposta)
{
    if (i >= BlocchiEcu.size())
        return false;
    if (ModBlck::InviaTramaEcu(ecutext::hexToBytes(ecutext::trim(BlocchiEcu[i].Richiesta))) != 0)
        return false;
    // The answer must be copied at once, because UltimaRisposta is shared and the next exchange
    // replaces it.
    risposta = ModPipe::UltimaRisposta;
    return true;
}

// The same exchange for commands that take a payload, such as the map and axis pieces; risposta is
// changed only on success.
bool comando(int32_t cmd, const std::string& payload, std::string& risposta)
{
    if (ModBlck::InviaComandoSemplice(cmd, payload) != 0)
        return false;
    risposta = ModPipe::UltimaRisposta;
    return true;
}

std::string lineaDefault(const std::string& sezione)
{
    std::string l;
    // The result is ignored on purpose: a missing file or section leaves the line empty, and
    // callers get an empty default.
    LeggiValoreSezione(FileDefaultCarburante(), sezione, l);
    return ecutext::trim(l);
}

void bloccoDaDefault(size_t i, const std::string& sezione)
{
    BloccoEcu* b = blocco(i);
    if (!b)
        return;
    // Raw answer and decoded values are replaced together so the two agree. A section missing from
    // the defaults file leaves the block with an empty raw answer.
    b->RispostaGrezza = ecutext::hexToBytes(lineaDefault(sezione));
    ModBlck::DecodificaBlocco(b->RispostaGrezza, *b);
}

}  // namespace

// Finishes the ECU reads and leaves direct mode before it composes and writes the file, so a
// broken link never touches an existing target. Most answers stay in locals; the sample tables and
// blocks 18 to 21 go through shared memory.
bool SalvaEcuSuFile(const std::string& percorso)
{
    // Every early return below is a read the link did not complete.
    UltimoSalvataggioEcu = EsitoSalvataggioEcu::LetturaInterrotta;
    ModBlck::ModoDiretto modo;
    if (modo.Esito() != 0)
        return false;
    std::string fw, b1, b2, b3, b5, cfg, b6, b7, b8, b9, b13, b11, b12, b14, b4, b10, b15, b17, b16;
    std::string mappa[5], vet[4];
    if (!comando(0x21, {}, fw) || !leggiGrezzo(1, b1) || !leggiGrezzo(2, b2) || !leggiGrezzo(3, b3))
        return false;
    // Cylinder enables go to the file as on or off: the state steps of an
    // injector test in progress must not be restored later.
    if (b3.size() > 27) {
        // The size test above guarantees bytes 19 to 26 exist. Byte 26 becomes 1 whatever it held;
        // in bytes 19 to 25 a 3 becomes 1 and a 0 stays 0.
        b3[26] = 1;
        for (size_t p = 19; p <= 25; ++p)
            if (b3[p] != 0)
                b3[p] = 1;
    }
    if (!leggiGrezzo(5, b5))
        return false;
    for (size_t k = 0; k < 5; ++k) {
        const auto& p = ModBlck::kPezziMappa[k];
        // Offset low byte, offset high byte, length: an offset of 300 goes out as 0x2C 0x01.
        const std::string payload{static_cast<char>(p[0] & 0xFF), static_cast<char>(p[0] >> 8), static_cast<char>(p[1])};
        if (!comando(0x12, payload, mappa[k]))
            return false;
    }
    if (!comando(0x31, {}, cfg) || !leggiGrezzo(6, b6) || !leggiGrezzo(7, b7) || !leggiGrezzo(8, b8) ||
        !leggiGrezzo(9, b9) || !leggiGrezzo(13, b13) || !leggiGrezzo(11, b11) || !leggiGrezzo(12, b12) ||
        !leggiGrezzo(14, b14))
        return false;
    // The shared tables are handed over directly, and the sections written further down take their
    // contents from them.
    if (ModBlck::LeggiTabelleCampioni(ModBlck::TabellaTBenz, ModBlck::TabellaTGas, ModBlck::TabellaTRisult,
                                      ModBlck::TabellaTIsto) != 0)
        return false;
    if (!leggiGrezzo(4, b4) || !leggiGrezzo(10, b10))
        return false;
    const char* vp[4] = {"\x00\x00\x40", "\x40\x00\x40", "\x00\x00\x5A", "\x5A\x00\x5A"};
    // The length of 3 is given explicitly because the strings contain zero bytes; built without
    // it, the first would be empty. The first two requests use 0x4B, the last two 0x4E.
    for (size_t k = 0; k < 4; ++k)
        if (!comando(k < 2 ? 0x4B : 0x4E, std::string(vp[k], 3), vet[k]))
            return false;
    if (!leggiGrezzo(15, b15))
        return false;
    // When the version is 0 the block is not requested, b17 stays empty and the "[BLK_DINST]"
    // default is written instead.
    if (EcuVerDatiIn != 0 && !leggiGrezzo(17, b17))
        return false;
    if (EcuVerNewMka != 0 && !leggiGrezzo(16, b16))
        return false;
    // Kept in a variable because the answer is needed twice: here to decide on two more reads, and
    // after the link work to decide on defaults.
    const bool tester = VersioneFirmwareMinima(grezzo(0), "[TESTER]");
    if (tester) {
        std::string b19, b18;
        // Both blocks are read before either is stored, so a failure on the second leaves the
        // image with its old pair.
        if (!leggiGrezzo(19, b19) || !leggiGrezzo(18, b18))
            return false;
        BlocchiEcu[19].RispostaGrezza = b19;
        BlocchiEcu[18].RispostaGrezza = b18;
    }
    // Called explicitly so that its result can be checked; if leaving direct mode fails, no file
    // is written.
    if (modo.Ripristina() != 0)
        return false;

    // The default line passes through bytes and back, so it is written in the same hex form as an
    // answer read from the ECU.
    const std::string dinst = EcuVerDatiIn != 0 ? hex(b17) : hex(ecutext::hexToBytes(lineaDefault("[BLK_DINST]")));
    // The default line replaces the answer just read when bit 0x10 of value 50 in block 3 is
    // clear: 0x2F takes the default, 0x10 keeps b16.
    const std::string multiair =
        ((ModBlck::ValoreBlocco(3, 50) & 0x10) == 0 && EcuVerNewMka != 0) ? lineaDefault("[COM_MULTIAIR]") : hex(b16);
    // Blocks 18 and 19 were not read in this case, so the defaults go into the image, from where
    // the last sections are written.
    if (!tester) {
        bloccoDaDefault(18, "[OBD_DATA_VAR]");
        bloccoDaDefault(19, "[OBD_DATA_DAT3]");
    }
    // Blocks 20 and 21 are not read from the ECU here: when the check passes, the file gets what
    // the image already holds.
    if (!VersioneFirmwareMinima(grezzo(0), "[CANC_ERR_SEL]")) {
        bloccoDaDefault(21, "[OBD_INFO_ERR]");
        bloccoDaDefault(20, "[OBD_ERR]");
    }

    // The order differs from RigheMemoria, which does no harm because the readers find sections by
    // name.
    std::vector<std::string> r = intestazione();
    auto sez = [&](const std::string& nome, const std::string& datiHex) {
        r.push_back(nome);
        r.push_back(datiHex);
    };
    sez("[FW]", hex(fw));
    sez("[COLL]", hex(b5));
    sez("[BLK_1]", hex(b1));
    sez("[BLK_2]", hex(b2));
    sez("[BLK_3]", hex(b3));
    sez("[BLK_5]", hex(cfg));
    sez("[BLK_6]", hex(b15));
    for (size_t k = 0; k < 5; ++k)
        sez("[MAP_" + std::to_string(k) + "]", hex(mappa[k]));
    sez("[RIT_COM]", hex(b6));
    sez("[COM_GAS]", hex(b8));
    sez("[COM_RID]", hex(b7));
    sez("[COM_PRESS]", hex(b9));
    sez("[COM_SMAG]", hex(b13));
    sez("[EMULA_LAMBDA]", hex(b11));
    sez("[TBenz]", hex(ModBlck::TabellaTBenz));
    sez("[TGas]", hex(ModBlck::TabellaTGas));
    sez("[TRisult]", hex(ModBlck::TabellaTRisult));
    sez("[TIsto]", hex(ModBlck::TabellaTIsto));
    sez("[TBenzExt]", hex(ModBlck::TabellaTBenzExt));
    sez("[TGasExt]", hex(ModBlck::TabellaTGasExt));
    sez("[TRisultExt]", hex(ModBlck::TabellaTRisultExt));
    sez("[TIstoExt]", hex(ModBlck::TabellaTIstoExt));
    sez("[BitBloccaMappa]", hex(ModBlck::MascheraCelleBloccate));
    sez("[OBD_DATA]", hex(b12));
    sez("[OBD_DATA_DAT2]", hex(b14));
    sez("[ERROR_ECU]", hex(b4));
    sez("[FREEZE_FRAME]", hex(b10));
    sez("[VET_RPM_0]", hex(vet[0]));
    sez("[VET_RPM_1]", hex(vet[1]));
    sez("[VET_TINJ_0]", hex(vet[2]));
    sez("[VET_TINJ_1]", hex(vet[3]));
    sez("[BLK_DINST]", dinst);
    sez("[COM_MULTIAIR]", multiair);
    sez("[OBD_DATA_VAR]", hex(grezzo(18)));
    sez("[OBD_DATA_DAT3]", hex(grezzo(19)));
    sez("[OBD_ERR]", hex(grezzo(20)));
    sez("[OBD_INFO_ERR]", hex(grezzo(21)));
    const bool scritto = scrivi(percorso, r);
    // Separates a file that could not be written from a read that stopped, since both return
    // false.
    UltimoSalvataggioEcu = scritto ? EsitoSalvataggioEcu::Salvato : EsitoSalvataggioEcu::FileNonScritto;
    return scritto;
}

// ---- Feature check ----

std::string ParolaProdotto(const std::string& id)
{
    // The version and date bytes may hold 0x20 (day 20, year 20xx), so the
    // words are counted only after them.
    if (id.size() <= 6)
        return {};
    // Leading spaces are skipped and the word ends at the next space: after six bytes, " AB 12"
    // gives "AB". If only spaces follow, the result is empty.
    size_t i = 6;
    while (i < id.size() && id[i] == ' ')
        ++i;
    size_t j = i;
    while (j < id.size() && id[j] != ' ')
        ++j;
    return id.substr(i, j - i);
}

bool VersioneFirmwareMinimaDaRighe(const std::vector<std::string>& righe, const std::string& e, const std::string& chiave)
{
    const std::string prodotto = ParolaProdotto(e);
    if (prodotto.empty() || e.size() < 6)
        return false;
    // The same key may appear several times, once per product. The first entry whose product word
    // matches decides, and entries for other products are passed over.
    for (size_t i = 0; i + 1 < righe.size(); ++i) {
        if (righe[i] != chiave)
            continue;
        const std::string f = ecutext::hexToBytes(ecutext::trim(righe[i + 1]));
        // Twelve bytes less the six of framing leave at least six, enough for each byte position
        // compared below.
        if (f.size() < 12)
            continue;
        const std::string t = f.substr(5, f.size() - 6);
        if (ParolaProdotto(t) != prodotto)
            continue;
        // Positions count from 1, and the cast makes bytes from 0x80 up compare as large values
        // instead of negative ones.
        auto c = [](const std::string& s, size_t n) { return static_cast<int32_t>(static_cast<uint8_t>(s[n - 1])); };
        // Fields are compared from most to least significant and the first difference settles it:
        // 5 against 4 here gives true whatever follows.
        if (c(e, 1) != c(t, 1))
            return c(e, 1) > c(t, 1);
        if (c(e, 2) != c(t, 2))
            return c(e, 2) > c(t, 2);
        const int32_t he = ValoreHexVersione(e), ht = ValoreHexVersione(t);
        if (he != ht)
            return he > ht;
        if (c(e, 4) != c(t, 4))
            return c(e, 4) > c(t, 4);
        // The last field accepts equality, so firmware identical to the listed minimum passes.
        return c(e, 3) >= c(t, 3);
    }
    // No entry for this product means the feature is treated as unsupported.
    return false;
}

bool VersioneFirmwareMinima(const std::string& identificazione, const std::string& chiave)
{
    // Without the definitions file every feature check fails, which sends SalvaEcuSuFile to its
    // defaults.
    if (!ModGlobFunct::EsisteFile(FileDefinizioniBlocchi))
        return false;
    return VersioneFirmwareMinimaDaRighe(ModBlck::LeggiFileTesto(FileDefinizioniBlocchi), identificazione, chiave);
}

void LeggiCostantiK(const std::vector<std::string>& righe)
{
    // Both constants start at 10, the value kept when their section is absent.
    int32_t kl = 10, kp = 10;
    for (size_t i = 0; i + 1 < righe.size(); ++i) {
        if (righe[i] == "[K_Lambda]")
            ModGlobFunct::InteroDecimale(righe[i + 1], kl);
        else if (righe[i] == "[K_Pressure]")
            ModGlobFunct::InteroDecimale(righe[i + 1], kp);
    }
    // Limits both constants to 1 through 10, so 0 becomes 1 and 25 becomes 10.
    ModBlck::KLambda = std::clamp(kl, 1, 10);
    ModBlck::KPressione = std::clamp(kp, 1, 10);
    if (BlocchiEcu.size() > 1)
        ModBlck::Blocco1Precedente = BlocchiEcu[1];
}

void RiempiComboCommutazione(QComboBox* commutazione, QComboBox* autoTuning)
{
    // Rebuilt in step with the list of texts, so a row's position in either combo is also the
    // index of its injector Id. Both must be filled in the same order.
    IdTipiIniettore.clear();
    std::vector<QString> items;
    const int16_t lingua = Dizionario.IdLingua();
    for (const ModelloIniettore& m : ModBlck::TabellaIniettori) {
        std::string text = m.Nome;
        // Types 1 and 2 add dictionary entry 20 or 21 to the name; other types show the name
        // alone.
        if (m.TipoGas == 1)
            text += " - " + Dizionario.VoceDizionario(lingua, 20);
        else if (m.TipoGas == 2)
            text += " - " + Dizionario.VoceDizionario(lingua, 21);
        items.push_back(ModLingue::TestoInterfaccia(text));
        IdTipiIniettore.push_back(m.Id);
    }
    for (QComboBox* combo : {commutazione, autoTuning}) {
        // Either combo may be null, so a caller can fill just one; the Id list is rebuilt all the
        // same.
        if (combo == nullptr)
            continue;
        // Filling from code raises no click, as the pages expect.
        const bool blocked = combo->blockSignals(true);
        combo->clear();
        for (const QString& item : items)
            combo->addItem(item);
        // Restores the earlier state instead of forcing signals on, so a combo its caller had
        // already blocked stays blocked.
        combo->blockSignals(blocked);
    }
}

}  // namespace ModMain
