/*
 * Checks the player base class without any movie: how a scene number and the current state select
 * an action, when a state change reaches the sink, and which values a new player starts with. For
 * the dispatch, a subclass overrides the four actions and records them, so a test sets a state,
 * requests one scene and compares the whole list of calls.
 */
#include "embedded/inlayplayer/player_base.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "embedded/inlayplayer/tests/quiet_notify_sink.h"

namespace {

// Records what the scene dispatch called.
class RecordingPlayer : public CBaseCtrlView {
 public:
  void Play(const CVideoPos& p) override { calls.push_back("play " + std::to_string(p.m_nValue)); }
  void Pause(const CVideoPos& p) override { calls.push_back("pause " + std::to_string(p.m_nValue)); }
  void Stop() override { calls.push_back("stop"); }
  void Seek(const CVideoPos& p) override { calls.push_back("seek " + std::to_string(p.m_nValue)); }
  // Writes the state directly, past OnPlayStateChange, so a test can start from any state without
  // a sink.
  void SetStatus(VIDEO_STATUS s) { m_nStatus = s; }
  std::vector<std::string> calls;
};

// Scene 7 is a toggle and the one scene here that depends on the state: playing turns into a
// pause, stopped and paused into a play, and the other states do nothing. Scenes 2, 3, 4 and 6 act
// even in the NONE state, and 5 and 8 are ignored. Stopped with scene 7 at 1500 thus records "play
// 1500".
TEST(PlayerBaseTest, SceneDispatchByState) {
  struct Case {
    VIDEO_STATUS status;
    long scene;
    bool with_pos;
    std::vector<std::string> calls;
  };
  const Case cases[] = {
      {VIDEO_STATUS_NONE, 7, true, {}},
      {VIDEO_STATUS_RESERVED1, 7, true, {}},
      {VIDEO_STATUS_RESERVED5, 7, true, {}},
      {VIDEO_STATUS_PLAYING, 7, true, {"pause 1500"}},
      {VIDEO_STATUS_STOPPED, 7, true, {"play 1500"}},
      {VIDEO_STATUS_PAUSED, 7, true, {"play 1500"}},
      // A null position is one whose value is -1.
      {VIDEO_STATUS_PLAYING, 7, false, {"pause -1"}},
      {VIDEO_STATUS_NONE, 2, true, {"stop"}},
      {VIDEO_STATUS_NONE, 3, false, {"pause -1"}},
      {VIDEO_STATUS_NONE, 4, true, {"play 1500"}},
      {VIDEO_STATUS_NONE, 6, true, {"seek 1500"}},
      {VIDEO_STATUS_PLAYING, 5, true, {}},
      {VIDEO_STATUS_PLAYING, 8, true, {}},
  };
  for (const Case& c : cases) {
    RecordingPlayer p;
    p.SetStatus(c.status);
    const CVideoPos pos(1500);
    p.SetScene(c.scene, c.with_pos ? &pos : nullptr);
    EXPECT_EQ(p.calls, c.calls) << "status " << c.status << " scene " << c.scene;
  }
}

class Sink : public inlay_testing::QuietNotifySink {
 public:
  void OnStateChange(CPlayerBase*, VIDEO_STATUS o, VIDEO_STATUS n) override {
    changes.emplace_back(o, n);
  }
  std::vector<std::pair<VIDEO_STATUS, VIDEO_STATUS>> changes;
};

TEST(PlayerBaseTest, PlayStateReachesTheSinkOnlyWhenItChanges) {
  CBaseCtrlView p;
  p.OnPlayStateChange(VIDEO_STATUS_NONE, VIDEO_STATUS_PLAYING);  // no sink: nothing
  EXPECT_EQ(p.GetStatus(), VIDEO_STATUS_NONE);
  Sink sink;
  p.SetIPlayerNotifySink(&sink);
  // The two arguments are compared with each other, not with the stored state: that is still NONE
  // here, yet equal arguments report nothing. Without a sink, even the stored state stays
  // unchanged.
  p.OnPlayStateChange(VIDEO_STATUS_PLAYING, VIDEO_STATUS_PLAYING);
  EXPECT_TRUE(sink.changes.empty());
  p.OnPlayStateChange(VIDEO_STATUS_STOPPED, VIDEO_STATUS_PLAYING);
  ASSERT_EQ(sink.changes.size(), 1u);
  EXPECT_EQ(p.GetStatus(), VIDEO_STATUS_PLAYING);
}

TEST(PlayerBaseTest, StartStateAndHelpers) {
  CBaseCtrlView p;
  EXPECT_EQ(p.GetStyle(), VIDEO_PLAYER_INLAY);
  EXPECT_EQ(p.GetCaps().m_dwCaps, 0xF0000000u);
  EXPECT_EQ(p.GetCurrentPosition().m_nValue, -1);
  EXPECT_EQ(p.GetEndPosition().m_nValue, -1);
  EXPECT_EQ(p.GetInitPosition(), -1);
  EXPECT_FALSE(p.IsPresenter());
  p.m_nCurrentRole = 5;
  EXPECT_TRUE(p.IsPresenter());
  EXPECT_TRUE(p.IsCanFullScreen());
  EXPECT_EQ(p.GetFlashProp(), (tagFlashProps{0, 0, 1}));
  EXPECT_FALSE(p.SetFilename(L"/x"));

  CVideoPos pos(7);
  pos.m_nExtra = 3;
  // Assigning a number replaces the value alone; m_nExtra keeps its 3.
  pos = 9;
  EXPECT_EQ(pos.m_nValue, 9);
  EXPECT_EQ(pos.m_nExtra, 3);
  EXPECT_EQ(static_cast<int32_t>(pos), 9);

  // By number, stopped is 2, paused 3 and playing 4. Playing can thus be paused and sought but not
  // played again, and the NONE and reserved states allow none of the three.
  for (VIDEO_STATUS s : {VIDEO_STATUS_NONE, VIDEO_STATUS_RESERVED1, VIDEO_STATUS_STOPPED,
                         VIDEO_STATUS_PAUSED, VIDEO_STATUS_PLAYING, VIDEO_STATUS_RESERVED5}) {
    EXPECT_EQ(CPlayerBase::CanPlay(s), s == 2 || s == 3) << s;
    EXPECT_EQ(CPlayerBase::CanPause(s), s == 4) << s;
    EXPECT_EQ(CPlayerBase::CanSeek(s), s >= 2 && s <= 4) << s;
  }
}

}  // namespace
