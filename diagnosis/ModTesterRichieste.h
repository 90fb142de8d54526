#pragma once
// The scan tool's requests to the car's engine ECU, carried by the gas ECU
// in its OBD pass-through command 0x0B, one per operation the window
// queues: freeze frame (90), stored and pending trouble codes (91, 95),
// vehicle information (92) and the clearing of the codes (93). Each runs in
// the main window's executor with the bridge in direct mode and the long
// answer wait; both come back on every way out. The request is never
// repeated here: the bridge does the resends.
#include <cstdint>
#include <string>

namespace gui {
class FlexGrid;
class TextBox;
class TextSource;
}  // namespace gui

namespace diagnosis::ModTester {

// What a request writes into: the window's grid and its two message boxes
// (the message and its frame), and the dictionary of the window's texts.
struct SuperficieTester {
  gui::FlexGrid* griglia = nullptr;
  gui::TextBox* messaggio = nullptr;  // TxtMsg(0)
  gui::TextBox* cornice = nullptr;    // TxtMsg(1)
  const gui::TextSource* dizionario = nullptr;
};

// The four bytes of the engine ECU's address that follow every request
// (block 12 values 14 to 17), and the car's protocol code (block 12 value 1).
std::string IntestazioneObd();
int32_t ProtocolloObd();

void LeggiFreezeFrame(const SuperficieTester& s);
// codice 91: the stored codes; 95: the pending ones.
void LeggiDtc(const SuperficieTester& s, int32_t codice);
void CancellaDtc(const SuperficieTester& s);
void LeggiInfoVeicolo(const SuperficieTester& s);

// The outcome of request `codice` (90, 91, 95, 92 or 93) that the link lost
// before it could go out, where the request shows its own: nothing is sent.
// For the clear (93) the message boxes are left shown.
void RichiestaNonInviata(const SuperficieTester& s, int32_t codice);

}  // namespace diagnosis::ModTester
