// Two copies of one stream object, the presenter's and an attendee's, in
// two containers joined by a media-streaming session of the test's own
// that relays what the host would: ids, queries answered as joined, and a
// create confirm and join success for every register. The presenter's copy
// plays a clip of our own writer, headless.
#include <unistd.h>

#include <chrono>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

#include <gtest/gtest.h>

#include "embedded/embedstream/embed_stream_app.h"
#include "embedded/embedstream/player/av_player.h"
#include "embedded/embedstream/tests/stream_container.h"
#include "embedded/embedstream/tests/stream_test_support.h"
#include "moviekit/avprovider/qt_av_stream_provider.h"
#include "moviekit/player/av_movie_view.h"
#include "moviekit/tnd_movie_kit_session.h"
#include "platform/audio/audio_device.h"
#include "platform/base/process_clock.h"
#include "platform/ui/window.h"
#include "tools/mkclip/clip_writer.h"

using embedstream_testing::StreamContainer;

namespace {

// Route may run on a deliver thread, so events and replies share one mutex. Channel statuses are
// queued there and handed to the objects only by Pump, so an object does not get its status in the
// middle of its own message.
class FakeSession {
 public:
  // media_type stays -1 for messages without a kind; the sizes and the duration stay 0 unless the
  // message carries them.
  struct Event {
    int who;  // 0 the presenter's copy, 1 the attendee's
    unsigned long message;
    int32_t media_type;
    uint32_t length;
    uint32_t width, height, duration;
  };
  // Both copies talk to one session, so each gets a port that adds its number to the call.
  class Port : public IHMFMsgRouter {
   public:
    Port(FakeSession* s, int who) : session_(s), who_(who) {}
    int RouteMessage(enumMODULE_TYPE, enumMODULE_TYPE to, unsigned long type, unsigned long message, void* p1,
                     void* p2) override {
      return session_->Route(who_, to, type, message, p1, p2);
    }

   private:
    FakeSession* session_;
    int who_;
  };

