#include <gtest/gtest.h>

#include "bridge/Packets.h"

// Its own namespace: the bridge's names must not meet the test rig's
// where the test program compiles several files together.
namespace packetstest {

using bridge::Richiesta;

using namespace bridge;

namespace {

std::string Grezza(std::initializer_list<int> b) {
  std::string s;
  for (int v : b) s.push_back(static_cast<char>(v));
  return s;
}

}  // namespace

TEST(BridgePackets, RequestCheckByInstruction) {
  struct Caso {
    std::string richiesta;
    int risultato;
    int istruzione;
    std::string payload;
  } casi[] = {
      {"", 1, 0, ""},
      {Grezza({7, 0, 0, 0, 0, 0, 0}), 1, 0, ""},
      {Grezza({9, 0, 0, 0, 0, 0, 0, 0}), 1, 0, ""},         // length field says more than came
      {ComponiRichiesta(0, "") + ComponiRichiesta(0, ""), 1, 0, ""},  // two read together
      {ComponiRichiesta(0, ""), 0, 0, ""},
      {ComponiRichiesta(18, "x"), 2, 18, ""},
      {ComponiRichiesta(17, ""), 0, 17, ""},
      {ComponiRichiesta(15, "\x01"), 0, 15, ""},
      {ComponiRichiesta(4, "\x02\x05\x06"), 0, 4, "\x02"},
      {ComponiRichiesta(4, ""), 3, 4, ""},
      {ComponiRichiesta(6, ""), 3, 6, ""},
      {ComponiRichiesta(11, "\x01"), 3, 11, ""},
      {ComponiRichiesta(11, "\x01\x01\x09"), 0, 11, "\x01\x01"},
      {ComponiRichiesta(12, std::string(19, 'a')), 3, 12, ""},
      {ComponiRichiesta(12, std::string(21, 'a')), 3, 12, ""},
      {ComponiRichiesta(12, std::string(20, 'a')), 0, 12, std::string(20, 'a')},
      {ComponiRichiesta(14, "CorvidOBD_KVR.exe"), 0, 14, "CorvidOBD_KVR.exe"},
  };
  for (const auto& c : casi) {
    Richiesta r = ScomponiRichiesta(c.richiesta);
    EXPECT_EQ(r.risultato, c.risultato) << c.richiesta.size();
    if (c.risultato != 1) {
      EXPECT_EQ(r.istruzione, c.istruzione);
    }
    EXPECT_EQ(r.payload, c.payload);
  }
}

TEST(BridgePackets, AnswerLengthHighByteFirst) {
  std::string a = ComponiRisposta(7, 1, 2, 3, 0, std::string(300, 'x'));
  ASSERT_EQ(a.size(), 308u);
  EXPECT_EQ(a.substr(0, 8), Grezza({1, 52, 7, 1, 0, 2, 3, 0}));
  EXPECT_EQ(ComponiRichiesta(0, std::string(300, 'x')).substr(0, 3), Grezza({52, 1, 0}));
}

TEST(BridgePackets, ReaderFramesTheStreamByLength) {
  RequestReader r;
  std::string a = ComponiRichiesta(0, "abc"), b = ComponiRichiesta(4, "\x02"), out;
  // Split across reads: nothing until the last byte comes.
  r.aggiungi(a.substr(0, 1));
  EXPECT_FALSE(r.prossima(out));
  r.aggiungi(a.substr(1, 5));
  EXPECT_FALSE(r.prossima(out));
  // The rest of the first together with the whole second: served in turn.
  r.aggiungi(a.substr(6) + b);
  ASSERT_TRUE(r.prossima(out));
  EXPECT_EQ(out, a);
  ASSERT_TRUE(r.guarda(out));
  EXPECT_EQ(out, b);
  ASSERT_TRUE(r.prossima(out));
  EXPECT_EQ(out, b);
  EXPECT_FALSE(r.incompleta());
  // A length field below 8 frames nothing: all that is held is one bad request.
  r.aggiungi(Grezza({3, 0, 1, 2, 3, 4}));
  ASSERT_TRUE(r.prossima(out));
  EXPECT_EQ(ScomponiRichiesta(out).risultato, 1);
  EXPECT_FALSE(r.incompleta());
}

}  // namespace packetstest
