// Pending edits: the rule by which a list changes a block's values.
#include "ecu/EcuText.h"
#include "ecu/ModBlck.h"

namespace ModBlck {

std::vector<ParametroScrittura> ListaVuota()
{
    return {ParametroScrittura{0, -1, 0}};
}

void ApplicaListaAValori(BloccoEcu& blocco, const std::vector<ParametroScrittura>& lista)
{
    for (const ParametroScrittura& e : lista) {
        // Skipped entries, and edits of a value the block does not have.
        if (e.Indice < 0 || static_cast<size_t>(e.Indice) >= blocco.Valori.size())
            continue;
        int32_t& v = blocco.Valori[static_cast<size_t>(e.Indice)];
        if (e.Maschera < 1)
            v = e.Valore;
        else if (e.Valore != 0)
            v |= e.Maschera;
        else
            v &= ~e.Maschera;
    }
}

void ApplicaModifiche(BloccoEcu& blocco, std::vector<ParametroScrittura>& lista)
{
    ApplicaListaAValori(blocco, lista);
    // The visible page shows the result even when nothing changed.
    if (AggiornaPaginaDopoModifiche)
        AggiornaPaginaDopoModifiche();
}

void ApplicaModificheOffline(BloccoEcu& blocco, std::vector<ParametroScrittura>& lista, int32_t comando)
{
    ApplicaModifiche(blocco, lista);
    lista = ListaVuota();
    blocco.RispostaGrezza = ComponiRispostaBlocco(blocco, comando);
}

int32_t ComandoLettura(const BloccoEcu& blocco)
{
    const std::string frame = ecutext::hexToBytes(ecutext::trim(blocco.Richiesta));
    if (frame.size() < 5)
        return -1;
    return static_cast<uint8_t>(frame[3]);
}

void LimitaMascheraIniettori()
{
    uint8_t& maschera = ByteConfigurazione[14];
    if (maschera == 0)
        return;
    const int32_t n = ValoreBlocco(3, 1);
    if (n >= 1 && n <= 7)
        maschera = static_cast<uint8_t>(maschera & ((1u << n) - 1u));
}

}  // namespace ModBlck
