/*
 * Tests the source side of audio/video sync on a hand-moved clock, partly on endpoints built
 * directly and partly through the controller. One group checks the time stamps: a base value plus
 * the time since it was set, wrapped as a 90 kHz counter, with a refine added and repeated video
 * stamps told apart. The other group registers sinks for audio and video that write into one
 * shared log, so both what each side hears and the order between them can be compared.
 */
#include "mediasession/app/NewClientSession/AVSyncSourceEndpoint.h"

#include <string>
#include <vector>

#include "mediasession/app/NewClientSession/tests/avsync_test_support.h"

namespace {

using SourceClockTest = AVSyncTest;

TEST_F(SourceClockTest, CommonClockRunsFromItsBaseAndNeverRepeatsAVideoStamp) {
  EXPECT_EQ(c_->SetCommonTimeStamp(5000), 0);
  Advance(40);
  EXPECT_EQ(c_->GetCommonTimestamp(), 5040u);
  EXPECT_EQ(c_->GetCommonTimestamp(), 5041u);  // 5040 was the last one handed out
  Advance(10);
  // The extra 1 given to the repeat does not shift the clock: 50 ms after the base the answer is
  // 5050, not 5051.
  EXPECT_EQ(c_->GetCommonTimestamp(), 5050u);
}

// t × 90 wraps the way a 32-bit 90 kHz clock does: 47,721,859 is the first
// t whose t × 90 reaches 2^32.
TEST_F(SourceClockTest, TheClockWrapsAsA90kHzCounter) {
  // 47721859 × 90 is 14 past 2^32 and 14 / 90 is 0; the next value leaves 104, which gives 1. The
  // clock stands still between setting and reading, so no elapsed time is added.
  struct Case {
    std::uint32_t t;
    std::uint32_t expected;
  } const cases[] = {{47721858u, 47721858u}, {47721859u, 0u}, {47721860u, 1u}, {0u, 0u}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.t);
    AVSyncSourceEndpoint e;
    e.SetNodeID(3);
    ASSERT_EQ(e.SetTimestamp(3, 0, AV_SYNC_MEDIA_TYPE_AUDIO, k.t), 0);
    EXPECT_EQ(e.GetTimestamp(3, 0, AV_SYNC_MEDIA_TYPE_AUDIO), k.expected);
  }
}

TEST_F(SourceClockTest, VideoStampsInOneMillisecondDifferAudioStampsAreEqual) {
  AVSyncSourceEndpoint e;
  e.SetNodeID(3);
  std::int32_t refine = 7;
  ASSERT_EQ(e.SetOption(AV_SYNC_OPTION_SOURCE_AUDIO_REFINE, &refine, nullptr), 0);
  // Base 0/0: the clock follows the absolute tick.
  const std::uint32_t tick = AVSyncSourceEndpoint::GetCurrentMs();
  const std::uint32_t wrapped = static_cast<std::uint32_t>(tick * 90u) / 90u;
  const std::uint32_t v1 = e.GetTimestamp(3, 0, AV_SYNC_MEDIA_TYPE_VIDEO);
  EXPECT_EQ(v1, wrapped);
  EXPECT_EQ(e.GetTimestamp(3, 0, AV_SYNC_MEDIA_TYPE_VIDEO), v1 + 1);
  const std::uint32_t a1 = e.GetTimestamp(3, 0, AV_SYNC_MEDIA_TYPE_AUDIO);
  EXPECT_EQ(e.GetTimestamp(3, 0, AV_SYNC_MEDIA_TYPE_AUDIO), a1);
  // The refine of 7 is added to the tick before × 90, so it takes part in the wrap; added after
  // the division it would give another result near the edge.
  EXPECT_EQ(a1, static_cast<std::uint32_t>((tick + 7) * 90u) / 90u);
  // Another node or medium: 0 with an error line.
  EXPECT_EQ(e.GetTimestamp(4, 0, AV_SYNC_MEDIA_TYPE_VIDEO), 0u);
  EXPECT_EQ(e.GetTimestamp(3, 0, AV_SYNC_MEDIA_TYPE_ENDPOINT), 0u);
  EXPECT_EQ(CountLines("0 [UTIL] ERROR: [AVSync]  AVSyncSourceEndpoint::GetTimestamp, unknow type:2 this="), 1);
  EXPECT_EQ(e.SetOption(AV_SYNC_OPTION_SOURCE_AUDIO_REFINE, nullptr, nullptr), 30000001);
  EXPECT_EQ(e.SetOption(AV_SYNC_OPTION_LISTEN_AUDIO_REFINE, &refine, nullptr), 30000001);
}

// What every sink heard, in order.
struct Heard {
  std::string sink;
  // Kept as plain numbers: media are 0 audio, 1 video and 2 endpoint; types are 1 audio presence,
  // 2 video presence and 3 active id.
  std::uint32_t from, to, type;
  std::string value;  // "true"/"false", "null" or the active-id record
  bool operator==(const Heard&) const = default;
};

void PrintTo(const Heard& h, std::ostream* os) {
  *os << h.sink << "(" << h.from << "," << h.to << "," << h.type << "," << h.value << ")";
}

