// The polling channel as a host drives it: the instance exports' bodies,
// records through the record sink, play commands and the play clock.
#include <gtest/gtest.h>

#include <string>

#include "outside/kqppx/window.h"
#include "platform/gfx/fixed_text_measurer.h"
#include "player/channels/common/qvx_player_mgr.h"
#include "player/channels/common/tests/test_records.h"
#include "player/channels/polling/poll_container.h"
#include "player/channels/polling/poll_record_writer.h"
#include "player/channels/polling/qvx_poll_cc_mgr.h"
#include "player/channels/polling/tests/poll_fixture.h"

namespace {

class PollInstanceTest : public PollEnv {
 protected:
  static constexpr uint32_t kChannel = 4;
  void SetUp() override {
    PollEnv::SetUp();
    platform::gfx::TextMeasurer::SetCurrent(&measurer_);
    TndMLTEView::ResetClassStateForTesting();
    window_ = PPx::Window::Create({400, 300});
    host_ = window_->GetContentView().AddSubview(std::make_unique<platform::ui::View>());
    host_->SetFrame(platform::gfx::Rect(0, 0, 400, 300));
    instance_ = qvx_channel::NewInstance(
        reinterpret_cast<uintptr_t>(host_), [] { return std::unique_ptr<IQVXUICtrl>(new CQVXPlayerContainer()); },
        [](IQVXUICtrl* ui) { return std::unique_ptr<IQVXCCMgr>(new CQVXCCMgr(ui)); });
    ASSERT_NE(instance_, nullptr);
    qvx_channel::InitCCInterface(kChannel, instance_, nullptr, nullptr, &sink_, &ctl_);
    ASSERT_NE(sink_, nullptr);
  }
  void TearDown() override {
    qvx_channel::DeleteInstance(instance_);
    platform::gfx::TextMeasurer::SetCurrent(nullptr);
    PollEnv::TearDown();
  }
  void Feed(uint32_t kind, const std::vector<uint8_t>& bytes) {
    sink_->OnDataIndication(kChannel, 0, kind, static_cast<uint32_t>(bytes.size()), bytes.data());
  }
  void Raw(uint32_t time, const std::vector<uint8_t>& payload) {
    Feed(1004, RawRecord(time, std::string(payload.begin(), payload.end())));
  }
  // As the player does: time first, then the channel's timer runs.
  void At(uint32_t t) {
    sink_->SetCurPlayTime(t);
    platform::RunLoop::Current().RunFor(std::chrono::milliseconds(200));
  }
  std::string Text() const {
    auto* c = static_cast<CQVXPlayerContainer*>(instance_->m_pUICtrl.get());
    return c->GetView()->GetTextView()->storage().Utf8();
  }

  platform::gfx::FixedTextMeasurer measurer_;
  std::unique_ptr<PPx::Window> window_;
  platform::ui::View* host_ = nullptr;
  CQVXPlayerMgr* instance_ = nullptr;
  IQVXCCPSESink* sink_ = nullptr;
  IQVXPlayCCCtl* ctl_ = nullptr;
};

TEST_F(PollInstanceTest, HeaderAtOpenTimeResultLinesAtResultTime) {
  ctl_->HandlePlayCmd(QVX_PFW_CC_CMD_PLAY, 0);
  Raw(2000, WritePollOpen(5));
  At(2000);
  // The header comes with the results, carrying the open time.
  EXPECT_EQ(Text(), "");
  PollResultRecord r{102, 5, 3, {{1, "Favourite", {{0, true, 1, "Red"}, {1, false, 2, "Blue"}, {2, false, 0, "x"}}}}};
  Raw(5000, WritePollResult(r));
  // The records are parsed after the clock has passed 2000 ms; the header
  // still shows once it is there.
  At(4000);
  EXPECT_EQ(Text(), "Poll started at 12:00:02 AM\n");
  At(5000);
  EXPECT_EQ(Text(),
            "Poll started at 12:00:02 AM\n"
            "1. Favourite\nAsked at 12:00:05 AM\n"
            "a.Red\n\t\t\t\t\t1 of 3 (33%)\n"
            "b.Blue\n\t\t\t\t\t2 of 3 (67%)\n"
            "Correct answer: a\n");
}

}  // namespace