  int Route(int who, uint32_t to, unsigned long type, unsigned long message, void* p1, void* p2) {
    // A request to the host asks for the ids. Both copies get session 1 and source 2, the same
    // pair Pump puts into its status records.
    if (to == MODULE_TYPE_HOST) {
      *static_cast<uint32_t*>(p1) = 1;
      *static_cast<uint32_t*>(p2) = 2;
      return 0;
    }
    // Control requests, whose type is not 0, are accepted but not recorded.
    if (type != 0) return 1;
    Event e{who, message, -1, 0, 0, 0, 0};
    if (message == MM_MEDIASTREAMING_QUERY) {
      auto* q = static_cast<tagQuery*>(p1);
      // A channel-state query returns 1 with words[3] left as it came. Other queries get 0 in
      // words[3], which is how both copies find themselves joined during the countdown.
      if (q->words[2] == kSvsQueryChannelState) return 1;
      q->words[3] = 0;
      return 0;
    }
    if (message == MM_MEDIASTREAMING_REGISTER) {
      e.duration = static_cast<tagMSRegister*>(p1)->dwDuration;
      // This lock ends with the if block; the mutex is not recursive and is taken again below to
      // record the event.
      std::lock_guard<std::mutex> lock(mutex);
      replies.push_back({who, 0});
      replies.push_back({who, 2});
    }
    if (message == MM_MEDIASTREAMING_MEDIAFORMAT) {
      const auto* r = static_cast<tagMSMediaFormat*>(p1);
      e.media_type = int32_t(r->dwMediaType);
      // Only for kind 1 is pFormat read as a video block, so width and height stay 0 for sound.
      if (r->dwMediaType == 1) {
        const auto* f = static_cast<const tagMSVIDEOFORMATEX*>(r->pFormat);
        e.width = f->wWidth;
        e.height = f->wHeight;
      }
    }
    if (message == MM_MEDIASTREAMING_MEDIADATA) {
      const auto* s = static_cast<tagMSDataStructure*>(p1);
      e.media_type = s->nMediaType;
      e.length = s->dwLength;
    }
    std::lock_guard<std::mutex> lock(mutex);
    events.push_back(e);
    return 1;
  }
  // Channel statuses to the objects, as the host would deliver them later.
  void Pump() {
    // Runs until the queue is empty, including replies that a RouteMessage call below adds by
    // making an object send its register.
    for (;;) {
      std::pair<int, uint32_t> r;
      {
        // The lock covers just the pop: the object may answer by routing a message, and Route
        // takes the same mutex.
        std::lock_guard<std::mutex> lock(mutex);
        if (replies.empty()) return;
        r = replies.front();
        replies.pop_front();
      }
      uint32_t record[4] = {1, 2, 0, r.second};
      objects[r.first]->RouteMessage(MODULE_TYPE_STREAMING, MODULE_TYPE_OBJECT, 2, 4, record, nullptr);
    }
  }
  std::mutex mutex;
  std::vector<Event> events;
  // Pairs of the copy's number and the channel status to deliver, in arrival order.
  std::deque<std::pair<int, uint32_t>> replies;
  // Not owned: the test fills these before the first Pump and releases the objects itself.
  CEmbedStreamApp* objects[2] = {nullptr, nullptr};
  // Each port keeps the address of this session, so the session has to outlive the objects that
  // route through it.
  Port ports[2] = {Port(this, 0), Port(this, 1)};
};

class StreamSessionTest : public embedstream_testing::StreamTest {};

TEST_F(StreamSessionTest, PresenterStreamsAndTheAttendeeRegisters) {
  const std::string path = home_ + "/clip.mov";
  mkclip::ClipOptions o;
  o.width = 1280;
  o.height = 720;
  o.seconds = 3;
  ASSERT_TRUE(mkclip::WriteClip(path, o));
  platform::SetProcessClock(&clock_);
  auto backend = platform::audio::CreateWavBackend(platform::audio::WavBackendOptions{home_ + "/out.wav", "", 0});
  platform::media::SetMovieAudioOutput(backend.get(), &platform::RunLoop::Current());

  FakeSession session;
  StreamContainer presenter, attendee;
  presenter.open_mode = 0;
  presenter.role = 1;
  presenter.local_id = 1;
  attendee.open_mode = 1;
  attendee.role = 2;
  attendee.local_id = 2;
  // 1 is the presenter's own local_id, so the two containers agree on who presents.
  presenter.presenter_id = attendee.presenter_id = 1;
  presenter.router_override = &session.ports[0];
  attendee.router_override = &session.ports[1];
  inlay_testing::Join(presenter, attendee);
  {
    auto window = platform::ui::Window::CreateWithBackend(platform::ui::WindowBackendKind::kOffscreen, {800, 600});
    window->Show();
    platform::ui::View attendee_page{platform::gfx::Rect(0, 0, 800, 600)};
    bool ok = false;
    auto* source = new CEmbedStreamApp(&presenter, "TandorStm", HMF_CTX_RESTORED, const_cast<char*>(path.c_str()),
                                       nullptr, 0, &ok);
    auto* listener =
        new CEmbedStreamApp(&attendee, "TandorStm", HMF_CTX_RESTORED, const_cast<char*>(""), nullptr, 0, &ok);
    presenter.object = source;
    attendee.object = listener;
    session.objects[0] = source;
    session.objects[1] = listener;
    tagHMFRect r{0, 0, 800, 600};
    ASSERT_EQ(source->CreateActiveUI(&window->content_view(), &r), 0);
    ASSERT_EQ(listener->CreateActiveUI(&attendee_page, &r), 0);
    EXPECT_EQ(listener->player()->videoPlayer()->StatusViewType(), 203);
    presenter.Pump();  // the attendee's join-failed question: not failed

    // The start countdown: the source finds itself joined and opens its file.
    for (int i = 0; i < 5; ++i) Advance(100);
    ASSERT_EQ(source->manager().GetSVSState(), SVS_MEDIA_OPENED);
    // Opening the file has sent the register, and Route queued statuses 0 and 2 for it; delivering
    // both takes the source to SVS_REGISTERED.
    session.Pump();
    ASSERT_EQ(source->manager().GetSVSState(), SVS_REGISTERED);

    // The attendee found itself joined by the same countdown; it learns the
    // media information (its register waits for the channel), the session
    // creates its channel, and the register goes out.
    ASSERT_EQ(listener->manager().GetSVSState(), SVS_SESSION_JOINED);
    ASSERT_EQ(presenter.published_data[0].size(), 12u);
    listener->OnParameterData(0, presenter.published_data[0].data(), 12);
    {
      std::lock_guard<std::mutex> lock(session.mutex);
      // The attendee has sent no register yet, so no reply is queued for it and the create confirm
      // is added by hand. Once delivered, it lets the waiting register go; Route answers that with
      // 0 and 2, and the same Pump call delivers them too.
      session.replies.push_back({1, 0});
    }
    session.Pump();
    EXPECT_EQ(listener->manager().GetSVSState(), SVS_REGISTERED);
    EXPECT_EQ(listener->player()->videoPlayer()->StatusViewType(), 1);

    CAVPlayer* player = source->player();
    ASSERT_TRUE(player->Play());
    QTAVStreamProvider* provider = player->session()->streamProvider();
    for (int i = 0; i < 30; ++i) {
      platform::RunLoop::Current().RunFor(std::chrono::milliseconds(50));
      player->videoPlayer()->qtView()->SetNeedsDisplay();
      window->Snapshot();
      auto audio = provider->audioProvider();
      for (int spin = 0;
           spin < 2000000 && (player->videoPlayer()->invalidImageBufferCount() > 0 || audio->queuedCount() > 0);
           ++spin) {
        platform::RunLoop::Current().RunUntilIdle();
        std::this_thread::yield();
      }
    }
    // Each pass runs the loop before taking the lock, since deliveries from the loop can end in
    // Route, which needs the mutex. The lock is let go at the end of the pass; 5000 passes wait at
    // least 5 s.
    for (int spin = 0; spin < 5000; ++spin) {
      platform::RunLoop::Current().RunUntilIdle();
      usleep(1000);
      std::lock_guard<std::mutex> lock(session.mutex);
      if (std::count_if(session.events.begin(), session.events.end(), [](const FakeSession::Event& e) {
            return e.message == MM_MEDIASTREAMING_MEDIADATA && e.media_type == 0;
          }) > 10)
        break;
    }
    player->Stop();
    // The containers drop their pointers before the objects are released.
    presenter.object = attendee.object = nullptr;
    source->Release();
    listener->Release();
    // Posted work gets time to finish while the window and the attendee's page still exist.
    platform::RunLoop::Current().RunFor(std::chrono::milliseconds(300));
  }
  platform::media::SetMovieAudioOutput(nullptr, nullptr);
  backend.reset();

  std::lock_guard<std::mutex> lock(session.mutex);
  std::vector<FakeSession::Event> from_source, from_listener;
  for (const FakeSession::Event& e : session.events) (e.who == 0 ? from_source : from_listener).push_back(e);
  // The presenter's copy: the register first, with the clip's 3 s.
  ASSERT_FALSE(from_source.empty());
  // Gives the position of the first match, or the list's size if there is none; a negative type
  // matches any kind. In the checks below a missing left side therefore fails, while a missing
  // right side is left to other checks to catch.
  const auto first_of = [&](unsigned long message, int32_t type) {
    for (size_t i = 0; i < from_source.size(); ++i)
      if (from_source[i].message == message && (type < 0 || from_source[i].media_type == type)) return i;
    return from_source.size();
  };
  const size_t reg = first_of(MM_MEDIASTREAMING_REGISTER, -1);
  ASSERT_LT(reg, from_source.size());
  EXPECT_EQ(from_source[reg].duration, 3u);
  EXPECT_LT(reg, first_of(MM_MEDIASTREAMING_MEDIAFORMAT, -1));
  // Each kind's format before its samples.
  EXPECT_LT(first_of(MM_MEDIASTREAMING_MEDIAFORMAT, 1), first_of(MM_MEDIASTREAMING_MEDIADATA, 1));
  EXPECT_LT(first_of(MM_MEDIASTREAMING_MEDIAFORMAT, 0), first_of(MM_MEDIASTREAMING_MEDIADATA, 0));
  const FakeSession::Event& vf = from_source[first_of(MM_MEDIASTREAMING_MEDIAFORMAT, 1)];
  EXPECT_EQ(vf.width, 640u);
  EXPECT_EQ(vf.height, 360u);
  int video = 0, audio = 0;
  for (const FakeSession::Event& e : from_source) {
    if (e.message != MM_MEDIASTREAMING_MEDIADATA) continue;
    if (e.media_type == 1) {
      EXPECT_EQ(e.length, 640u * 3 * 360);
      ++video;
    } else {
      ++audio;
    }
  }
  EXPECT_GE(video, 5);
  EXPECT_GT(audio, 10);
  // The attendee's copy registered from the published information.
  const auto lreg = std::find_if(from_listener.begin(), from_listener.end(),
                                 [](const FakeSession::Event& e) { return e.message == MM_MEDIASTREAMING_REGISTER; });
  ASSERT_NE(lreg, from_listener.end());
  EXPECT_EQ(lreg->duration, 3u);
  platform::media::ResetMovieLayerForTesting();
  platform::ResetProcessClockForTesting();
}

}  // namespace
