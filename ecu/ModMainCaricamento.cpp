// Loading a configuration file into the ECU: the file is read and checked
// and every request prepared first, so a file that is unsound anywhere is
// refused before the first write and no malformed frame ever leaves.
#include <algorithm>
#include <functional>
#include <iterator>
#include <map>
#include <utility>
#include <vector>

#include "core/ConfigIni.h"
#include "core/FileCodificati.h"
#include "core/ModGlobFunct.h"
#include "core/ModMain.h"
#include "core/ModPipe.h"
#include "ecu/EcuText.h"
#include "ecu/GlobaliProcedure.h"
#include "ecu/ModBlckImmagine.h"
#include "ecu/ModBlckProcedure.h"
#include "ecu/ModBlckTipi.h"
#include "ecu/SequenzaScrittura.h"

namespace ModMain {

using ModBlck::BlocchiEcu;

namespace {

void imposta(BloccoEcu& b, size_t i, int32_t v)
{
    if (i < b.Valori.size())
        b.Valori[i] = v;
}


class Lettore {
public:
    Lettore(const std::vector<std::string>& righe) : sezioni_(LeggiSezioni(righe)) {}

    std::string linea(const std::string& nome) const
    {
        const auto it = sezioni_.find(nome);
        return it == sezioni_.end() ? std::string() : ecutext::trim(it->second);
    }
    void sostituisci(const std::string& nome, const std::string& frame) { sezioni_[nome] = ecutext::bytesToHex(frame); }

    // The frame of a section: false when the section is absent or empty;
    // an unsound frame (bad hex, too short, length byte not matching) makes
    // the whole file unsound.
    bool frame(const std::string& nome, std::string& f)
    {
        f.clear();
        const std::string l = linea(nome);
        if (l.empty())
            return false;
        f = ModBlck::RispostaDaHex(l);
        if (f.empty()) {
            rifiuta(nome);
            return false;
        }
        return true;
    }
    bool dati(const std::string& nome, std::string& d)
    {
        std::string f;
        if (!frame(nome, f)) {
            d.clear();
            return false;
        }
        d = f.substr(5, f.size() - 6);
        return true;
    }
    // Table data without a frame, of exactly the size the ECU takes.
    bool tabella(const std::string& nome, size_t n, std::string& d)
    {
        const std::string l = linea(nome);
        d.clear();
        if (l.empty())
            return false;
        d = l.size() % 2 == 0 ? ecutext::hexToBytes(l) : std::string();
        if (d.size() != n) {
            rifiuta(nome);
            d.clear();
            return false;
        }
        return true;
    }
    void rifiuta(const std::string& nome)
    {
        if (motivo.empty())
            motivo = "section " + nome + " is not sound";
    }

