// Type lists of the configuration INI.
#include "ecu/ModBlckTipi.h"

#include "core/ConfigIni.h"
#include "core/MessageBoxSink.h"
#include "core/ModMain.h"
#include "ecu/EcuText.h"
#include "ecu/LiveData.h"

namespace ModBlck {

namespace {

// A broken file must not bury the user under boxes: the first few failures
// are shown, the rest only skipped.
constexpr int kMaxMessaggi = 3;

class Lettore {
public:
    explicit Lettore(const std::vector<std::string>& righe) : righe_(righe) {}

    void errore(const std::string& descrizione)
    {
        if (++errori_ > kMaxMessaggi)
            return;
        msgbox::show(msgbox::Icon::Critical, "Config sensor error",
                     "LeggiTipo_Inj_SensLevel_Lambda: " + descrizione);
    }

    // Line i trimmed, or nullptr (and the error) when the file has no line i.
    const std::string* riga(size_t i)
    {
        if (i >= righe_.size()) {
            errore("Subscript out of range");
            return nullptr;
        }
        return &righe_[i];
    }

    void testo(size_t i, std::string& dest)
    {
        if (const std::string* r = riga(i))
            dest = ecutext::trim(*r);
    }

    // False (the field unchanged) when the line is missing or no number.
    bool numero(size_t i, int32_t& dest)
    {
        const std::string* r = riga(i);
        if (!r)
            return false;
        auto n = ecutext::toInt32(*r);
        if (!n) {
            errore("Type mismatch");
            return false;
        }
        dest = *n;
        return true;
    }

    // The id of a section line: the `cifre` characters before the last.
    int32_t idSezione(const std::string& linea, size_t cifre, bool segnala)
    {
        if (linea.size() >= cifre + 1)
            if (auto n = ecutext::toInt32(linea.substr(linea.size() - 1 - cifre, cifre)))
                return *n;
        if (segnala)
            errore("Type mismatch");
        return -1;
    }

private:
    const std::vector<std::string>& righe_;
    int errori_ = 0;
};

bool iniziaCon(const std::string& s, const char* prefisso)
{
    return s.rfind(prefisso, 0) == 0;
}

// Grows the list by one row and gives the row before the last (the list
// always ends with a spare row while it is read).
template <class T>
T& nuovaRiga(std::vector<T>& elenco)
{
    elenco.emplace_back();
    return elenco[elenco.size() - 2];
}

template <class T>
void togliRiserva(std::vector<T>& elenco)
{
    if (elenco.size() >= 2)
        elenco.pop_back();
}

void leggiLivello(Lettore& l, size_t i, ModelloSensoreLivello& m, int32_t elenco)
{
    l.testo(i + 1, m.Nome);
    l.numero(i + 2, m.Id);
    for (size_t k = 0; k < 6; ++k)
        l.numero(i + 3 + k, m.Soglie[k]);
    l.numero(i + 9, m.ValoreB3_26);
    m.Elenco = elenco;
}

}  // namespace

void LeggiTipo_Inj_SensLevel_Lambda(const std::vector<std::string>& righe)
{
    TabellaIniettori.assign(1, ModelloIniettore{});
    TabellaSensoriLivello.assign(1, ModelloSensoreLivello{});
    TabellaSensoriLivelloMkb.assign(1, ModelloSensoreLivello{});
    TabellaSondeLambda.assign(1, ModelloSondaLambda{});
    TabellaSensoriTemperatura.assign(1, ModelloSensoreTemperatura{});

    Lettore l(righe);
    size_t i = 0;
    while (i < righe.size()) {
        const std::string& linea = righe[i];
        if (iniziaCon(linea, "[InjType_")) {
            const int32_t id = l.idSezione(linea, 3, true);
            ModelloIniettore& m = nuovaRiga(TabellaIniettori);
            m.Id = id;
            l.testo(i + 1, m.Nome);
            // Lines 3 and 4, and 6 and 7, fill the fields crosswise.
            l.numero(i + 2, m.ValoreB3_6);
            l.numero(i + 3, m.ValoreB3_8);
            l.numero(i + 4, m.ValoreB3_7);
            l.numero(i + 5, m.ValoreTaratura1);
            l.numero(i + 6, m.ValoreB3_36);
            l.numero(i + 7, m.ValoreTaratura2);
            l.numero(i + 8, m.ValoreB15_0);
            l.numero(i + 9, m.TipoGas);
            i += 8;
        } else if (iniziaCon(linea, "[GasLevel_")) {
            // The number in the section line is not kept: the row's id is line 2.
            int32_t elenco = -1;
            if (!l.numero(i + 10, elenco))
                elenco = -1;  // no usable selector: the model goes in neither list
            if (elenco == 0 || elenco == 1)
                leggiLivello(l, i, nuovaRiga(TabellaSensoriLivello), elenco);
            if (elenco == 0 || elenco == 2)
                leggiLivello(l, i, nuovaRiga(TabellaSensoriLivelloMkb), elenco);
            i += 10;
        } else if (iniziaCon(linea, "[Lambda_")) {
            const int32_t id = l.idSezione(linea, 2, true);
            ModelloSondaLambda& m = nuovaRiga(TabellaSondeLambda);
            m.Id = id;
            l.testo(i + 1, m.Nome);
            l.numero(i + 2, m.ScalaInizio);
            l.numero(i + 3, m.ScalaFine);
            for (size_t k = 0; k < 4; ++k)
                l.numero(i + 4 + k, m.Soglie[k]);
            i += 7;
        } else if (iniziaCon(linea, "[SensTemp_")) {
            const int32_t id = l.idSezione(linea, 2, true);
            ModelloSensoreTemperatura& m = nuovaRiga(TabellaSensoriTemperatura);
            m.Id = id;
            l.testo(i + 1, m.Nome);
            l.numero(i + 2, m.Codice);
            i += 2;
        } else if (linea == "[SommaTempoInj_usec]") {
            if (const std::string* r = l.riga(i + 1)) {
                std::string t = *r;
                for (char& c : t)
                    if (c == ',')
                        c = '.';
                if (auto v = ecutext::toDouble(t))
                    SommaTempoIniezione = static_cast<float>(*v);
                else
                    l.errore("Type mismatch");
            }
        }
        if (i >= righe.size())
            break;
        const std::string& vecchia = righe[i];
        ++i;
        if (vecchia == "[Path Default]" || vecchia == "[Path Default CNG]" ||
            vecchia == "[FinestraDisabilitaProcessoAdattativo]") {
            const std::string* valore = l.riga(i);
            if (!valore)
                continue;
            // The file names a path under the base folder with Windows
            // separators ("\lng\...").
            std::string relativo = *valore;
            for (char& c : relativo)
                if (c == '\\')
                    c = '/';
            if (vecchia == "[Path Default]")
                ModMain::FileDefaultGpl = ModMain::PercorsoBase + relativo;
            else if (vecchia == "[Path Default CNG]")
                ModMain::FileDefaultMetano = ModMain::PercorsoBase + relativo;
            else
                FinestraDisabilitaAdattamento = ecutext::toInt32(*valore) == 1 ? -1 : 0;
        }
    }

    togliRiserva(TabellaIniettori);
    togliRiserva(TabellaSensoriLivello);
    togliRiserva(TabellaSensoriLivelloMkb);
    togliRiserva(TabellaSondeLambda);
    togliRiserva(TabellaSensoriTemperatura);
}

int32_t TrovaIndiceTipo(const std::vector<ModelloSensoreLivello>& elenco, int16_t id)
{
    for (size_t k = 0; k < elenco.size(); ++k)
        if (elenco[k].Id == id)
            return static_cast<int32_t>(k);
    return -1;
}

int32_t TrovaIndiceSonda(int16_t id)
{
    for (size_t k = 0; k < TabellaSondeLambda.size(); ++k)
        if (TabellaSondeLambda[k].Id == id)
            return static_cast<int32_t>(k);
    return -1;
}

void RiempiElencoCombo(const std::string& nomi, const std::string& valori)
{
    if (nomi.find('|') == std::string::npos || valori.find('|') == std::string::npos) {
        ElencoVociCombo.assign(1, VoceCombo{"no", 0});
        return;
    }
    const std::vector<std::string> n = ecutext::split(nomi, '|');
    const std::vector<std::string> v = ecutext::split(valori, '|');
    ElencoVociCombo.assign(n.size(), VoceCombo{});
    for (size_t k = 0; k < n.size(); ++k) {
        ElencoVociCombo[k].Nome = ecutext::trim(n[k]);
        if (k < v.size())
            ElencoVociCombo[k].Valore = ecutext::toInt32(v[k]).value_or(0);
    }
}

}  // namespace ModBlck

