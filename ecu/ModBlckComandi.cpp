// Handshakes on the settings blocks (changeover command, injector test), the
// injection-sequence acquisition and a few small image helpers.
#include <algorithm>

#include "core/ModMain.h"
#include "core/ModPipe.h"
#include "ecu/EcuText.h"
#include "ecu/GlobaliProcedure.h"
#include "ecu/ModBlckImmagine.h"
#include "ecu/ModBlckProcedure.h"

namespace ModBlck {

namespace {

// An index outside the block's layout reads as 0 here and is ignored by imposta, so a short layout
// causes no out-of-range access. A 0 can therefore mean a stored 0 or a value the block does not
// have.
int32_t val(const BloccoEcu& b, int i) { return i >= 0 && static_cast<size_t>(i) < b.Valori.size() ? b.Valori[static_cast<size_t>(i)] : 0; }
void imposta(BloccoEcu& b, int i, int32_t v)
{
    if (i >= 0 && static_cast<size_t>(i) < b.Valori.size())
        b.Valori[static_cast<size_t>(i)] = v;
}

// Working on a copy keeps the shared table unchanged during the exchange. A block the table lacks
// gives a default BloccoEcu.
BloccoEcu copiaBlocco(size_t i) { return i < BlocchiEcu.size() ? BlocchiEcu[i] : BloccoEcu{}; }

// Reads a block with its direct read command into a working copy.
bool leggi(int32_t comando, BloccoEcu& copia)
{
    if (InviaComandoSemplice(comando) != 0)
        return false;
    DecodificaBlocco(ModPipe::UltimaRisposta, copia);
    return true;
}

bool scrivi(int32_t comando, const BloccoEcu& copia)
{
    std::string enc;
    CodificaBlocco(enc, copia);
    return InviaComandoSemplice(comando, enc) == 0;
}

}  // namespace

// Switches the request in value 0 of block 2 between 0 and 3. Bit 0 of value 2 is raised first if
// it was clear, and flipped back after the request has been written. A failed read or write
// returns false at once, and the results stay in local copies: BlocchiEcu is not updated here.
bool InvertiComandoCommutazione()
{
    BloccoEcu b2 = copiaBlocco(2), b3 = copiaBlocco(3);
    ModoDiretto modo;
    if (modo.Esito() != 0)
        return false;
    if (!leggi(0x0D, b2) || !leggi(0x0E, b3))
        return false;
    // Values 0,0 give target 3, and so does 3,0 when value 16 of block 3 is 1. Other states give
    // 0, for example 3,3.
    const int32_t obiettivo =
        ((val(b2, 0) == 0 && val(b2, 1) == 0) || (val(b2, 0) == 3 && val(b2, 1) == 0 && val(b3, 16) == 1)) ? 3 : 0;
    const int32_t s = val(b2, 2) & 1;
    if (s == 0) {
        imposta(b2, 2, val(b2, 2) | 1);
        if (!scrivi(0x10, b2))
            return false;
    }
    Pausa(500000);
    if (!leggi(0x0D, b2) || !leggi(0x0E, b3))
        return false;
    // The second read has replaced b2, so the request is written over what the ECU now reports
    // rather than over the earlier copy.
    const int32_t bitLetto = val(b2, 2) & 1;
    imposta(b2, 0, obiettivo);
    if (!scrivi(0x10, b2))
        return false;
    Pausa(500000);
    // If the bit was 0 and now reads 1, value 1 is polled up to eight times for the target before
    // the bit is flipped back. Running out of polls is not an error. If the bit was already 1 and
    // still is, this part is skipped.
    if (bitLetto != s) {
        for (int i = 0; i < 8; ++i) {
            Pausa(250000);
            if (!leggi(0x0D, b2))
                return false;
            if (val(b2, 1) == obiettivo)
                break;
        }
        Pausa(500000);
        imposta(b2, 2, val(b2, 2) ^ 1);
        if (!scrivi(0x10, b2))
            return false;
    }
    // The exchange succeeded and its result stands; a failed restore has
    // raised the reconnect request.
    modo.Ripristina();
    return true;
}

// Moves the injector states held in block 3 towards the requested value, in steps chosen from what
// the ECU reports. Command 1 addresses one injector, command 2 the first n. On success the block
// is read once more and published in BlocchiEcu[3]; an earlier failure leaves that entry as it
// was.
bool EseguiTestIniettore()
{
    if (ComandoIniettori == 0)
        return false;
    // The command is consumed by every run, so it is carried out at most once.
    const uint8_t comandoIniettori = ComandoIniettori;
    const int16_t voluto = ValoreIniettore;
    ComandoIniettori = 0;
    ValoreIniettore = -1;
    // Injector states are stored downwards from value 16: injector 0 is at 16, injector 2 at 14,
    // injector 7 at 9. The cap at 7 keeps k from going below 9.
    const int k = 16 - std::min<int>(IniettoreScelto, 7);
    // For command 2 the same number is a count, hence the cap at 8: a 4 covers values 16 down to
    // 13.
    const int n = std::min<int>(IniettoreScelto, 8);

    BloccoEcu b2 = copiaBlocco(2);
    ModoDiretto modo;
    if (modo.Esito() != 0)
        return false;
    BloccoEcu r = copiaBlocco(3);
    if (!leggi(0x0D, b2) || !leggi(0x0E, r))
        return false;
    // r keeps the state as first read, while w collects the changes and is overwritten by each
    // reread in conferma.
    BloccoEcu w = r;
    if (comandoIniettori == 2) {
        const auto& p = ValoriBlocco3Cilindri;
        // Prepared values replace those just read. Where the prepared list is shorter, or empty,
        // the ECU's own value stays.
        auto da = [&](int i) { return i >= 0 && static_cast<size_t>(i) < p.size() ? p[static_cast<size_t>(i)] : val(w, i); };
        for (int i : {0, 1, 3})
            imposta(w, i, da(i));
        // Covers two groups of eight values, 9 to 16 and 17 to 24.
        for (int i = 0; i <= 7; ++i) {
            imposta(w, 16 - i, da(16 - i));
            imposta(w, 24 - i, da(24 - i));
        }
    }
    auto conferma = [&]() {
        // Rereads the block until state k is 3, at most 22 times. Running out of tries also
        // returns true; false means a failed read. A caller that needs state 3 must test w again.
        for (int i = 0;; ++i) {
            Pausa(150000);
            if (!leggi(0x0E, w))
                return false;
            if (val(w, k) == 3 || i > 20)
                return true;
        }
    };
    if (val(b2, 1) == 3) {
        if (voluto == 0) {
            if (val(r, k) == 3 || val(r, k) == 4) {
                imposta(w, k, 0);
                if (!scrivi(0x11, w))
                    return false;
            }
        } else if (voluto == 3 && comandoIniettori == 1) {
            if (val(r, k) == 0) {
                // From 0 the state is written as 1, then 2, with a pause between; 3 is not written
                // but awaited from the ECU. From 4 a single write of 3 is enough.
                imposta(w, k, 1);
                if (!scrivi(0x11, w))
                    return false;
                Pausa(150000);
                imposta(w, k, 2);
                if (!scrivi(0x11, w) || !conferma())
                    return false;
            } else if (val(r, k) == 4) {
                imposta(w, k, 3);
                if (!scrivi(0x11, w))
                    return false;
            }
        } else if (voluto == 3 && comandoIniettori == 2) {
            // The steps are worked out on w without rereading. A state of 0 is written as 1, then
            // as 2, and a third pass finds nothing to move, writes the block once more and stops.
            // Since the write precedes the test, the prepared cylinder values are sent even when
            // no state has to change.
            for (int passo = 0; passo < 21; ++passo) {
                bool mosso = false;
                for (int i = 0; i < n; ++i) {
                    const int32_t v = val(w, 16 - i);
                    const int32_t nuovo = v == 0 ? 1 : v == 1 ? 2 : v == 4 ? 3 : v;
                    if (nuovo != v) {
                        imposta(w, 16 - i, nuovo);
                        mosso = true;
                    }
                }
                Pausa(150000);
                if (!scrivi(0x11, w))
                    return false;
                if (!mosso)
                    break;
            }
        } else if (voluto == 4) {
            // Each test looks at w as the previous step left it, so one call can go from 0 through
            // 1 and 2 to 4, or join midway. The 4 is written only if the state really reads 3.
            if (val(w, k) == 0) {
                imposta(w, k, 1);
                if (!scrivi(0x11, w))
                    return false;
            }
            Pausa(150000);
            if (val(w, k) == 1) {
                imposta(w, k, 2);
                if (!scrivi(0x11, w) || !conferma())
                    return false;
            }
            if (val(w, k) == 3) {
                imposta(w, k, 4);
                if (!scrivi(0x11, w))
                    return false;
            }
        }
    } else if (!(val(b2, 1) != 0 && (ValoreBlocco(1, 37) & 1))) {
        // Here the states move only between 0 and 1, and the block is written even if none
        // changed. When value 1 of block 2 is neither 0 nor 3 and bit 0 of block 1's value 37 is
        // set, neither branch runs and the block is just reread.
        if (voluto == 0 && val(w, k) == 1)
            imposta(w, k, 0);
        else if (voluto == 3 && comandoIniettori == 1 && val(w, k) == 0)
            imposta(w, k, 1);
        else if (voluto == 3 && comandoIniettori == 2)
            for (int i = 0; i < n; ++i)
                if (val(w, 16 - i) == 0)
                    imposta(w, 16 - i, 1);
        if (!scrivi(0x11, w))
            return false;
    }
    Pausa(250000);
    if (InviaComandoSemplice(0x0E) != 0)
        return false;
    DecodificaBlocco(ModPipe::UltimaRisposta, w);
    if (BlocchiEcu.size() > 3) {
        // The raw answer is stored with the values decoded from it, so the two in the table belong
        // to the same read.
        w.RispostaGrezza = ModPipe::UltimaRisposta;
        BlocchiEcu[3] = w;
    }
    // The exchange succeeded and its result stands; a failed restore has
    // raised the reconnect request.
    modo.Ripristina();
    return true;
}

// ---- Injection sequence ----

bool AcquisisciSequenza(uint8_t comando, uint8_t sottoCodice, std::string& risposta)
{
    ModoDiretto modo;
    if (modo.Esito() != 0)
        return false;
    auto fallimento = [&]() {
        // The long wait must not stay set for the requests that follow.
        ImpostaAttesaBridge(AttesaNormaleMs());
        return false;
    };
    if (ImpostaAttesaBridge(AttesaLungaMs()) != 0)
        return fallimento();
    if (InviaComandoSemplice(comando, std::string(1, static_cast<char>(sottoCodice))) != 0)
        return fallimento();
    // Copied out before the next requests, which may replace UltimaRisposta. The caller's string
    // is therefore filled even if a later step returns false.
    risposta = ModPipe::UltimaRisposta;
    if (ImpostaAttesaBridge(AttesaNormaleMs()) != 0)
        return false;
    if (LeggiBloccoDaEcu(15) != 0)
        return false;
    ModificheBlocco15 = ListaVuota();
    // The exchange succeeded and its result stands; a failed restore has
    // raised the reconnect request.
    modo.Ripristina();
    return true;
}

// Turns a firing order into a table indexed by cylinder, giving each one's successor or
// predecessor, with the ends joined. For q = 0,2,3,1 and ultimo = 3 the successors are 2,0,3,1 and
// the predecessors 1,3,0,2. Cylinders missing from q keep 0, and for a duplicate the last
// assignment wins.
void OrdinaSequenza(std::vector<uint8_t>& mappa, const std::vector<uint8_t>& q, bool successore, uint8_t ultimo)
{
    const size_t L = std::min<size_t>(ultimo, q.empty() ? 0 : q.size() - 1);
    std::vector<uint8_t> t(static_cast<size_t>(ultimo) + 1, 0);
    // Cylinder indices the ECU reported beyond the last cylinder have no slot.
    auto poni = [&](uint8_t dove, uint8_t cosa) {
        if (dove < t.size())
            t[dove] = cosa;
    };
    if (!q.empty()) {
        if (successore) {
            for (size_t i = 0; i < L; ++i)
                poni(q[i], q[i + 1]);
            poni(q[L], q[0]);
        } else {
            poni(q[0], q[L]);
            for (size_t i = 1; i <= L; ++i)
                poni(q[i], q[i - 1]);
        }
    }
    mappa = t;
}

// Works from the block table alone, so blocks 3 and 15 must have been read before. Eight entries
// are always built; with four cylinders, values 78 to 81 fill the first four and the rest stay 0.
bool PreparaSequenza()
{
    ModificheBlocco15.clear();
    for (int k = 0; k < 8; ++k)
        ModificheBlocco15.push_back(ParametroScrittura{k, 6 + k, 0});
    if (ValoreBlocco(15, 77) != 0) {
        // Nothing to write: a default order would overwrite the car's own.
        ModificheBlocco15 = ListaVuota();
        if (MostraSequenzaImpossibile)
            MostraSequenzaImpossibile();
        return false;
    }
    const int n = std::clamp(ValoreBlocco(3, 1), 1, 8);
    std::vector<uint8_t> q;
    for (int i = 0; i < n; ++i)
        q.push_back(static_cast<uint8_t>(std::clamp(ValoreBlocco(15, 78 + i), 0, 255)));
    std::vector<uint8_t> mappa;
    OrdinaSequenza(mappa, q, true, static_cast<uint8_t>(n - 1));
    for (int i = 0; i < n && static_cast<size_t>(i) < mappa.size(); ++i)
        ModificheBlocco15[static_cast<size_t>(i)].Valore = mappa[static_cast<size_t>(i)];
    return true;
}

}  // namespace ModBlck