class RecordingSink : public IAVSyncSourceSink {
 public:
  // The log is borrowed and has to outlive the sink; sharing one between sinks is what keeps their
  // calls in a common order.
  RecordingSink(const char* name, std::vector<Heard>* log) : name_(name), log_(log) {}
  int OnAVSyncNotify(AV_SYNC_MEDIA_TYPE from, AV_SYNC_MEDIA_TYPE to, AV_SYNC_NOTIFY_TYPE type, void* info,
                     void*) override {
    // What info points to depends on type, so it is cast only for the types handled here. It is
    // turned into text at once, so that a later change to the caller's record cannot alter the
    // log.
    std::string value = "null";
    if (info != nullptr && (type == AV_SYNC_NOTIFY_AUDIO_PRESENCE || type == AV_SYNC_NOTIFY_VIDEO_PRESENCE))
      value = *static_cast<bool*>(info) ? "true" : "false";
    else if (info != nullptr && type == AV_SYNC_NOTIFY_ACTIVE_ID)
      value = std::to_string(static_cast<AVSyncActiveID*>(info)->dwNodeID) + "/" +
              std::to_string(static_cast<AVSyncActiveID*>(info)->dwSourceID);
    log_->push_back({name_, from, to, type, value});
    return 0;
  }

 private:
  std::string name_;
  std::vector<Heard>* log_;
};

TEST_F(SourceClockTest, SinksHearThePartnerComeAndGoInOrder) {
  std::vector<Heard> log;
  RecordingSink audio("audio", &log), video("video", &log);

  // Audio, then video.
  ASSERT_EQ(c_->RegisterSource(5, 51, AV_SYNC_MEDIA_TYPE_AUDIO, &audio), 0);
  EXPECT_TRUE(log.empty());
  ASSERT_EQ(c_->RegisterSource(5, 52, AV_SYNC_MEDIA_TYPE_VIDEO, &video), 0);
  // The newcomer is told first that its partner is there, then the side that was waiting hears of
  // the newcomer.
  EXPECT_EQ(log, (std::vector<Heard>{{"video", 2, 1, 1, "true"}, {"audio", 2, 0, 2, "true"}}));
  log.clear();
  ASSERT_EQ(c_->UnRegisterSource(5, 52, AV_SYNC_MEDIA_TYPE_VIDEO), 0);
  EXPECT_EQ(log, (std::vector<Heard>{{"audio", 2, 0, 2, "false"}}));
  log.clear();
  ASSERT_EQ(c_->UnRegisterSource(5, 51, AV_SYNC_MEDIA_TYPE_AUDIO), 0);
  EXPECT_TRUE(log.empty());  // nobody is left to tell

  // Video, then audio, with no active id set: the record pointer is null.
  ASSERT_EQ(c_->RegisterSource(6, 62, AV_SYNC_MEDIA_TYPE_VIDEO, &video), 0);
  ASSERT_EQ(c_->RegisterSource(6, 61, AV_SYNC_MEDIA_TYPE_AUDIO, &audio), 0);
  EXPECT_EQ(log, (std::vector<Heard>{{"audio", 2, 0, 2, "true"}, {"audio", 2, 0, 3, "null"}, {"video", 2, 1, 1, "true"}}));
  log.clear();

  // Video, then audio, after the video side set the active id: the audio
  // side receives the record.
  ASSERT_EQ(c_->RegisterSource(7, 72, AV_SYNC_MEDIA_TYPE_VIDEO, &video), 0);
  AVSyncActiveID active{7, 720};
  // With no audio sink the call answers 30000001, yet the record is kept for the audio side that
  // registers later.
  EXPECT_EQ(c_->SetSourceInfo(7, 0, AV_SYNC_MEDIA_TYPE_VIDEO, AV_SYNC_MEDIA_TYPE_AUDIO, AV_SYNC_NOTIFY_ACTIVE_ID,
                              &active, nullptr),
            30000001);
  EXPECT_EQ(CountLines("video set m_pNotifyActiveID dwNodeID:7,dwSourceID: 720"), 1);
  EXPECT_TRUE(log.empty());  // no audio sink yet
  active.dwSourceID = 999;   // the endpoint kept its own copy
  ASSERT_EQ(c_->RegisterSource(7, 71, AV_SYNC_MEDIA_TYPE_AUDIO, &audio), 0);
  EXPECT_EQ(log, (std::vector<Heard>{{"audio", 2, 0, 2, "true"}, {"audio", 2, 0, 3, "7/720"}, {"video", 2, 1, 1, "true"}}));
  log.clear();

  // From audio to video goes to the video sink; without one, an error line.
  std::uint32_t ts = 1234;
  // The answer is 30000001 here too although the sink was called, so it does not tell whether the
  // notice was delivered. The log shows 999, the caller's present value, not the 720 kept by the
  // endpoint.
  EXPECT_EQ(c_->SetSourceInfo(7, 0, AV_SYNC_MEDIA_TYPE_AUDIO, AV_SYNC_MEDIA_TYPE_VIDEO, AV_SYNC_NOTIFY_ACTIVE_ID,
                              &active, nullptr),
            30000001);
  EXPECT_EQ(log, (std::vector<Heard>{{"video", 0, 1, 3, "7/999"}}));
  AVSyncSourceEndpoint lone;
  lone.SetNodeID(8);
  EXPECT_EQ(lone.SetSourceInfo(8, 0, AV_SYNC_MEDIA_TYPE_AUDIO, AV_SYNC_MEDIA_TYPE_VIDEO, AV_SYNC_NOTIFY_TIMESTAMP,
                               &ts, nullptr),
            30000001);
  EXPECT_EQ(CountLines("0 [UTIL] ERROR: [AVSync]  AVSyncSourceEndpoint::SetSourceInfo, m_pVideoSourceSink:"), 1);
}

