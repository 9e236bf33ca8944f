/*
 * Drives the static CPDCrypto calls through the fixture's view, which is bound as their cipher,
 * down to a fake engine whose results each test scripts. The tests cover switching encryption on
 * or off, passing buffers through, who frees them, and unbinding when the view is destroyed.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "documentshare/dvsrc/tests/dv_view_fixture.h"
#include "documentshare/zpdf/pdcore/model/pd_crypto.h"

namespace {

TEST_F(DvViewTest, PkiQueryAnswer) {
  struct Case {
    int answer;
    uint32_t flags;
    bool before, after;
  };
  // A nonzero answer means the query failed and the earlier state stays, as in {1, 4, false,
  // false}. With answer 0 the flags decide: 4 turns encryption on, 3 turns it off.
  const Case cases[] = {{0, 4, false, true}, {0, 3, true, false}, {1, 4, false, false},
                        {1, 0, true, true}};
  view->SetArmEngine(&engine);
  view->GetArmContext()->SetConferenceHandle(0x1234);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.flags);
    // Both the global switch and the context's own copy start from the same state, since both are
    // checked afterwards.
    CPDCrypto::SetEnabled(c.before);
    view->GetArmContext()->PKISetEnabled(c.before);
    engine.config = c.answer;
    engine.pkiFlags = c.flags;
    engine.configs.clear();
    CPDCrypto::Initialize();
    EXPECT_EQ(CPDCrypto::IsEnabled(), c.after);
    EXPECT_EQ(view->GetArmContext()->PKIIsEnabled(), c.after);
    ASSERT_EQ(engine.configs.size(), 1u);
    EXPECT_EQ(engine.configs[0].second, (std::vector<uint32_t>{0x1234, 0}));
  }
}

TEST_F(DvViewTest, CipherGoesThroughTheEngine) {
  unsigned char in[3] = {1, 2, 3};
  unsigned char* out = nullptr;
  unsigned long n = 0;
  // No engine bound.
  EXPECT_FALSE(CPDCrypto::EncryptData(in, 3, out, n));
  Connect();
  engine.calls.clear();
  // Nothing to encipher: the engine is not asked.
  EXPECT_FALSE(CPDCrypto::EncryptData(in, 0, out, n));
  EXPECT_TRUE(engine.calls.empty());

  engine.cryptOut = {9, 8, 7, 6};
  ASSERT_TRUE(CPDCrypto::EncryptData(in, 3, out, n));
  // The result is the engine's own buffer, not a copy, so FreeData has to hand that same pointer
  // back to the engine.
  EXPECT_EQ(out, engine.cryptOut.data());
  EXPECT_EQ(n, 4u);
  EXPECT_EQ(engine.cryptApe, engine.attachHandle);
  CPDCrypto::FreeData(out);
  EXPECT_EQ(engine.freed, std::vector<unsigned char*>{engine.cryptOut.data()});

  // A nonzero engine result makes the call fail even though cryptOut still holds bytes.
  engine.crypt = 5;
  EXPECT_FALSE(CPDCrypto::DecryptData(in, 3, out, n));
}

TEST_F(DvViewTest, DecryptToStringTerminatesAndReturnsTheEngineBuffer) {
  Connect();
  engine.cryptOut = {'h', 'e', 'l', 'l', 'o'};
  unsigned char in[2] = {1, 2};
  char* text = nullptr;
  ASSERT_TRUE(CPDCrypto::DecryptDataToString(in, 2, text));
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(std::memcmp(text, "hello", 5), 0);
  EXPECT_EQ(text[5], '\0');
  // The engine's buffer is already returned by now; the text is a separate, terminated copy that
  // the caller releases with FreeString.
  EXPECT_EQ(engine.freed, std::vector<unsigned char*>{engine.cryptOut.data()});
  CPDCrypto::FreeString(text);

  // Nothing came out: the text is left alone.
  engine.cryptOut.clear();
  // Any recognisable non-null address will do as a marker; it is only compared, never read.
  char* untouched = reinterpret_cast<char*>(&engine);
  EXPECT_FALSE(CPDCrypto::DecryptDataToString(in, 2, untouched));
  EXPECT_EQ(untouched, reinterpret_cast<char*>(&engine));
}

TEST_F(DvViewTest, ViewUnbindsItsCipherWhenItGoes) {
  EXPECT_NE(CPDCrypto::GetCipher(), nullptr);
  view.reset();
  EXPECT_EQ(CPDCrypto::GetCipher(), nullptr);
}

}  // namespace