namespace ModMain {

void LeggiBlocco4()
{
    ModBlck::ModoDiretto modo;
    if (modo.Esito() != 0)
        return;
    ModBlck::LeggiBloccoDaEcu(4);
}

// Only prepares the frame; nothing is sent and the table keeps its old last value. If block 9 is
// not in the table, a frame prepared earlier remains.
void PreparaScritturaBlocco9(int32_t ultimoValore)
{
    if (ModBlck::BlocchiEcu.size() <= 9)
        return;
    BloccoEcu copia = ModBlck::BlocchiEcu[9];
    if (!copia.Valori.empty())
        copia.Valori.back() = ultimoValore;
    std::string enc;
    ModBlck::CodificaBlocco(enc, copia);
    ModBlck::TramaScritturaBlocco9 = ModBlck::ComponiPacchetto(ModBlck::kStartRichiesta, ModBlck::kIndirizzoEcu, 0x3B, enc);
}

int32_t ColonnaObdCorrente()
{
    const int32_t b37 = ModBlck::ValoreBlocco(1, 37);
    const int32_t giri = ModBlck::ValoreBlocco(1, 32);
    int32_t banda;
    // With both bits set and a speed of 0, the band comes from the rpm axis instead: an axis
    // element of 40 gives 2560 / 512 - 1 = 4.
    if ((b37 & 0x01) && (b37 & 0x08) && giri == 0) {
        const int32_t col = std::clamp(ModBlck::ValoreBlocco(1, 50), 0, 23);
        banda = ModBlck::AsseRpm[static_cast<size_t>(col)] * 64 / 512 - 1;
    } else {
        banda = giri / 512 - 1;
    }
    // A speed of 2000 gives 3 - 1 = 2. Below 1024 the result is 0, from 4096 up it is 7.
    return std::clamp(banda, 0, 7);
}

}  // namespace ModMain
