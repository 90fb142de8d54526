#pragma once
// The parts catalogues of the configuration INI (injector models, gas-level
// sensors, lambda sensors, temperature sensors), the single settings read
// with them, and the lookups the pages use on them.
#include <cstdint>
#include <string>
#include <vector>

struct ModelloIniettore {
    std::string Nome;
    int32_t Id = 0;
    int32_t ValoreB3_6 = 0;
    int32_t ValoreB3_7 = 0;
    int32_t ValoreB3_8 = 0;
    int32_t ValoreTaratura1 = 0;
    int32_t ValoreTaratura2 = 0;
    int32_t ValoreB3_36 = 0;
    int32_t ValoreB15_0 = 0;
    int32_t TipoGas = 0;  // 0 both fuels, 1 LPG, 2 CNG
};

struct ModelloSensoreLivello {
    std::string Nome;
    int32_t Soglie[6] = {};
    int32_t Id = 0;
    int32_t ValoreB3_26 = 0;
    int32_t Elenco = 0;  // 0 both lists, 1 the first only, 2 the second only
};

struct ModelloSondaLambda {
    std::string Nome;
    int32_t Id = 0;
    int32_t ScalaInizio = 0;
    int32_t ScalaFine = 0;
    int32_t Soglie[4] = {};
};

struct ModelloSensoreTemperatura {
    std::string Nome;
    int32_t Id = 0;
    int32_t Codice = 0;
};

struct VoceCombo {
    std::string Nome;
    int32_t Valore = 0;
};

namespace ModBlck {

// Each list holds one blank row when its catalogue is absent.
inline std::vector<ModelloIniettore> TabellaIniettori(1);
inline std::vector<ModelloSensoreLivello> TabellaSensoriLivello(1);     // hardware generation 0
inline std::vector<ModelloSensoreLivello> TabellaSensoriLivelloMkb(1);  // generations 1 and 2
inline std::vector<ModelloSondaLambda> TabellaSondeLambda(1);
inline std::vector<ModelloSensoreTemperatura> TabellaSensoriTemperatura(1);

inline std::vector<VoceCombo> ElencoVociCombo(1);

// -1 when the adaptation window is to be offered before map edits.
inline int16_t FinestraDisabilitaAdattamento = 0;

// Reads the catalogues and the single settings from the configuration INI's
// lines. The default-file paths become ModMain::PercorsoBase followed by the
// line after "[Path Default]" / "[Path Default CNG]" when present. Never
// stops on a bad file: each failing step is reported in a "Config sensor
// error" box (a few at most) and the field keeps its value.
void LeggiTipo_Inj_SensLevel_Lambda(const std::vector<std::string>& righe);

// Index of the first row whose Id is the id, else -1.
int32_t TrovaIndiceTipo(const std::vector<ModelloSensoreLivello>& elenco, int16_t id);
int32_t TrovaIndiceSonda(int16_t id);

// Rebuilds ElencoVociCombo from a "|" list of names and one of values; the
// single item ("no", 0) when either holds no "|". Missing values are 0.
void RiempiElencoCombo(const std::string& nomi, const std::string& valori);

}  // namespace ModBlck

namespace ModMain {

// The value translated by the "[CorrInjSTART]" table of the configuration
// INI (RigheConfigSc; fuel flag -1: the CNG column), or the value itself.
int32_t LeggiCorrezioniIniettori(int32_t valore, int16_t metano);
// The value translated by its "[CfgIndexSTART]" table, or the value itself.
int32_t LeggiIndiciConfigurazione(int32_t valore);

// The same on a given line list.
int32_t LeggiCorrezioniIniettori(const std::vector<std::string>& righe, int32_t valore, int16_t metano);
// The value translated by the "[CfgIndexSTART]" table, or the value itself.
int32_t LeggiIndiciConfigurazione(const std::vector<std::string>& righe, int32_t valore);

}  // namespace ModMain