namespace ModMain {

namespace {

// The rows between the start and end keys (trimmed lines), each split at "|"
// into numbers; a row with too few fields or a field that is no number is
// left out. The first row is always the row of zeros.
std::vector<std::vector<int32_t>> tabellaTraduzione(const std::vector<std::string>& righe, const char* inizio,
                                                    const char* fine, size_t campi)
{
    std::vector<std::vector<int32_t>> tab{std::vector<int32_t>(campi, 0)};
    size_t i = 0;
    while (i < righe.size() && ecutext::trim(righe[i]) != inizio)
        ++i;
    if (i >= righe.size())
        return tab;
    bool primaRiga = true;
    for (++i; i < righe.size(); ++i) {
        const std::string t = ecutext::trim(righe[i]);
        if (t == fine)
            break;
        std::vector<std::string> f = ecutext::split(t, '|');
        if (f.size() < campi)
            continue;
        std::vector<int32_t> riga(campi);
        bool ok = true;
        for (size_t k = 0; k < campi && ok; ++k) {
            auto n = ecutext::toInt32(f[k]);
            ok = n.has_value();
            if (ok)
                riga[k] = *n;
        }
        if (!ok)
            continue;
        // The table's rows replace the starting row of zeros.
        if (primaRiga) {
            tab.clear();
            primaRiga = false;
        }
        tab.push_back(std::move(riga));
    }
    return tab;
}

}  // namespace

int32_t LeggiCorrezioniIniettori(const std::vector<std::string>& righe, int32_t valore, int16_t metano)
{
    for (const auto& r : tabellaTraduzione(righe, "[CorrInjSTART]", "[CorrInjEND]", 3))
        if (r[0] == valore)
            return metano == -1 ? r[2] : r[1];
    return valore;
}

int32_t LeggiIndiciConfigurazione(const std::vector<std::string>& righe, int32_t valore)
{
    for (const auto& r : tabellaTraduzione(righe, "[CfgIndexSTART]", "[CfgIndexEND]", 2))
        if (r[0] == valore)
            return r[1];
    return valore;
}

int32_t LeggiCorrezioniIniettori(int32_t valore, int16_t metano)
{
    return LeggiCorrezioniIniettori(RigheConfigSc, valore, metano);
}

int32_t LeggiIndiciConfigurazione(int32_t valore)
{
    return LeggiIndiciConfigurazione(RigheConfigSc, valore);
}

}  // namespace ModMain
