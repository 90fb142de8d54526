// Step 2 against the recording bridge: the exact ECU commands and their
// order in both editions, the values each write carries, the copies and the
// configuration file saved before the first write, and its failures.
#include <filesystem>

#include "SupportoTaratura.h"
#include "core/FileCodificati.h"

using namespace ModTaratura;
using taratura_test::valoreEcu;
using taratura_test::valoriScritti;
using V = std::vector<int>;

namespace {

// The sequence acquisition reads block 15 itself; the step reads it again.
// Reads that take the copies: blocks 2, 3, 15, the configuration bytes,
// blocks 9, 5, 16, the two axes in two pieces each, the map in five pieces
// and the configuration bytes again with it.
const V kCopie{0x0D, 0x0E, 0x6E, 0x31, 0x38, 0x2B, 0x76, 0x4B, 0x4B, 0x4E, 0x4E,
               0x12, 0x12, 0x12, 0x12, 0x12, 0x31};

// Takes the first list by value, so the shared kCopie stays as it is and only the returned copy
// grows.
V unisci(V a, const V& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

class Passo2 : public taratura_test::FixtureTaratura {
protected:
  // Puts in place what step 1 would have left. Injector 1 is the fixture's "Rail" row, whose
  // numbers the tests look for in the writes. With the centring flag at 0 the sequence has no
  // closing write of block 9.
  void SetUp() override {
    FixtureTaratura::SetUp();
    PassoCorrente = 2;
    IniettoreTaratura = 1;
    DisabilitaCentraggioCompensazione = 0;
  }
  // Gives the first logged entry for a command. The list from con() is a local, so the entry is
  // copied into a static to outlive the call; the next call overwrites it, so finish with one
  // result before asking for another. An absent command records a failure and returns a blank
  // entry instead of reading the front of an empty list.
  const fintobridge::Voce& primo(const fintobridge::Bridge& b, int cmd) {
    const auto v = b.con(cmd);
    static fintobridge::Voce vuota{};
    if (v.empty()) {
      ADD_FAILURE() << "no command " << cmd;
      return vuota;
    }
    static fintobridge::Voce copia;
    copia = v.front();
    return copia;
  }
};

TEST_F(Passo2, LineResultSendsTheSetUpInOrder) {
  fintobridge::Bridge b;
  // The ECU starts with non-neutral values, so a zero or a changed bit in a write can only come
  // from the step. An ECU that already held zeros would hide a missing assignment.
  b.ecu.cfg[15] = 0x08;
  valoreEcu(b, 2, 2, 0x08 | 0x10);
  valoreEcu(b, 2, 6, -250);
  valoreEcu(b, 3, 50, 0x12);
  valoreEcu(b, 3, 20, 5);
  valoreEcu(b, 15, 73, 900);
  TipoRisultatoTaratura = 0;
  ASSERT_EQ(TuningImpostaParametri(), kPassoFatto);

  // After the copies, block 3 is written (0x11) and read back (0x0E), then the configuration bytes
  // (0x32, 0x31). Block 15 follows with 0x6F, 0x5C and two 0x6E reads, and block 2 comes last,
  // with a read on either side of its write 0x10.
  EXPECT_EQ(b.comandi(),
            unisci(kCopie, {0x11, 0x0E, 0x32, 0x31, 0x6F, 0x5C, 0x6E, 0x6E, 0x0D, 0x10, 0x0D}));
  EXPECT_EQ(b.registro.front().istruzione, 4);
  EXPECT_EQ(b.registro.front().dati, std::string(1, '\x02')) << "direct mode first";
  EXPECT_EQ(b.modo, 2) << "the driver gives the normal mode back at the end";

  // Values 17 to 24 must go out as zero, including value 20, which was 5. Values 4, 6, 7, 8 and 36
  // are the "Rail" row's 7, 11, 12, 13 and 3600. Value 50 goes from 0x12 to 0x02, losing only bit
  // 0x10.
  const BloccoEcu b3 = valoriScritti(primo(b, 0x11), 3);
  for (size_t i = 17; i <= 24; ++i) EXPECT_EQ(b3.Valori[i], 0) << i;
  EXPECT_EQ(b3.Valori[4], 7);
  EXPECT_EQ(b3.Valori[6], 11);
  EXPECT_EQ(b3.Valori[7], 12);
  EXPECT_EQ(b3.Valori[8], 13);
  EXPECT_EQ(b3.Valori[36], 3600);
  EXPECT_EQ(b3.Valori[50], 0x02) << "MultiAir off, tick kept";

  EXPECT_EQ(static_cast<uint8_t>(primo(b, 0x32).payload()[15]), 0x04) << "line mode, small map off";
  const BloccoEcu b15 = valoriScritti(primo(b, 0x6F), 15);
  EXPECT_EQ(b15.Valori[0], 0);
  EXPECT_EQ(b15.Valori[73], 0);
  EXPECT_EQ(static_cast<uint8_t>(primo(b, 0x5C).payload()[0]), 4);

  // Value 2 was 0x18 and goes out as 0x01, and the -250 in value 6 becomes 0.
  const BloccoEcu b2 = valoriScritti(primo(b, 0x10), 2);
  EXPECT_EQ(b2.Valori[2], 0x01);
  EXPECT_EQ(b2.Valori[6], 0);
  // These flags record which bits the step found set before it cleared them: 0x18 holds 0x08 and
  // 0x10 but not 0x04, hence 1, 0, 1.
  EXPECT_EQ(RipristinaBit08Blocco2, 1);
  EXPECT_EQ(RipristinaBit04Blocco2, 0);
  EXPECT_EQ(RipristinaBit10Blocco2, 1);
}

// The opposite choice to the line result: byte 15 goes from 0x05 to 0x09, swapping 0x04 for 0x08
// and keeping the unrelated bit 0x01. Value 0 of block 15 is now the "Rail" row's 1500 instead of
// 0.
TEST_F(Passo2, MapResultTakesTheModelsOffsetAndTheSmallMapBit) {
  fintobridge::Bridge b;
  b.ecu.cfg[15] = 0x04 | 0x01;
  TipoRisultatoTaratura = 1;
  ASSERT_EQ(TuningImpostaParametri(), kPassoFatto);
  EXPECT_EQ(static_cast<uint8_t>(primo(b, 0x32).payload()[15]), 0x08 | 0x01);
  EXPECT_EQ(valoriScritti(primo(b, 0x6F), 15).Valori[0], 1500);
}

// With centring disabled, one more write follows the usual sequence: 0x3B, carrying block 9 with
// its second-last value at 0.
TEST_F(Passo2, CentringDisabledClearsBlock9sFlagLast) {
  fintobridge::Bridge b;
  DisabilitaCentraggioCompensazione = 1;
  TipoRisultatoTaratura = 0;
  ASSERT_EQ(TuningImpostaParametri(), kPassoFatto);
  ASSERT_EQ(b.comandi().back(), 0x3B);
  const BloccoEcu b9 = valoriScritti(primo(b, 0x3B), 9);
  EXPECT_EQ(b9.Valori[b9.Valori.size() - 2], 0);
}

// The sequence matches the main edition's except that 0x32 and 0x31 are missing after block 3. The
// result kind is still 255, meaning not chosen, so the step derives it from the ECU: bit 0x04 in
// byte 15 gives 0, the line.
TEST_F(Passo2, EarlierEditionLeavesTheConfigurationBytesAlone) {
  fintobridge::Bridge b;
  ModMain::VarianteCorrente = ModMain::Variante::EdizionePrecedente;
  b.ecu.cfg[15] = 0x04;
  TipoRisultatoTaratura = 255;
  ASSERT_EQ(TuningImpostaParametri(), kPassoFatto);
  EXPECT_EQ(b.comandi(), unisci(kCopie, {0x11, 0x0E, 0x6F, 0x5C, 0x6E, 0x6E, 0x0D, 0x10, 0x0D}));
  EXPECT_EQ(TipoRisultatoTaratura, 0) << "the line bit the ECU had";
  EXPECT_EQ(valoriScritti(primo(b, 0x6F), 15).Valori[0], 0);
  EXPECT_TRUE(ModMain::CopieTaraturaPresenti()) << "its copies cover block 15 and the bytes too";
}

// The fixture sets this version flag to -1; at 0 the step must leave out 0x76, the read of block
// 16. An empty request in the copy is how a block that was not taken shows.
TEST_F(Passo2, WithoutTheMultiAirTableItsBlockIsNeitherReadNorCopied) {
  fintobridge::Bridge b;
  ModMain::EcuVerNewMka = 0;
  TipoRisultatoTaratura = 0;
  ASSERT_EQ(TuningImpostaParametri(), kPassoFatto);
  EXPECT_TRUE(b.con(0x76).empty());
  EXPECT_TRUE(ModMain::RisultatiTaratura.Blocco16.Richiesta.empty());
}

// The seeded values are ones the set-up overwrites: value 20 of block 3 goes to 0, and byte 15
// changes from 0x08 to 0x04. A copy taken after the writes would therefore fail the checks.
TEST_F(Passo2, CopiesAndTheSavedFileHoldTheEcuAsItWas) {
  fintobridge::Bridge b;
  b.ecu.cfg[15] = 0x08;
  valoreEcu(b, 3, 20, 5);
  const std::string mappa = b.ecu.mappa;
  TipoRisultatoTaratura = 0;
  // Removes the folder so that the save has to create it.
  std::filesystem::remove_all(base + "/Tune");
  ASSERT_EQ(TuningImpostaParametri(), kPassoFatto);

  const auto& r = ModMain::RisultatiTaratura;
  ASSERT_TRUE(ModMain::CopieTaraturaPresenti());
  EXPECT_EQ(r.Blocco3.Valori[20], 5);
  EXPECT_EQ(static_cast<uint8_t>(r.ByteConfigurazione[15]), 0x08);
  EXPECT_EQ(ModBlck::MappaInTesto(r.Mappa), mappa);
  EXPECT_TRUE(r.MappaSalvata && r.AssiSalvati);
  EXPECT_FALSE(r.Blocco5.Richiesta.empty());
  EXPECT_FALSE(r.Blocco16.Richiesta.empty());

  ASSERT_FALSE(r.FileSalvataggio.empty());
  EXPECT_EQ(std::filesystem::path(r.FileSalvataggio).parent_path(), std::filesystem::path(base + "/Tune"))
      << "a missing Tune folder is created";
  const auto righe = ModBlck::LeggiFileTesto(r.FileSalvataggio);
  std::string blk5, blk3;
  ASSERT_TRUE(ModMain::LeggiValoreSezione(righe, "[BLK_5]", blk5));
  ASSERT_TRUE(ModMain::LeggiValoreSezione(righe, "[BLK_3]", blk3));
  // Five bytes precede the configuration bytes in this section, so byte 15 of the configuration
  // sits at index 20.
  EXPECT_EQ(static_cast<uint8_t>(ecutext::hexToBytes(blk5)[5 + 15]), 0x08) << "the bytes before the set-up";
  EXPECT_EQ(ecutext::hexToBytes(blk3), r.Blocco3.RispostaGrezza);
}

// The ECU answers the configuration read with 3 bytes, too few to reach byte 15. The step must
// reject the answer before it touches the image in memory, drop the copies and write nothing.
TEST_F(Passo2, ShortConfigurationAnswerIsACommunicationFailure) {
  fintobridge::Bridge b;
  // Byte 3 of a frame is the command. An empty string tells the bridge to answer as usual, so only
  // 0x31 is replaced.
  b.sostituisci = [](const std::string& f) {
    return static_cast<uint8_t>(f[3]) == 0x31 ? fintobridge::frameRisposta(0x31, std::string(3, '\x0F'))
                                               : std::string();
  };
  const auto prima = ModBlck::ByteConfigurazione;
  TipoRisultatoTaratura = 0;
  EXPECT_EQ(TuningImpostaParametri(), kErroreComunicazione);
  EXPECT_EQ(ModBlck::ByteConfigurazione, prima);
  EXPECT_FALSE(ModMain::CopieTaraturaPresenti());
  EXPECT_TRUE(b.con(0x11).empty()) << "nothing written";
}

// An ordinary file named "Tune" makes it impossible to create the folder, so the save fails. Since
// saving comes before the first write, the ECU is still untouched and the copies are emptied.
TEST_F(Passo2, UnsavableConfigurationStopsBeforeAnyWrite) {
  fintobridge::Bridge b;
  std::filesystem::create_directories(base);
  std::ofstream(base + "/Tune", std::ios::binary) << "a file where the folder should be";
  TipoRisultatoTaratura = 0;
  EXPECT_EQ(TuningImpostaParametri(), kFermatoConAvviso);
  EXPECT_EQ(orologio.scatole.size(), 1u);
  EXPECT_TRUE(b.con(0x11).empty());
  EXPECT_FALSE(ModMain::CopieTaraturaPresenti()) << "nothing to roll back";
}

// The write of block 3 does not end the step by itself; the failure shows at the read-back 0x0E.
// The copies must survive here, unlike in the failures above, because the write was already sent
// and a roll-back needs them.
TEST_F(Passo2, LinkLostAtTheBlock3WriteFailsAtTheNextRead) {
  fintobridge::Bridge b;
  // From the block-3 write on, the bridge reports the ECU unreachable.
  bool perso = false;
  ModPipe::SostitutoBridge = [&](int32_t istr, const std::string& dati) {
    if (istr == 6 && static_cast<uint8_t>(dati[3]) == 0x11) perso = true;
    if (istr == 6 && perso) {
      // These frames bypass the fake bridge's own handling, so they are logged by hand; otherwise
      // the command list checked below would stop before 0x11.
      b.registro.push_back({istr, dati});
      return fintobridge::pacchetto(6, 0, b.modo, {});
    }
    return b.servi(istr, dati);
  };
  TipoRisultatoTaratura = 0;
  EXPECT_EQ(TuningImpostaParametri(), kErroreComunicazione);
  const V c = b.comandi();
  ASSERT_GE(c.size(), 2u);
  EXPECT_EQ(V(c.end() - 2, c.end()), (V{0x11, 0x0E})) << "the step goes on after the write";
  EXPECT_TRUE(ModMain::CopieTaraturaPresenti());
}

}  // namespace
