/*
 * Checks which senders may trigger session-wide effects through the PDU receiver. Small helpers
 * build each message as bytes, an Input wraps them as an archive, and DataIndication gets that
 * archive with the sender's id. The receiver knows the presenter, the server and whether it is
 * playing back, and reports to RecordingEffects, which only counts. The tests then compare the
 * counts, so a new effects object is needed wherever they must start from zero.
 */
#include "documentshare/zpdf/pdcore/pd_pdu_receiver_standin.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "documentshare/zpdf/pdcore/pd_event_pdu.h"
#include "documentshare/zpdf/pdcore/pd_session_pdu.h"
#include "documentshare/zpdf/pdcore/tests/pd_pdu_test_util.h"

namespace {

constexpr unsigned long kPresenter = 0x1001;
constexpr unsigned long kServer = 0x0001;
constexpr unsigned long kAttendee = 0x1002;

class RecordingEffects : public IPDSessionEffects {
 public:
  int pdus = 0;
  int privileges = 0;
  int presenterChanges = 0;
  int recorderStarts = 0;
  int cacheClears = 0;
  void OnPdu(CPDNetworkPDU&, unsigned long) override { ++pdus; }
  void OnPriviledge(unsigned long) override { ++privileges; }
  void OnPresenterChange(unsigned long) override { ++presenterChanges; }
  void OnRecorderStart(unsigned long) override { ++recorderStarts; }
  void OnClearRecorderCache() override { ++cacheClears; }
  // Sums the effects that depend on the sender. pdus and recorderStarts stay out because an
  // attendee's message raises them too.
  int Ruled() const { return privileges + presenterChanges + cacheClears; }
};

pdtest::Bytes Privilege() {
  CPDPriviledgePDU p;
  p.SetPriviledge(0xFF);
  return pdtest::Written(p);
}

// Built without a user id. The form naming a user, used further down, has no ruled effect even
// from the presenter.
pdtest::Bytes PresenterRequest() {
  CPDRequestUpdateSessionDataPdu p;
  p.SetParam(77);
  return pdtest::Written(p);
}

pdtest::Bytes RecordStart(unsigned long flag, unsigned long doc) {
  CPDQvxInfo p;
  p.SetType(CPDQvxInfo::kRecordStart);
  p.SetFlag(flag);
  p.SetDocID(doc);
  return pdtest::Written(p);
}

TEST(PDPduReceiverTest, SessionControlIsAppliedOnlyFromPresenterOrServer) {
  struct {
    const char* name;
    unsigned long sender;
    bool playMode;
    // The recorded source counts as authorised only during playback, and playback gives an
    // attendee no extra rights.
    bool applied;
  } senders[] = {
      {"presenter", kPresenter, false, true},
      {"server", kServer, false, true},
      {"attendee", kAttendee, false, false},
      {"recorded source in playback", PD_RECORDED_SOURCE, true, true},
      {"recorded source live", PD_RECORDED_SOURCE, false, false},
      {"attendee in playback", kAttendee, true, false},
  };
  // Each of these causes exactly one ruled effect when accepted, so one expected value, 1 or 0,
  // fits all three.
  const std::function<pdtest::Bytes()> messages[] = {
      Privilege, PresenterRequest, [] { return RecordStart(0, 5); }};
  for (const auto& s : senders) {
    for (const auto& message : messages) {
      SCOPED_TRACE(s.name);
      RecordingEffects effects;
      CPDPduReceiverStandin receiver(effects, {kPresenter, kServer, s.playMode});
      pdtest::Input in(message());
      ASSERT_TRUE(receiver.DataIndication(in.ar(), s.sender));
      // A refused sender's PDU is still read and reported; only its ruled effect is withheld.
      EXPECT_EQ(effects.pdus, 1);
      EXPECT_EQ(effects.Ruled(), s.applied ? 1 : 0);
    }
  }
}

TEST(PDPduReceiverTest, RecordingStartKeepsItsOtherEffectsForEverySender) {
  RecordingEffects effects;
  CPDPduReceiverStandin receiver(effects, {kPresenter, kServer, false});
  pdtest::Input fromAttendee(RecordStart(0x2002, 5));
  ASSERT_TRUE(receiver.DataIndication(fromAttendee.ar(), kAttendee));
  EXPECT_EQ(effects.recorderStarts, 1);
  EXPECT_EQ(effects.cacheClears, 0);
  // A nonzero flag word with document id 0xFFFFFFFF keeps the cache.
  pdtest::Input keep(RecordStart(0x2002, 0xFFFFFFFF));
  ASSERT_TRUE(receiver.DataIndication(keep.ar(), kPresenter));
  EXPECT_EQ(effects.cacheClears, 0);
  // Other kinds and requests naming a user do nothing ruled.
  CPDQvxInfo page;
  page.SetType(CPDQvxInfo::kPageState);
  pdtest::Input pageIn(pdtest::Written(page));
  ASSERT_TRUE(receiver.DataIndication(pageIn.ar(), kPresenter));
  CPDRequestUpdateSessionDataPdu own(kAttendee);
  own.SetParam(3);
  pdtest::Input ownIn(pdtest::Written(own));
  ASSERT_TRUE(receiver.DataIndication(ownIn.ar(), kPresenter));
  // Counts run on through the whole test: one start from the attendee and one from the presenter
  // make 2.
  EXPECT_EQ(effects.recorderStarts, 2);
  EXPECT_EQ(effects.Ruled(), 0);
}

// A failed read stops before OnPdu, unlike a refused sender, whose PDU is still counted.
TEST(PDPduReceiverTest, UnreadablePduAppliesNothing) {
  RecordingEffects effects;
  CPDPduReceiverStandin receiver(effects, {kPresenter, kServer, false});
  pdtest::Bytes cut = Privilege();
  cut[4] = 18;  // the size claims 2 payload bytes of 9
  pdtest::Input in(cut);
  EXPECT_FALSE(receiver.DataIndication(in.ar(), kPresenter));
  EXPECT_EQ(effects.pdus, 0);
  EXPECT_EQ(effects.Ruled(), 0);
}

}  // namespace