TEST_F(SourceClockTest, SourceTimeStampsThroughTheController) {
  EXPECT_EQ(c_->GetSourceTimeStamp(42, 0, AV_SYNC_MEDIA_TYPE_VIDEO), 0u);
  ASSERT_EQ(c_->RegisterSource(5, 51, AV_SYNC_MEDIA_TYPE_AUDIO, nullptr), 0);
  std::uint32_t ts = 8000;
  EXPECT_EQ(c_->SetSourceInfo(5, 0, AV_SYNC_MEDIA_TYPE_AUDIO, AV_SYNC_MEDIA_TYPE_VIDEO, AV_SYNC_NOTIFY_TIMESTAMP, &ts,
                              nullptr),
            0);
  Advance(25);
  EXPECT_EQ(c_->GetSourceTimeStamp(5, 0, AV_SYNC_MEDIA_TYPE_AUDIO), 8025u);
  std::uint32_t got = 0;
  void* info = &got;
  EXPECT_EQ(c_->GetSourceInfo(5, 0, AV_SYNC_MEDIA_TYPE_AUDIO, AV_SYNC_MEDIA_TYPE_VIDEO, AV_SYNC_NOTIFY_TIMESTAMP, info,
                              nullptr),
            0);
  EXPECT_EQ(got, 8025u);
  EXPECT_EQ(c_->GetSourceInfo(5, 0, AV_SYNC_MEDIA_TYPE_AUDIO, AV_SYNC_MEDIA_TYPE_VIDEO, AV_SYNC_NOTIFY_ACTIVE_ID, info,
                              nullptr),
            30000001);
  EXPECT_EQ(c_->SetSourceInfo(5, 0, AV_SYNC_MEDIA_TYPE_ENDPOINT, AV_SYNC_MEDIA_TYPE_VIDEO, AV_SYNC_NOTIFY_TIMESTAMP,
                              &ts, nullptr),
            30000001);
  std::int32_t refine = 100;
  EXPECT_EQ(c_->SetOption(5, AV_SYNC_OPTION_SOURCE_AUDIO_REFINE, &refine, nullptr), 0);
  // The refused report still moved the base tick to now.
  EXPECT_EQ(c_->GetSourceTimeStamp(5, 0, AV_SYNC_MEDIA_TYPE_AUDIO), 8100u);
}

TEST_F(SourceClockTest, SinksAreReplacedOnlyForTheRegisteredSource) {
  std::vector<Heard> log;
  RecordingSink a("a", &log), b("b", &log), v("v", &log);
  AVSyncSourceEndpoint e;
  e.SetNodeID(2);
  ASSERT_EQ(e.Register(2, 21, AV_SYNC_MEDIA_TYPE_AUDIO, &a), 0);
  ASSERT_EQ(e.Register(2, 22, AV_SYNC_MEDIA_TYPE_VIDEO, &v), 0);
  // The source id must match the one registered for the medium: 22 passes and swaps v for b, 99
  // below is refused, and the audio sink is untouched.
  EXPECT_EQ(e.SetSourceSink(2, 22, AV_SYNC_MEDIA_TYPE_VIDEO, &b), 0);
  EXPECT_EQ(e.GetSourceSink(2, 22, AV_SYNC_MEDIA_TYPE_VIDEO), &b);
  EXPECT_EQ(e.GetSourceSink(2, 21, AV_SYNC_MEDIA_TYPE_AUDIO), &a);
  EXPECT_EQ(e.SetSourceSink(2, 99, AV_SYNC_MEDIA_TYPE_VIDEO, &a), 30000001);
  EXPECT_EQ(e.Register(3, 22, AV_SYNC_MEDIA_TYPE_VIDEO, &v), 30000001);
  EXPECT_EQ(e.Register(2, 22, AV_SYNC_MEDIA_TYPE_ENDPOINT, &v), 30000001);
  EXPECT_EQ(e.CanBeReuse(), 30000001);
  // Either registration keeps the endpoint from being reused; Reset clears both along with the
  // node id, which is what makes CanBeReuse answer 0 again.
  e.Reset();
  EXPECT_EQ(e.GetNodeID(), 0u);
  EXPECT_EQ(e.CanBeReuse(), 0);
}

}  // namespace
