// ECU frames: the framing shared by the main program, the bridge, the
// launcher and the simulated ECU.
#include "ecu/ModBlck.h"

#include <array>

#include "ecu/EcuText.h"

namespace ModBlck {

namespace {

// Names the bridge writes in its traffic log, by command byte 1 to 132.
constexpr std::array<const char*, 132> kNomiComandi = {
    "CMD_GET_ADR_VAR", "CMD_WRT_MEM_ZONE", "CMD_READ_MEM_ZONE", "CMD_SET_ECU_SLAVE",
    "CMD_SET_ECU_RUN", "CMD_SET_ECU_PRG", "CMD_ERASE_FLASH", "CMD_WRT_FLASH_ZONE", "CMD_GET_ECO",
    "CMD_WRT_FLASH_END", "CMD_EOBD", "CMD_READ_MEM1", "CMD_READ_MEM2", "CMD_READ_MEM3",
    "CMD_WRT_MEM1", "CMD_WRT_MEM2", "CMD_WRT_MEM3", "CMD_READ_TBL_COR", "CMD_WRT_TBL_COR",
    "CMD_CANC_ERR", "CMD_SAVE_FLASH", "CMD_READ_TBL_ADT", "CMD_WRT_TBL_ADT", "CMD_READ_MEM4",
    "CMD_WRT_MEM4", "CMD_READ_ERR", "CMD_READ_SMPL_BNZ", "CMD_READ_SMPL_GAS", "CMD_CANC_SMPL_BNZ",
    "CMD_CANC_SMPL_GAS", "CMD_READ_SMPL_BNZ1", "CMD_READ_SMPL_GAS1", "CMD_READ_FIRMWARE",
    "CMD_TEST_GO", "CMD_TEST_KEY", "CMD_TEST_INJX", "CMD_TEST_LEV", "CMD_TEST_MAP", "CMD_TEST_EVG",
    "CMD_TEST_TMPGM", "CMD_TEST_TMP1", "CMD_TEST_SW", "CMD_READ_DCOL", "CMD_WRIT_DCOL",
    "CMD_SAVE_RAM_COM", "CMD_READ_MEM3_FL", "CMD_READ_MEMT_FL", "CMD_READ_DCOL_FL",
    "CMD_READ_MEM5", "CMD_WRIT_MEM5", "CMD_READ_MEM5_FL", "CMD_TEST_CRT_INJ", "CMD_TEST_CAP_INJ",
    "CMD_READ_COMP_RID_TEMP", "CMD_READ_COMP_GAS_TEMP", "CMD_READ_COMP_PRES_GAS",
    "CMD_WRITE_COMP_RID_TEMP", "CMD_WRITE_COMP_GAS_TEMP", "CMD_WRITE_COMP_PRES_GAS",
    "CMD_READ_RIT_COMM", "CMD_WRIT_RIT_COMM", "CMD_READ_FREEZE", "CMD_CANC_ISTO", "CMD_WRIT_ADAT",
    "CMD_READ_EMUS", "CMD_WRIT_EMUS", "CMD_READ_EMUS_FL", "CMD_READ_OBD_DATA", "CMD_WRIT_OBD_DATA",
    "CMD_READ_CMP_RID_FL", "CMD_READ_CMP_GAS_FL", "CMD_READ_CMP_PRES_FL", "CMD_READ_RIT_COMM_FL",
    "CMD_READ_OBD_DATA_FL", "CMD_READ_RPML", "CMD_WRIT_RPML", "CMD_READ_RPML_FL", "CMD_READ_TINJL",
    "CMD_WRIT_TINJL", "CMD_READ_TINJL_FL", "CMD_READ_DINST", "CMD_WRIT_DINST", "CMD_READ_DINST_FL",
    "CMD_TEST_CAN_ISOL", "CMD_READ_SOH_COLL", "CMD_WRIT_SOH_COLL", "CMD_READ_TARB2",
    "CMD_READ_TARG2", "CMD_READ_TARB3", "CMD_READ_TARG3", "CMD_READ_PERC_FL", "CMD_DIAG_ATT",
    "CMD_READ_CMP_SMAG", "CMD_WRIT_CMP_SMAG", "CMD_READ_CMP_SMAG_FL", "CMD_READ_MEDIAB",
    "CMD_READ_MEDIAG", "CMD_READ_OBD_DAT2", "CMD_WRIT_OBD_DAT2", "CMD_READ_CAMP_GAS",
    "CMD_READ_CAMP_BEN", "CMD_READ_CAMP_IST", "CMD_READ_CAMP_RIS", "CMD_WRIT_CAMP_RIS",
    "CMD_ERAS_SERVICE", "CMD_READ_CAMPII_GAS", "CMD_READ_CAMPII_BEN", "CMD_WRIT_CAMPII_GAS",
    "CMD_WRIT_CAMPII_BEN", "CMD_READ_MEM6", "CMD_WRIT_MEM6", "CMD_READ_MEM7", "CMD_WRT_MEM7",
    "CMD_READ_CMP_VBAT", "CMD_WRIT_CMP_VBAT", "CMD_READ_MEM8", "CMD_WRIT_MEM8",
    "CMD_READ_COMP_MULTIAIR", "CMD_WRITE_COMP_MULTIAIR", "CMD_READ_EMUMAP", "CMD_WRIT_EMUMAP",
    "CMD_READ_CMPX_RID", "CMD_WRIT_CMPX_RID", "CMD_READ_CMPX_GAS", "CMD_WRIT_CMPX_GAS",
    "CMD_READ_CMPX_PRES_G", "CMD_WRIT_CMPX_PRES_G", "CMD_READ_CMPX_PRES_B", "CMD_WRIT_CMPX_PRES_B",
    "CMD_WRIT_TAB_DAC", "CMD_READ_TAB_DAC", "CMD_ECUM_GEN",};

}  // namespace

// Starts from 0, so an empty string gives 0. Run over a complete frame, its final XOR byte
// included, the result is 0 as well.
uint8_t CalcolaXor(const std::string& dati)
{
    uint8_t x = 0;
    for (char c : dati)
        x ^= static_cast<uint8_t>(c);
    return x;
}

// Puts a zero byte between the command and the data, which leaves room for 251 data bytes; with
// more, ComponiPacchetto returns an empty string. Two data bytes give a payload of 3, a length
// byte of 6 and a frame of 8 bytes.
std::string ComponiRisposta(int32_t comando, const std::string& dati)
{
    return ComponiPacchetto(kStartRisposta, kIndirizzoPc, comando, std::string(1, '\0') + dati);
}

// Compares the size, the start byte and the length byte. The address, the command and the XOR are
// not part of this test.
bool RispostaBenFormata(const std::string& frame)
{
    // The shortest answer ComponiRisposta builds has six bytes: start, address, length, command,
    // the zero byte and the XOR. This check must come first, since the lines below index into the
    // frame.
    if (frame.size() < 6)
        return false;
    const auto start = static_cast<uint8_t>(frame[0]);
    if (start != kStartRisposta && start != 0x44)
        return false;
    // The length byte does not count the start and address bytes, hence the 2: a six-byte frame
    // carries a 4. The cast to uint8_t matters where char is signed, as lengths above 127 would
    // otherwise turn negative.
    return static_cast<size_t>(static_cast<uint8_t>(frame[2])) + 2 == frame.size();
}

// Returns the decoded bytes only if they form an answer frame, otherwise an empty string, so
// callers have one failure value to test. The shortest line accepted has 12 hex digits.
std::string RispostaDaHex(const std::string& riga)
{
    const std::string l = ecutext::trim(riga);
    // An odd digit count would be read shifted by half a byte.
    if (l.size() % 2 != 0)
        return {};
    std::string f = ecutext::hexToBytes(l);
    return RispostaBenFormata(f) ? f : std::string();
}

// Builds start, address, length, command, payload and XOR, five bytes more than the payload.
// Start, address and command are cut to their low byte.
std::string ComponiPacchetto(int32_t start, int32_t indirizzo, int32_t comando, const std::string& payload)
{
    // The length byte counts payload + command + length + XOR; above 255 it
    // cannot be said, so no frame at all rather than a wrong one.
    if (payload.size() > 252)
        return {};
    std::string frame;
    frame.reserve(payload.size() + 5);
    frame.push_back(static_cast<char>(start & 0xFF));
    frame.push_back(static_cast<char>(indirizzo & 0xFF));
    // A payload of 252 bytes gives 255, the largest value that fits, in a frame of 257 bytes.
    frame.push_back(static_cast<char>(payload.size() + 3));
    frame.push_back(static_cast<char>(comando & 0xFF));
    frame += payload;
    // Must be the last byte added: the XOR covers everything before it, including the start and
    // length bytes.
    frame.push_back(static_cast<char>(CalcolaXor(frame)));
    return frame;
}

// Codes start at 1 and the table at 0, so 14 (0x0E) picks element 13, CMD_READ_MEM3. The order of
// the table is thus part of its meaning: inserting a name would shift those after it. Codes
// outside 1 to 132 give the placeholder.
std::string NomeComando(int32_t codice)
{
    if (codice < 1 || codice > static_cast<int32_t>(kNomiComandi.size()))
        return " XXXXXXXXXX ";
    return kNomiComandi[static_cast<size_t>(codice - 1)];
}

}  // namespace ModBlck