    std::string motivo;

private:
    std::map<std::string, std::string> sezioni_;
};

// The number of payload bytes a block's write takes (its values packed).
bool lunghezzaBlocco(size_t indice, size_t n)
{
    if (indice >= BlocchiEcu.size())
        return true;  // no layout to hold it against
    std::string enc;
    ModBlck::CodificaBlocco(enc, BlocchiEcu[indice]);
    return enc.empty() || enc.size() == n;
}

// The sections every configuration file of this product holds, the
// earlier edition's included.
const char* const kSezioniSempre[] = {
    "[FW]",        "[COLL]",       "[BLK_1]",      "[BLK_2]",         "[BLK_3]",      "[BLK_5]",
    "[BLK_6]",     "[MAP_0]",      "[MAP_1]",      "[MAP_2]",         "[MAP_3]",      "[MAP_4]",
    "[RIT_COM]",   "[COM_GAS]",    "[COM_RID]",    "[COM_PRESS]",     "[COM_SMAG]",   "[EMULA_LAMBDA]",
    "[TBenz]",     "[TGas]",       "[TRisult]",    "[TIsto]",         "[OBD_DATA]",   "[OBD_DATA_DAT2]",
    "[ERROR_ECU]", "[FREEZE_FRAME]", "[VET_RPM_0]", "[VET_RPM_1]",    "[VET_TINJ_0]", "[VET_TINJ_1]",
    "[COM_MULTIAIR]"};
// What this edition adds to every file it saves, online or offline: all of
// it or (a file of the earlier edition) none.
const char* const kSezioniNuove[] = {"[BLK_DINST]", "[OBD_DATA_VAR]", "[OBD_DATA_DAT3]", "[OBD_ERR]", "[OBD_INFO_ERR]"};
// The adaptive map's tables and lock mask, bytes without a frame: only a
// save from the ECU writes them, all together and beside the sections above.
struct Tabella {
    const char* nome;
    size_t n;
};
const Tabella kTabelle[] = {
    {"[TBenzExt]", 240}, {"[TGasExt]", 240}, {"[TRisultExt]", 240}, {"[TIstoExt]", 240}, {"[BitBloccaMappa]", 30}};
// Written by both savers, never empty.
const char* const kSezioniPiene[] = {"[MAP_0]", "[MAP_1]", "[MAP_2]", "[MAP_3]", "[MAP_4]"};

// Start byte, length byte and XOR of one answer frame.
bool tramaIntegra(const std::string& nome, const std::string& f)
{
    if (f.size() < 6 || static_cast<uint8_t>(f[0]) != ModBlck::kStartRisposta ||
        static_cast<size_t>(static_cast<uint8_t>(f[2])) + 2 != f.size())
        return false;
    if (ModBlck::CalcolaXor(f.substr(0, f.size() - 1)) == static_cast<uint8_t>(f.back()))
        return true;
    // The save from the ECU writes block 3's cylinder enables as on or off
    // (the last always on) and leaves the ECU's XOR: that shape is its own.
    if (nome != "[BLK_3]" || f.size() <= 27 || f[26] != 1)
        return false;
    for (size_t p = 19; p <= 25; ++p)
        if (f[p] != 0 && f[p] != 1)
            return false;
    return true;
}

// The product words of an identification frame (" KVRQ QN" and the like),
// between its date and its hardware generation.
std::string paroleProdotto(const std::string& id) { return id.size() >= 19 ? id.substr(11, 8) : std::string(); }

// A file of the sibling product holds the same sections: its firmware's
// identification tells it apart from the ECU's own (block 0 holds it
// without the answer's 5 head bytes) and from the firmware this product
// accepts.
bool dAltroProdotto(const std::string& fw)
{
    const std::string delFile = paroleProdotto(fw);
    if (delFile.empty())
        return false;
    bool conosciute = false;
    auto uguali = [&](const std::string& parole) {
        conosciute = conosciute || !parole.empty();
        return !parole.empty() && parole == delFile;
    };
    const std::string& ecu = ModBlck::BlocchiEcu.empty() ? std::string() : ModBlck::BlocchiEcu[0].RispostaGrezza;
    if (uguali(paroleProdotto(std::string(5, '\0') + ecu)))
        return false;
    for (const std::string& f : ModBlck::TabellaFirmware)
        if (uguali(paroleProdotto(f)))
            return false;
    return conosciute;
}

const Tabella* tabellaDi(const std::string& nome)
{
    const auto t = std::find_if(std::begin(kTabelle), std::end(kTabelle), [&](const Tabella& x) { return nome == x.nome; });
    return t == std::end(kTabelle) ? nullptr : t;
}

// A section of some version this program knows.
bool sezioneNota(const std::string& n)
{
    auto uguale = [&](const char* x) { return n == x; };
    return std::any_of(std::begin(kSezioniSempre), std::end(kSezioniSempre), uguale) ||
           std::any_of(std::begin(kSezioniNuove), std::end(kSezioniNuove), uguale);
}

}  // namespace

ModBlck::FileTesto LeggiFileConfigurazione(const std::string& percorso)
{
    return ModBlck::LeggiFileTesto(percorso, kMassimoFileConfigurazione);
}

ControlloFileConfigurazione ControllaFileConfigurazione(const ModBlck::FileTesto& file)
{
    using E = ModBlck::FileTesto::Esito;
    switch (file.esito) {
    case E::Letto: return ControllaFileConfigurazione(file.righe);
    case E::TroppoGrande: return {StatoFileConfigurazione::NonConfigurazione, {}};
    case E::Mancante:
    case E::Illeggibile: break;
    }
    return {StatoFileConfigurazione::Illeggibile, {}};
}

ControlloFileConfigurazione ControllaFileConfigurazione(const std::vector<std::string>& righe)
{
    using S = StatoFileConfigurazione;
    if (std::all_of(righe.begin(), righe.end(),
                    [](const std::string& l) { return l.find_first_not_of(" \t\r") == std::string::npos; }))
        return {S::Vuoto, {}};
    // A configuration file names its parts: its head line, or a section
    // this product knows. Random or NUL-filled bytes, UTF-16 text or a data
    // log name none, and are no configuration cut short.
    if (std::none_of(righe.begin(), righe.end(),
                     [](const std::string& l) { return l == "[INFO]" || sezioneNota(l) || tabellaDi(l); }))
        return {S::NonConfigurazione, {}};
    // Each section's data line and whether it is the file's last line (a
    // line cut there is a file cut short, elsewhere damage); the last
    // occurrence counts, as for the loaders.
    struct Valore {
        std::string riga;
        bool ultima = false;
    };
    std::map<std::string, Valore> sezioni;
    std::string senzaDati;  // a section name that ends the file
    // Split at every line end, a file that ends with its line break ends
    // with an empty piece that is no line of its own.
    const size_t n = !righe.empty() && righe.back().empty() ? righe.size() - 1 : righe.size();
    for (size_t i = 0; i < n; ++i) {
        const std::string& l = righe[i];
        if (l.size() < 2 || l.front() != '[' || l.back() != ']')
            continue;
        if (i + 1 >= n) {
            senzaDati = l;
            break;
        }
        sezioni[l] = {ecutext::trim(righe[i + 1]), i + 2 == n};
        ++i;
    }
    // Another product's file is that before anything else: whole or not, it
    // is no file for this ECU.
    if (const auto fw = sezioni.find("[FW]"); fw != sezioni.end() && fw->second.riga.size() % 2 == 0 &&
                                              dAltroProdotto(ecutext::hexToBytes(fw->second.riga)))
        return {S::AltroProdotto, "[FW]"};
    if (!senzaDati.empty())
        return {S::Troncato, senzaDati};
    auto presente = [&](const char* n) { return sezioni.count(n) != 0; };
    auto guasto = [&](const std::string& n) {
        return ControlloFileConfigurazione{sezioni[n].ultima ? S::Troncato : S::Danneggiato, n};
    };
    for (const auto& voce : sezioni) {
        const std::string& nome = voce.first;
        const auto& v = voce.second;
        const Tabella* t = tabellaDi(nome);
        // Sections of no version this program knows are passed over.
        if (v.riga.empty() || (!t && !sezioneNota(nome)))
            continue;
        const std::string b = v.riga.size() % 2 == 0 ? ecutext::hexToBytes(v.riga) : std::string();
        if (t ? b.size() != t->n : !tramaIntegra(nome, b))
            return guasto(nome);
    }
    for (const char* n : kSezioniSempre)
        if (!presente(n))
            return {S::Troncato, n};
    const bool nuove = std::any_of(std::begin(kSezioniNuove), std::end(kSezioniNuove), presente);
    const bool tabelle = std::any_of(std::begin(kTabelle), std::end(kTabelle), [&](const Tabella& t) { return presente(t.nome); });
    if (nuove || tabelle)
        for (const char* n : kSezioniNuove)
            if (!presente(n))
                return {S::Troncato, n};
    if (tabelle)
        for (const Tabella& t : kTabelle)
            if (!presente(t.nome))
                return {S::Troncato, t.nome};
    for (const char* n : kSezioniPiene)
        if (sezioni[n].riga.empty())
            return guasto(n);
    return {};
}

PianoCaricamento PreparaCaricamento(const ModBlck::FileTesto& file, const std::string& percorso, bool archivio)
{
    if (file.esito == ModBlck::FileTesto::Esito::Letto)
        return PreparaCaricamento(file.righe, percorso, archivio);
    PianoCaricamento piano;
    piano.controllo = ControllaFileConfigurazione(file);
    piano.motivo = "file not read";
    return piano;
}

PianoCaricamento PreparaCaricamento(const std::vector<std::string>& righe, const std::string& percorso, bool archivio)
{
    PianoCaricamento piano;
    Lettore file(righe);
    const bool backup = !FileBackupConfigurazione.empty() && percorso == FileBackupConfigurazione;
    const bool modello = !SuffissoModelloConfigurazione.empty() && percorso.size() >= SuffissoModelloConfigurazione.size() &&
                         percorso.compare(percorso.size() - SuffissoModelloConfigurazione.size(), std::string::npos,
                                          SuffissoModelloConfigurazione) == 0;
    piano.modello = modello;
    auto rifiutato = [&](const std::string& m) {
        piano.valido = false;
        piano.motivo = m;
        // Whatever else the file lacks for this ECU is damage too.
        if (piano.controllo.stato == StatoFileConfigurazione::Integro)
            piano.controllo = {StatoFileConfigurazione::Danneggiato, m};
        return piano;
    };
    if (BlocchiEcu.size() < 16) {
        piano.motivo = "block table too short";
        return piano;
    }
    // The whole file, before anything of it is prepared.
    piano.controllo = ControllaFileConfigurazione(righe);
    if (piano.controllo.stato != StatoFileConfigurazione::Integro)
        return rifiutato("section " + piano.controllo.sezione + " is not whole");

    // Is the file current for this ECU?
    bool attuale = false;
    std::string fw;
    if (file.frame("[FW]", fw)) {
        const std::string idFile = fw.size() >= 35 ? fw.substr(11, 24) : fw.substr(std::min<size_t>(11, fw.size()));
        const std::string& grezzo0 = BlocchiEcu[0].RispostaGrezza;
        const std::string idEcu = grezzo0.size() > 6 ? grezzo0.substr(6, 24) : std::string();
        const int32_t numero = (static_cast<uint8_t>(fw[5]) << 8) | static_cast<uint8_t>(fw[6]);
        const bool uguali = idFile == idEcu;
        attuale = (TipoHardware == 0 ? !uguali : uguali) || numero >= SogliaVerNewMka;
    }
    if (!file.motivo.empty())
        return rifiutato(file.motivo);

    std::string f2, f3, f6;
    if (!file.frame("[BLK_2]", f2) || !file.frame("[BLK_3]", f3) || !file.frame("[BLK_6]", f6))
        return rifiutato(file.motivo.empty() ? "block sections missing" : file.motivo);

    // A default file the load takes sections from is checked whole, as the
    // file itself: half of a damaged default would reach the ECU.
    auto predefinito = [&](const std::string& percorsoDefault, std::vector<std::string>& righeDefault) {
        const ModBlck::FileTesto letto = LeggiFileConfigurazione(percorsoDefault);
        const ControlloFileConfigurazione c = ControllaFileConfigurazione(letto);
        if (c.stato != StatoFileConfigurazione::Integro) {
            piano.controllo = c;
            piano.controllo.predefinito = percorsoDefault;
            return false;
        }
        righeDefault = letto.righe;
        return true;
    };
    // Conversion of a file saved by another firmware: its sections come from
    // the fuel's default file, read once.
    if (!attuale && (backup || EcuVerNewMka != 0)) {
        std::vector<std::string> def;
        if (!predefinito(FileDefaultCarburante(), def))
            return rifiutato("default file not whole");
        BloccoEcu b15 = BlocchiEcu[15];
        ModBlck::DecodificaBlocco(f6, b15);
        int32_t d = 0;
        const int32_t v5 = ModBlck::ValoreOZero(b15, 5);
        if (LeggiSezioneInBlocco(15, def, "[BLK_6]", 5, d))
            imposta(b15, 5, (v5 & ~0xFF) | (v5 & 0x37) | (d & 0xC8));
        for (size_t i = 70; i <= 73; ++i)
            if (LeggiSezioneInBlocco(15, def, "[BLK_6]", static_cast<int32_t>(i), d))
                imposta(b15, i, d);
        imposta(b15, 47, LeggiIndiciConfigurazione(ModBlck::ValoreOZero(b15, 47)));
        std::string enc;
        ModBlck::CodificaBlocco(enc, b15);
        f6 = ModBlck::ComponiRisposta(0x6E, enc);

        BloccoEcu b3 = BlocchiEcu[3];
        ModBlck::DecodificaBlocco(f3, b3);
        if (LeggiSezioneInBlocco(3, def, "[BLK_3]", 50, d))
            imposta(b3, 50, (ModBlck::ValoreOZero(b3, 50) & ~0x08) | (d & 0x08));
        imposta(b3, 4, LeggiCorrezioniIniettori(ModBlck::ValoreOZero(b3, 4), (ModBlck::ValoreOZero(b3, 33) & 0x20) ? -1 : 0));
        enc.clear();
        ModBlck::CodificaBlocco(enc, b3);
        f3 = ModBlck::ComponiRisposta(0x0E, enc);

        std::string multiair;
        LeggiValoreSezione(def, "[COM_MULTIAIR]", multiair);
        file.sostituisci("[COM_MULTIAIR]", ecutext::hexToBytes(ecutext::trim(multiair)));
    }
    // Templates and the backup mark the sequence status as not acquired.
    if (modello || backup) {
        BloccoEcu b15 = BlocchiEcu[15];
        ModBlck::DecodificaBlocco(f6, b15);
        for (size_t i = 77; i <= 85; ++i)
            imposta(b15, i, ModBlck::ValoreOZero(b15, i) | 0x80);
        std::string enc;
        ModBlck::CodificaBlocco(enc, b15);
        f6 = ModBlck::ComponiRisposta(0x6E, enc);
    }
    {
        // The ECU keeps its own values 60..65, 68, 69 of block 15.
        BloccoEcu b15 = BlocchiEcu[15];
        ModBlck::DecodificaBlocco(f6, b15);
        for (size_t i : {60, 61, 62, 63, 64, 65, 68, 69})
            imposta(b15, i, ModBlck::ValoreOZero(BlocchiEcu[15], i));
        std::string enc;
        ModBlck::CodificaBlocco(enc, b15);
        f6 = ModBlck::ComponiRisposta(0x6E, enc);
    }

    std::string d2 = f2.substr(5, f2.size() - 6);
    if (d2.size() < 8)
        return rifiutato("section [BLK_2] too short");
    d2[0] = 0;
    d2[1] = 0;
    piano.flagObd = (d2[2] & 0x04) != 0;
    d2[2] = static_cast<char>(d2[2] & ~0x04);
    const bool bit20 = (d2[7] & 0x20) != 0;
    std::string d3 = f3.substr(5, f3.size() - 6);
    std::string d6 = f6.substr(5, f6.size() - 6);
    if (modello) {
        if (d3.size() < 22 || d6.size() < 28)
            return rifiutato("template block sections too short");
        const int32_t cilindri = ModBlck::ValoreBlocco(5, 6);
        if (cilindri >= 2 && cilindri <= 8)
            d3[0] = d3[1] = static_cast<char>(cilindri);
        d3[21] = 1;
        for (int k = 1; k <= 7; ++k)
            d3[static_cast<size_t>(21 - k)] = static_cast<uint8_t>(d3[0]) > k ? 1 : 0;
        for (int k = 0; k <= 7; ++k) {
            char& c = d6[static_cast<size_t>(20 + k)];
            c = cilindri > k ? 3 : 0;
            if (bit20)
                c = static_cast<char>(c & ~0x02);
        }
    }
    if (!lunghezzaBlocco(2, d2.size()) || !lunghezzaBlocco(3, d3.size()))
        return rifiutato("block sections of the wrong length");

    auto voce = [&](int32_t cmd, const std::string& payload, std::vector<int32_t> ops) {
        VoceCaricamento v;
        v.trama = ModBlck::ComponiPacchetto(ModBlck::kStartRichiesta, ModBlck::kIndirizzoEcu, cmd, payload);
        if (v.trama.empty())
            file.rifiuta("frame of command " + std::to_string(cmd));
        v.operazioni = std::move(ops);
        piano.voci.push_back(std::move(v));
    };
    auto speciale = [&](VoceCaricamento::Tipo t) {
        VoceCaricamento v;
        v.tipo = t;
        v.operazioni = {18};
        piano.voci.push_back(std::move(v));
    };
    // A block section whose data does not fit the block's layout would be
    // refused by the ECU half way through the load.
    auto bloccoVoce = [&](const std::string& nome, size_t indice, int32_t cmd, std::vector<int32_t> ops) {
        std::string d;
        if (!file.dati(nome, d))
            return;
        if (!lunghezzaBlocco(indice, d.size())) {
            file.rifiuta(nome);
            return;
        }
        voce(cmd, d, std::move(ops));
    };

    voce(0x10, d2, {18});
    voce(0x11, d3, {18});
    voce(0x6F, d6, {18});
    if (archivio)
        bloccoVoce("[BLK_DINST]", 17, 0x52, {18});
    std::string t;
    if (file.tabella("[TRisultExt]", 240, t)) {
        voce(0x68, std::string(1, '\0') + t.substr(0, 120), {18});
        voce(0x68, std::string(1, '\1') + t.substr(120), {18});
    }
    if (backup) {
        if (file.tabella("[TBenzExt]", 240, t)) {
            voce(0x89, std::string(1, '\0') + t.substr(0, 120), {18});
            voce(0x89, std::string(1, '\1') + t.substr(120), {18});
        }
    } else {
        speciale(VoceCaricamento::Tipo::Cancella87);
    }
    if (file.tabella("[BitBloccaMappa]", 30, t))
        voce(0x84, t, {18});
    speciale(VoceCaricamento::Tipo::Cancella86e88);
    std::string d;
    if (file.dati("[BLK_5]", d)) {
        if (d.size() != 16)
            file.rifiuta("[BLK_5]");
        else
            voce(0x32, d, {18});
    }
    for (size_t k = 0; k < ModBlck::kPezziMappa.size(); ++k) {
        const std::string nome = "[MAP_" + std::to_string(k) + "]";
        const auto& p = ModBlck::kPezziMappa[k];
        if (!file.dati(nome, d))
            continue;
        if (d.size() != static_cast<size_t>(p[1])) {
            file.rifiuta(nome);
            continue;
        }
        voce(0x13, std::string{static_cast<char>(p[0] & 0xFF), static_cast<char>(p[0] >> 8), static_cast<char>(p[1])} + d, {17, 18});
    }
    bloccoVoce("[RIT_COM]", 6, 0x3D, {18});
    bloccoVoce("[COM_GAS]", 8, 0x3A, {18, 53});
    bloccoVoce("[COM_RID]", 7, 0x39, {18, 53});
    bloccoVoce("[COM_PRESS]", 9, 0x3B, {18, 53});
    bloccoVoce("[COM_SMAG]", 13, 0x5E, {18, 53});
    if (EcuVerNewMka != 0 || (backup && !attuale))
        bloccoVoce("[COM_MULTIAIR]", 16, 0x77, {18, 53});
    bloccoVoce("[EMULA_LAMBDA]", 11, 0x42, {18});
    if (file.dati("[OBD_DATA]", d)) {
        if (d.size() > 24)
            d[24] = 0;
        if (!lunghezzaBlocco(12, d.size()))
            file.rifiuta("[OBD_DATA]");
        else
            voce(0x45, d, {18});
    }
    bloccoVoce("[OBD_DATA_DAT2]", 14, 0x63, {18});
    const char* vet[4] = {"[VET_RPM_0]", "[VET_RPM_1]", "[VET_TINJ_0]", "[VET_TINJ_1]"};
    const int vOff[4] = {0, 64, 0, 90}, vN[4] = {64, 64, 90, 90};
    for (size_t k = 0; k < 4; ++k) {
        if (!file.dati(vet[k], d))
            continue;
        if (d.size() != static_cast<size_t>(vN[k])) {
            file.rifiuta(vet[k]);
            continue;
        }
        voce(k < 2 ? 0x4C : 0x4F, std::string{static_cast<char>(vOff[k]), '\0', static_cast<char>(vN[k])} + d, {17, 18});
    }
    const std::string& id = BlocchiEcu[0].RispostaGrezza;
    std::vector<std::string> gpl;
    bool gplLetto = false;
    auto daGpl = [&](const std::string& nome) {
        if (!file.linea(nome).empty())
            return;
        if (!gplLetto) {
            gplLetto = true;
            if (!predefinito(FileDefaultGpl, gpl))
                file.rifiuta("default file not whole");
        }
        std::string l;
        LeggiValoreSezione(gpl, nome, l);
        file.sostituisci(nome, ecutext::hexToBytes(ecutext::trim(l)));
    };
    if (VersioneFirmwareMinima(id, "[TESTER]")) {
        daGpl("[OBD_DATA_DAT3]");
        bloccoVoce("[OBD_DATA_DAT3]", 19, 0x93, {18});
    }
    if (VersioneFirmwareMinima(id, "[CANC_ERR_SEL]")) {
        daGpl("[OBD_ERR]");
        bloccoVoce("[OBD_ERR]", 20, 0x9C, {18});
    }
    if (!file.motivo.empty())
        return rifiutato(file.motivo);
    piano.valido = true;
    return piano;
}

namespace {

using ModBlck::EsitoVerifica;
using ModBlck::SequenzaScrittura;
using Stato = ModBlck::StatoEcuDopoScrittura;

// The sections of a load: for each, the frame of the file and what the ECU
// held before (the write that would put it back), by the section's key.
struct Sezioni {
    std::map<std::string, std::string> file;
    std::map<std::string, std::string> prima;
    std::vector<std::string> ordine;  // keys in the order written
};

bool collegata() { return ModBlck::EcuCollegata(); }

// Which ECU the image was read from: its identity answer and its production
// record, so a load left to the next connection is never put back on
// another car's ECU plugged in meanwhile.
std::string ecuDellImmagine()
{
    using ModBlck::BlocchiEcu;
    std::string id = BlocchiEcu.empty() ? std::string() : BlocchiEcu[0].RispostaGrezza;
    if (BlocchiEcu.size() > 5 && BlocchiEcu[5].RispostaGrezza.size() >= 17)
        id += BlocchiEcu[5].RispostaGrezza.substr(5, 12);
    return id;
}

// A load whose link was lost once something of it had gone out: what the
// ECU holds is known only from a read, which the next connection makes.
struct CaricamentoNonVerificato {
    bool attivo = false;
    Sezioni z;
    std::string file;
    std::string ecu;
};
CaricamentoNonVerificato daVerificare;

// What of the file the ECU holds now, as `letture` read it; a section not
// read after its write may hold it.
std::vector<std::string> sezioniDelFile(const Sezioni& z, const std::map<std::string, std::string>& letture,
                                        const SequenzaScrittura& seq)
{
    std::vector<std::string> nuove;
    for (const std::string& k : z.ordine) {
        const std::string& f = z.file.at(k);
        const auto l = letture.find(k);
        const bool scritta = !seq.UltimaScrittura(k).empty();
        const bool tiene = l == letture.end() ? scritta : ModBlck::ScritturaPresa(f, l->second);
        const auto p = z.prima.find(k);
        const bool comePrima = l != letture.end() && p != z.prima.end() && !p->second.empty() &&
                               ModBlck::ScritturaPresa(p->second, l->second);
        if (tiene && !comePrima) {
            const std::string s = ModBlck::SezioneDiScrittura(f);
            if (std::find(nuove.begin(), nuove.end(), s) == nuove.end())
                nuove.push_back(s);
        }
    }
    return nuove;
}

// The sections of the file the ECU does not hold, as `letture` read them.
std::vector<std::string> nonPrese(const Sezioni& z, const std::map<std::string, std::string>& letture)
{
    std::vector<std::string> sezioni;
    for (const std::string& k : z.ordine) {
        const auto l = letture.find(k);
        if (l != letture.end() && ModBlck::ScritturaPresa(z.file.at(k), l->second))
            continue;
        const std::string s = ModBlck::SezioneDiScrittura(z.file.at(k));
        if (std::find(sezioni.begin(), sezioni.end(), s) == sezioni.end())
            sezioni.push_back(s);
    }
    return sezioni;
}

// The load did not take: the ECU's working memory goes back on what it held
// before, section by section, and is read back so. A restart during this
// takes what came before it: once more then. Where that cannot be done, the
// ECU runs on a mix, and the result names what of the file it holds.
void rimetti(const Sezioni& z, SequenzaScrittura& seq, EsitoVerifica& v)
{
    std::map<std::string, std::string> letture;
    // Whatever the way out, the image takes what was read last: the pages
    // show what the ECU holds before the box says what it runs on.
    struct Immagine {
        std::map<std::string, std::string>& l;
        ~Immagine()
        {
            for (const auto& [k, r] : l)
                ModBlck::ImmagineDaLettura(k, r);
        }
    } immagine{letture};
    for (int giro = 0; giro < 2 && collegata(); ++giro) {
        SequenzaScrittura rip;
        bool letto = true;
        for (const std::string& k : z.ordine) {
            const auto p = z.prima.find(k);
            if (p == z.prima.end() || p->second.empty())
                continue;
            if (ModBlck::InviaTramaEcu(k) != 0) {
                letto = false;
                break;
            }
            letture[k] = ModPipe::UltimaRisposta;
            if (ModBlck::ScritturaPresa(p->second, letture[k]))
                continue;
            if (ModBlck::InviaTramaEcu(p->second) != 0) {
                letto = false;
                break;
            }
            letture.erase(k);
        }
        if (!letto)
            break;
        EsitoVerifica e;
        std::map<std::string, std::string> dopo;
        const bool tornata = rip.Rileggi(e, &dopo);
        for (const auto& [k, r] : dopo)
            letture[k] = r;
        if (tornata && rip.Silenzi() == 0) {
            v.stato = Stato::Precedente;
            v.sezioni = nonPrese(z, letture);
            return;
        }
    }
    // A link lost on the way is the callers' to judge.
    v.sezioni = nonPrese(z, letture);
    v.sezioniNuove = sezioniDelFile(z, letture, seq);
    v.stato = v.sezioniNuove.empty() && !letture.empty() ? Stato::Precedente : Stato::Mista;
}

// Block 2 read, changed and written back: the image takes what was read.
bool riscriviBlocco2(const std::function<void(BloccoEcu&)>& cambia)
{
    if (ModBlck::LeggiBloccoDaEcu(2) != 0)
        return false;
    BloccoEcu b2 = BlocchiEcu[2];
    cambia(b2);
    std::string enc;
    ModBlck::CodificaBlocco(enc, b2);
    return ModBlck::InviaComandoSemplice(0x10, enc) == 0;
}

// The block-2 writes after the save: the OBD flag the file had (the ECU
// saved with it off), then the caller's own, after a short pause.
bool dopoIlSalvataggio(const PianoCaricamento& piano, const std::vector<std::vector<ParametroScrittura>>& modifiche)
{
    if (piano.flagObd && !riscriviBlocco2([](BloccoEcu& b) { imposta(b, 2, ModBlck::ValoreOZero(b, 2) | 0x04); }))
        return false;
    if (!modifiche.empty())
        ModBlck::Pausa(50000);
    for (const auto& lista : modifiche)
        if (!riscriviBlocco2([&lista](BloccoEcu& b) { ModBlck::ApplicaListaAValori(b, lista); }))
            return false;
    return true;
}

bool inviaPiano(const PianoCaricamento& piano, const std::string& percorso, bool& iniziato,
                const std::vector<std::vector<ParametroScrittura>>& dopo)
{
    EsitoVerifica& v = UltimaVerifica;
    ModBlck::ModoDiretto modo;
    if (modo.Esito() != 0)
        return false;
    SequenzaScrittura seq;
    auto perOperazione = [](const VoceCaricamento& x) {
        return std::find(x.operazioni.begin(), x.operazioni.end(), OperazioneRichiesta) != x.operazioni.end();
    };

    // What the ECU holds of every section the load writes, read just before:
    // the configuration it goes back on when the load does not take.
    Sezioni z;
    for (const VoceCaricamento& x : piano.voci) {
        if (!perOperazione(x) || x.tipo != VoceCaricamento::Tipo::Trama)
            continue;
        const std::string k = ModBlck::ChiaveScrittura(x.trama);
        if (k.empty())
            continue;
        if (z.file.find(k) == z.file.end())
            z.ordine.push_back(k);
        z.file[k] = x.trama;
        if (z.prima.count(k))
            continue;
        if (ModBlck::InviaTramaEcu(k) != 0) {
            v.letturaFallita = true;
            v.nullaInviato = true;
            v.eseguita = true;
            v.stato = Stato::Precedente;
            return false;
        }
        z.prima[k] = ModBlck::TramaDaLettura(x.trama, ModPipe::UltimaRisposta);
    }
    // A restart while it was read: nothing is written on reads in doubt.
    if (seq.Silenzi() != 0) {
        v.eseguita = true;
        v.riavvio = true;
        v.stato = Stato::Precedente;
        return false;
    }

    auto nonPresa = [&]() {
        if (collegata()) {
            v.eseguita = true;
            // A silence the ECU answered after: it may have restarted.
            v.riavvio = v.riavvio || seq.Silenzi() != 0;
            rimetti(z, seq, v);
        }
        if (collegata())
            return false;
        v.sezioniNuove.clear();
        v.stato = Stato::Precedente;
        // Lost once something went out: whether the request the link went
        // on took, and whether the ECU restarted since, only a read tells.
        if (!seq.Chiavi().empty()) {
            v.stato = Stato::DaRileggere;
            daVerificare = {true, z, percorso, ecuDellImmagine()};
        }
        return false;
    };
    for (const VoceCaricamento& x : piano.voci) {
        if (!perOperazione(x))
            continue;
        int r = 0;
        iniziato = true;
        switch (x.tipo) {
        case VoceCaricamento::Tipo::Trama: r = ModBlck::InviaTramaEcu(x.trama); break;
        case VoceCaricamento::Tipo::Cancella87: r = ModBlck::InviaComandoEcu87(); break;
        case VoceCaricamento::Tipo::Cancella86e88:
            r = ModBlck::InviaComandoEcu86();
            if (r == 0)
                r = ModBlck::InviaComandoEcu88();
            break;
        }
        if (r != 0) {
            v.letturaFallita = !collegata();
            return nonPresa();
        }
    }
    if (OperazioneRichiesta == 18) {
        const bool chiusa = ModBlck::InviaComandoEcu1E() == 0 && (!piano.modello || ModBlck::InviaComandoEcu1D() == 0) &&
                            ModBlck::InviaComandoEcu3F() == 0 && ModBlck::InviaComandoEcu40() == 0 &&
                            ModBlck::InviaComandoSemplice(0x14) == 0;
        if (chiusa)
            ModBlck::Pausa(250000);
        if (!chiusa || ModBlck::LeggiBloccoDaEcu(4) != 0) {
            v.letturaFallita = !collegata();
            return nonPresa();
        }
    }
    // Only what the ECU gives back as written, with no restart anywhere
    // since the first read, is saved to its flash: a save would make a
    // mixture its configuration for good.
    if (seq.Silenzi() != 0 || !seq.Rileggi(v))
        return nonPresa();
    v.sezioni.clear();

    if (ModBlck::ImpostaAttesaBridge(ModBlck::AttesaLungaMs()) != 0)
        return nonPresa();
    const size_t primaDelSalvataggio = seq.Silenzi();
    const bool salvato = ModBlck::InviaComandoSemplice(0x15) == 0;
    // The long wait must not outlive the save, whatever became of it.
    ModBlck::ImpostaAttesaBridge(ModBlck::AttesaNormaleMs());
    if (!salvato) {
        // Lost during the save: the working memory holds the file (it was
        // read back so), the flash perhaps not.
        v.letturaFallita = true;
        v.stato = Stato::Sconosciuta;
        return false;
    }
    v.salvata = true;
    // A save that met a silence may have met a restart, and its second try
    // then saved what the ECU came back with: the reads below tell.
    const bool salvataggioInDubbio = seq.Silenzi() != primaDelSalvataggio;

    // From the save on, the flash holds what the working memory held at the
    // save, and a restart brings back just that: the reads after it tell
    // what both hold. The writes after the save go again after a restart.
    for (int giro = 0; giro < 2; ++giro) {
        const size_t silenzi = seq.Silenzi();
        EsitoVerifica dopoSalvataggio;
        if (!dopoIlSalvataggio(piano, dopo) || !seq.Rileggi(dopoSalvataggio)) {
            if (!dopoSalvataggio.letturaFallita && collegata() && seq.Silenzi() != silenzi)
                continue;
            if (!collegata()) {
                v.letturaFallita = true;
                v.stato = salvataggioInDubbio ? Stato::Sconosciuta : Stato::Salvata;
                return false;
            }
            v.sezioni = dopoSalvataggio.sezioni;
            if (salvataggioInDubbio)
                return nonPresa();
            v.stato = Stato::Salvata;
            return false;
        }
        if (seq.Silenzi() != silenzi)
            continue;
        v.stato = Stato::Scritta;
        return modo.Ripristina() == 0;
    }
    // Restarted again and again after the save: the flash has the file.
    v.riavvio = true;
    v.stato = salvataggioInDubbio ? Stato::Sconosciuta : Stato::Salvata;
    return false;
}

}  // namespace

bool VerificaCaricamentoRiletto(std::string& file)
{
    if (!daVerificare.attivo || !collegata())
        return false;
    // Another ECU than the one the load was cut on: nothing of it is its.
    if (ecuDellImmagine() != daVerificare.ecu) {
        daVerificare = {};
        return false;
    }
    const CaricamentoNonVerificato d = std::exchange(daVerificare, {});
    file = d.file;
    EsitoVerifica& v = UltimaVerifica;
    v = {};
    v.eseguita = true;
    ModBlck::ModoDiretto modo;
    SequenzaScrittura seq;
    if (modo.Esito() == 0)
        rimetti(d.z, seq, v);
    if (modo.Esito() != 0 || !collegata()) {
        // Gone again: the connection after this one tries once more.
        v.stato = Stato::DaRileggere;
        v.letturaFallita = true;
        daVerificare = d;
    }
    return true;
}

void DimenticaCaricamentoDaVerificare() { daVerificare = {}; }

bool ScriviFileSuEcu(const std::string& percorso, bool archivio)
{
    bool iniziato = false;
    return ScriviFileSuEcu(percorso, archivio, iniziato);
}

bool ScriviFileSuEcu(const std::string& percorso, bool archivio, bool& iniziato)
{
    return ScriviFileSuEcu(percorso, archivio, iniziato, {});
}

bool ScriviFileSuEcu(const std::string& percorso, bool archivio, bool& iniziato,
                     const std::vector<std::vector<ParametroScrittura>>& bloccoDueDopo)
{
    iniziato = false;
    UltimoFileRifiutato = {};
    UltimaVerifica = {};
    // One read: the lines checked are the lines every request is made of.
    const ModBlck::FileTesto file = LeggiFileConfigurazione(percorso);
    if (file.esito == ModBlck::FileTesto::Esito::Mancante)
        return false;
    const PianoCaricamento piano = PreparaCaricamento(file, percorso, archivio);
    // Checked before the engine is moved off gas: a refused file changes
    // nothing at all.
    if (!piano.valido) {
        UltimoFileRifiutato = piano.controllo;
        return false;
    }
    bool commutato = false;
    if (ModBlck::ValoreBlocco(2, 1) != 0) {
        if (!ModBlck::InvertiComandoCommutazione())
            return false;
        commutato = true;
    }
    ModBlck::DimenticaMappaConfermata();
    const bool ok = inviaPiano(piano, percorso, iniziato, bloccoDueDopo);
    // Back to gas whether the load went through or not: the car must not be
    // left on petrol by a failed load.
    if (commutato)
        ModBlck::InvertiComandoCommutazione();
    // A whole configuration now in the ECU as written: whatever was kept
    // against its loss is older than it.
    if (ok && OperazioneRichiesta == 18 && ConfigurazioneVerificata)
        ConfigurazioneVerificata();
    return ok;
}

}  // namespace ModMain
