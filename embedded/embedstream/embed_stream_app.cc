/*
 * Runs a video stream embedded in a document, turning container callbacks, session messages and
 * player notifications into manager requests, player properties and commands to other users. The
 * constructor chooses the source or the listener channel. A source opens its file once the session
 * is joined, then publishes duration and content as parameter 0, from which a listener registers
 * its own side. The manager's streaming state decides which messages count, while countdown_,
 * duration_registered_ and ignore_all_ carry progress from one callback to the next.
 */
#include "embedded/embedstream/embed_stream_app.h"

#include <strings.h>

#include <cstring>
#include <map>
#include <vector>

#include "embedded/embedstream/common/svs_trace.h"
#include "embedded/embedstream/player/av_player.h"
#include "embedded/embedstream/stream_commands.h"
#include "moviekit/avprovider/av_stream_keys.h"
#include "platform/base/encoding.h"
#include "platform/base/notification_center.h"
#include "platform/ui/view.h"

namespace {

constexpr unsigned long kEverybody = 0xFFFFFFFF;
// This id and the next are questions put to the runtime through RequestParameterData; an answer of
// 0 means yes.
constexpr unsigned long kSpecialDocumentRequest = static_cast<unsigned long>(-2);
constexpr unsigned long kPlaybackRequest = static_cast<unsigned long>(-4);

// Reads the 32-bit word at a word index, so index 2 covers bytes 8 to 11. It copies because the
// data may be unaligned, and it checks no length: the caller must know the word exists.
uint32_t Word(const void* data, size_t index) {
  uint32_t v;
  std::memcpy(&v, static_cast<const uint8_t*>(data) + index * 4, 4);
  return v;
}

// What a listener hands the session with its render view.
struct RenderViewBlock {
  void* view;
  uint32_t kind;
};

// Gives UTF-8 for both string types and an empty string for a null pointer or another type. It
// frees nothing; StringProperty clears the variant.
std::string VariantString(const tagHMFVariant& v) {
  if (v.vt == HMF_VT_STR && v.pszVal) return v.pszVal;
  if (v.vt == HMF_VT_WSTR && v.pwszVal) {
    std::u16string text;
    for (const uint16_t* p = v.pwszVal; *p; ++p) text.push_back(char16_t(*p));
    std::string out;
    platform::text::Utf16ToUtf8(text, out);
    return out;
  }
  return {};
}

}  // namespace

// Returns 1 for a known audio extension and 3 for everything else, ignoring case. "song.Mp3" gives
// 1; "clip.avi" and a name without an extension give 3.
int32_t MediaContentKindForFile(const std::string& name) {
  std::vector<std::string> pieces;
  std::string piece;
  for (char c : name) {
    if (c == '.') {
      // Empty pieces are dropped, so "song.mp3." still ends in "mp3", while ".mp3" has a single
      // piece and counts as having no extension.
      if (!piece.empty()) pieces.push_back(piece);
      piece.clear();
    } else {
      piece.push_back(c);
    }
  }
  if (!piece.empty()) pieces.push_back(piece);
  // This also keeps back() below from being called on an empty vector.
  if (pieces.size() < 2) return 3;
  static const char* const kAudio[] = {"WMA", "WAV", "MP2", "MP3", "MPV2", "MID", "MIDI", "RMI", "AU",
                                       "SND", "AIFF", "AIF", "AIFC", "MPGA", "MPA", "PCM", "ACM"};
  for (const char* ext : kAudio)
    if (strcasecmp(pieces.back().c_str(), ext) == 0) return 1;
  return 3;
}

CEmbedStreamApp::CEmbedStreamApp(IHMFContainerBase* container, const char*, HMFCtx ctx, void* data1, void*,
                                 unsigned char, bool* success)
    : container_(container), ctx_(ctx) {
  void* router = nullptr;
  if (container_ && container_->GetHMFInterface(HMF_IID_OBJECT_MSG_ROUTER, &router) == 0 && router) {
    manager_.SetMsgRouter(static_cast<IHMFMsgRouter*>(router), ctx == HMF_CTX_NONE);
    // Must follow SetMsgRouter, since requests travel through the router stored there.
    manager_.StartStreamingVideoSession();
  } else {
    SVS_WARN("CEmbedStreamApp::CEmbedStreamApp, get HMF_IID_OBJECT_MSG_ROUTER failed, returned value is NULL");
  }
  void* runtime = nullptr;
  if (container_ && container_->GetHMFInterface(HMF_IID_CONTAINER_RUNTIME, &runtime) == 0 && runtime) {
    runtime_ = static_cast<IHMFContainerRuntime*>(runtime);
    playback_mode_ = runtime_->RequestParameterData(kPlaybackRequest) == 0;
    const bool special = runtime_->RequestParameterData(kSpecialDocumentRequest) == 0;
    // An object opened in mode 1 and any special document become listeners; the rest are sources.
    if (runtime_->GetOpenMode() != 1 && !special) {
      manager_.SetChannelType(MM_MEDIASTREAMING_SOURCE);
      if (data1) {
        // With a context, data1 is itself the file name. Without one, the name comes from stored
        // property 8, or from property 5 if 8 is absent, and data1 merely has to be non-null.
        if (ctx != HMF_CTX_NONE) {
          file_name_ = static_cast<const char*>(data1);
        } else {
          bool given = false;
          std::string name = StringProperty(8, &given);
          if (!given) name = StringProperty(5, &given);
          if (given) file_name_ = name;
        }
      }
    } else {
      manager_.SetChannelType(MM_MEDIASTREAMING_LISTENER);
    }
  } else {
    SVS_WARN("CEmbedStreamApp::CEmbedStreamApp get HMF_IID_CONTAINER_RUNTIME failed, returned value is NULL");
  }
  first_activation_ = true;
  manager_.SetSVSState(SVS_IDLE);
  // Playback has the kind taken from the file name; CreateActiveUI hands it to a new listener
  // player.
  if (playback_mode_) media_content_kind_ = MediaContentKindForFile(data1 ? static_cast<const char*>(data1) : "");
  // Construction succeeds even when an interface was not found, so runtime_ can stay null and its
  // users test it.
  if (success) *success = true;
}

// The manager drops its player pointer and the player loses its sink before the release, so
// neither can call through a pointer to something already gone.
CEmbedStreamApp::~CEmbedStreamApp() {
  manager_.StopStreamingVideoSession();
  manager_.setPlayer(nullptr);
  if (player_) {
    player_->setSink(nullptr);
    player_->release();
    player_ = nullptr;
  }
  // own_view_ already owns the view, so the handle that comes back is let go without deleting;
  // otherwise the reset below would free the view twice.
  if (own_view_ && own_view_->superview()) own_view_->RemoveFromSuperview().release();
  own_view_.reset();
}

// Needs a non-null container. The given flag separates a property that is absent from one that is
// present but empty.
std::string CEmbedStreamApp::StringProperty(unsigned long id, bool* given) {
  tagHMFVariant v{};
  *given = container_->GetPersistProperty(id, &v) == 0;
  // The text must be copied out before ClearVariant, because the variant holds just a pointer to
  // it.
  std::string s = *given ? VariantString(v) : std::string();
  container_->ClearVariant(&v);
  return s;
}

int32_t CEmbedStreamApp::GetHMFInterface(HMFInterfaceID id, void** out) {
  if (!out) return HMF_E_INVALIDARG;
  switch (id) {
    // The cast to the exact base matters: the caller gets a void pointer, and each base class may
    // sit at a different address inside the object.
    case HMF_IID_OBJECT_BASE:
      *out = static_cast<IHMFObjectBase*>(this);
      return 0;
    case HMF_IID_OBJECT_RUNTIME:
      *out = static_cast<IHMFObjectRuntime*>(this);
      return 0;
    case HMF_IID_OBJECT_MSG_ROUTER:
      *out = static_cast<IHMFMsgRouter*>(this);
      return 0;
    default:
      *out = nullptr;
      return HMF_E_NOINTERFACE;
  }
}

// Ends the object's life, so the pointer is dead after the call. The UI goes first, which reports
// the stream inactive and withdraws a listener's view before the channel is unregistered; the
// destructor then stops the session.
int32_t CEmbedStreamApp::Release() {
  DestroyActiveUI();
  manager_.UnRegisterStreamingVideoSharing();
  delete this;
  return 0;
}

int32_t CEmbedStreamApp::IsReleaseOnKillActive(HMFUsageMode mode) {
  // Mode 11 later makes OnKillActive and DestroyActiveUI leave the container's status entries
  // alone.
  usage_mode_ = int32_t(mode);
  return 0;
}

int32_t CEmbedStreamApp::OnSetActive(unsigned char) {
  if (runtime_) runtime_->SetStatus(801, 0, nullptr);
  return 0;
}

int32_t CEmbedStreamApp::OnKillActive() {
  if (runtime_ && usage_mode_ != 11) {
    runtime_->SetStatus(800, 1, nullptr);
    runtime_->SetStatus(801, 1, nullptr);
  }
  return 0;
}

// Callers must test the result before word 3: the record starts zeroed, so a failed query can also
// leave 0 there, the value they take as joined.
bool CEmbedStreamApp::QuerySession(int32_t* word3) {
  tagQuery q{};
  q.words[2] = kSvsQuerySessionState;
  // The manager reads a router answer other than 0 as a failed query.
  const bool ok = !manager_.QueryState(&q);
  if (word3) *word3 = q.words[3];
  return ok;
}

// Feeds a channel status through RouteMessage as if the session had sent it. The handler compares
// word 1 with the source id and reads the status from word 3, so this layout must match it.
void CEmbedStreamApp::DeliverChannelStatus(uint32_t status) {
  uint32_t record[4] = {manager_.sessionId(), manager_.sourceId(), 0, status};
  RouteMessage(MODULE_TYPE_STREAMING, MODULE_TYPE_OBJECT, 2, 4, record, nullptr);
}

// The caller makes sure that player_ is null, or the old player would leak, and that parent_view_
// is set, since it is passed on before the UI is built.
void CEmbedStreamApp::CreatePlayer(MM_MEDIASTREAMING_CHANNLE_TYPE type) {
  player_ = new CAVPlayer(this, type);
  manager_.SetChannelType(type);
  player_->parentViewChanged(parent_view_);
  player_->CreateUI();
  player_->setPropertyWithKey(kAVMovieEmbedMode, ctx_ == HMF_CTX_NONE);
  manager_.setPlayer(player_);
}

// Activation either reattaches the existing player or builds one for the channel type, then
// reports the stream active. It fails without a container, a parent or a rectangle.
int32_t CEmbedStreamApp::CreateActiveUI(void* parent, tagHMFRect* rect) {
  // Playback does not wait for channel status 2 from the session; it starts out registered.
  if (playback_mode_) manager_.SetSVSState(SVS_REGISTERED);
  const bool first = first_activation_;
  const bool listener = !manager_.IsSourceChannel();
  if (first && !playback_mode_) {
    int32_t word3 = -1;
    const bool ok = QuerySession(&word3);
    manager_.SetSVSState(SVS_IDLE);
    // Word 3 being 0 means the session is already joined, so no join message may follow. The
    // countdown makes Countdown deliver one after a few ticks.
    if (ok && word3 == 0) countdown_ = 5;
    if (listener) {
      tagQuery q{};
      q.words[2] = kSvsQueryChannelState;
      // The query takes the source id in word 3 and returns the channel's status in word 4, which
      // is then handled like a status message.
      q.words[3] = int32_t(manager_.sourceId());
      if (!manager_.QueryState(&q)) DeliverChannelStatus(uint32_t(q.words[4]));
    }
  }
  first_activation_ = false;
  // DestroyActiveUI withdrew the render view, so a listener that is shown again has to hand it
  // over once more.
  if (!first && listener && player_) manager_.SetRender(player_->getListenRenderView(), MM_MEDIASTREAMING_RENDER_LISTENER_VIEW);

  if (!container_) return static_cast<int32_t>(0x80000005u);
  if (!parent || !rect) return HMF_E_NOTAVAILABLE;
  auto* parent_view = static_cast<platform::ui::View*>(parent);
  if (ctx_ != HMF_CTX_NONE) {
    parent_view_ = parent_view;
  } else {
    rect_ = *rect;
    // The rectangle holds edges while the frame wants a size: left 10 and right 110 give a width
    // of 100.
    const platform::gfx::Rect frame(rect->left, rect->top, rect->right - rect->left, rect->bottom - rect->top);
    if (!own_view_) own_view_ = std::make_unique<platform::ui::View>(frame);
    parent_view_ = own_view_.get();
    // Reactivation under the same parent finds the view in place or adds it back, and never adds
    // it twice.
    if (own_view_->superview() != parent_view) parent_view->AddSubview(own_view_.get());
  }
  if (runtime_) runtime_->SetStatus(800, 0, nullptr);
  // Clearing comes before the new active status is sent below; the other way round, that status
  // could be removed as well.
  manager_.removeAllActiveStatusFromBuffer();

  if (!listener) {
    if (player_) {
      player_->parentViewChanged(parent_view_);
    } else {
      CreatePlayer(MM_MEDIASTREAMING_SOURCE);
      // The join was handled before a player existed, so no file was opened. Going back to idle
      // and restarting the countdown lets the join be delivered again.
      if (manager_.GetSVSState() == SVS_SESSION_JOINED) {
        try {
          manager_.SetSVSState(SVS_IDLE);
          countdown_ = 5;
        } catch (...) {
          return 0;
        }
      }
    }
  } else {
    if (player_) {
      player_->parentViewChanged(parent_view_);
    } else {
      CreatePlayer(MM_MEDIASTREAMING_LISTENER);
      if (runtime_) {
        // Asks for the published parameters; parameter 0 brings the duration and content that
        // OnParameterData registers with.
        runtime_->RequestParameterData(0);
        runtime_->RequestParameterData(1);
        unsigned long presenter = 0, local = 0;
        runtime_->GetPresenterID(&presenter);
        runtime_->GetLocalUserID(&local);
        // Asks the presenter whether the join failed on that side. The local user id travels along
        // so that the answer can be addressed to this user.
        SendCMD(SVS_QUERY_JOINSEESION_FAILED_CMD, StreamCommandRecord::Word(uint32_t(local)), presenter);
      }
      if (playback_mode_) player_->setPropertyWithKey(kAVMediaMediaTypeProperty, int64_t(media_content_kind_));
    }
  }
  player_->active();
  manager_.UpdatePlayerStatus(MM_MEDIASTREAMING_PD_ACTIVE, 0, 0);
  if (first && playback_mode_) {
    player_->setPropertyWithKey(kAVMediaQVXModeProperty, true);
    player_->SetQVXMode(true);
    DeliverChannelStatus(2);
    manager_.SetRender(player_->getListenRenderView(), MM_MEDIASTREAMING_RENDER_LISTENER_VIEW);
  } else if (!playback_mode_) {
    player_->setPropertyWithKey(kAVMediaQVXModeProperty, false);
  }
  if (ctx_ == HMF_CTX_NONE && listener) {
    RenderViewBlock block{player_->getListenRenderView(), 2};
    // The last argument keeps just the low 32 bits of the view pointer; the full pointer travels
    // inside the block.
    manager_.UpdateRenderMsg(4, &block, uint32_t(reinterpret_cast<uintptr_t>(block.view)));
  }
  QuerySession(nullptr);
  // Bit 0 of the role marks the presenter; without a runtime the user counts as none.
  player_->SetPresenter(runtime_ && (runtime_->GetUserRole() & 1));
  return 0;
}

// Hides the stream but keeps the player and the own view, so a later CreateActiveUI can reuse
// them. It also works when no UI was ever created, as when Release calls it.
int32_t CEmbedStreamApp::DestroyActiveUI() {
  if (player_) player_->deactive();
  if (own_view_ && own_view_->superview()) own_view_->RemoveFromSuperview().release();
  if (runtime_ && usage_mode_ != 11)
    for (unsigned long id = 800; id <= 803; ++id) runtime_->SetStatus(id, 0, nullptr);
  manager_.removeAllActiveStatusFromBuffer();
  manager_.UpdatePlayerStatus(MM_MEDIASTREAMING_PD_INACTIVE, 0, 0);
  if (!manager_.IsSourceChannel()) manager_.SetRender(nullptr, MM_MEDIASTREAMING_RENDER_REMOVED);
  if (player_ && container_) {
    // Stores one value as a transient property, in the variant member that fits its type.
    auto put = [this](unsigned long id, uint32_t vt, int32_t value) {
      tagHMFVariant v{};
      v.vt = vt;
      if (vt == HMF_VT_I1)
        v.bVal = static_cast<unsigned char>(value);
      else
        v.lVal = value;
      container_->SetTransientProperty(id, &v);
    };
    // Seconds become whole milliseconds: 12.5 is stored as 12500.
    put(1058, HMF_VT_I4, int32_t(player_->GetCurrentPos() * 1000));
    put(1062, HMF_VT_I4, player_->GetVolume());
    put(1056, HMF_VT_I4, player_->GetStatus());
    put(1063, HMF_VT_I1, player_->GetMute() ? 1 : 0);
    put(1057, HMF_VT_I1, player_->IsFullscreen() ? 1 : 0);
  }
  return 0;
}

int32_t CEmbedStreamApp::OnPositionChanged(tagHMFRect* rect) {
  if (ctx_ == HMF_CTX_NONE && rect) {
    rect_ = *rect;
    if (own_view_)
      own_view_->SetFrame(platform::gfx::Rect(rect->left, rect->top, rect->right - rect->left, rect->bottom - rect->top));
  }
  if (player_ && rect) player_->setFrame(platform::gfx::Rect(rect->left, rect->top, rect->right - rect->left,
                                                             rect->bottom - rect->top));
  return 0;
}

// An inactive player makes the call do nothing. Without a context the own view moves to the new
// parent; with one, the parent is kept for a player created later.
int32_t CEmbedStreamApp::OnParentWindowChanged(void* parent) {
  if (player_ && !player_->isActive()) return 0;
  auto* view = static_cast<platform::ui::View*>(parent);
  if (ctx_ == HMF_CTX_NONE) {
    if (view && own_view_) view->AddSubview(own_view_.get());
  } else {
    if (player_) player_->parentViewChanged(view);
    parent_view_ = view;
  }
  return 0;
}

// Without a runtime the command is dropped. A failing send is traced and swallowed, so callers can
// finish their state changes either way.
void CEmbedStreamApp::SendCMD(uint32_t command, const std::vector<uint8_t>& payload, unsigned long user) {
  if (!runtime_) return;
  std::vector<uint8_t> block = StreamCommandRecord::Write(command, payload);
  try {
    if (runtime_->IsConnected() && user == kEverybody)
      runtime_->SendCommandDataToAll(block.data(), block.size(), 0);
    else
      runtime_->SendCommandDataToUser(block.data(), block.size(), user, 0);
  } catch (...) {
    SVS_WARN("CMainWnd::Send(int %d, ...) exceptional", int(command));
  }
}

int32_t CEmbedStreamApp::OnCommandData(unsigned char* data, unsigned long length, unsigned long user,
                                       unsigned long) {
  uint32_t command = 0;
  std::vector<uint8_t> payload;
  if (!StreamCommandRecord::Read(data, length, &command, &payload)) return 0;
  const int32_t role = runtime_ ? runtime_->GetUserRole() : 0;
  if (command == SVS_QUERY_JOINSEESION_FAILED_CMD) {
    // The asking user's id is read from the payload below, so a shorter query is ignored.
    if (length < 12) return 0;
    // Silence is the normal answer: the presenter replies just when its own source stream failed
    // to join.
    if ((role & 1) && manager_.IsSourceChannel() && manager_.GetSVSState() == SVS_JOIN_FAILED)
      SendCMD(SVS_JOINSESSION_FAILED_CMD, {}, StreamCommandRecord::WordAt(payload, 0));
  } else if (command == SVS_JOINSESSION_FAILED_CMD && (role & 2)) {
    // It stops the attendee's stream for good: only the presenter may
    // say so, or the recording being played.
    unsigned long presenter = 0;
    const bool from_presenter = runtime_ && runtime_->GetPresenterID(&presenter) == 0 && presenter == user;
    // The handler is called directly with null data, so the failure takes effect without the
    // attendee-limit check, which needs a code.
    if (from_presenter || playback_mode_)
      handleSessionMessage(1, nullptr, nullptr);
    else
      SVS_WARN("CEmbedStreamApp::OnCommandData, join failed from user %lu who is not the presenter", user);
  }
  return 0;
}

// Parameter 1 sets the player's status to 8. Parameter 0 carries three words from the source:
// duration in milliseconds, content and media type.
int32_t CEmbedStreamApp::OnParameterData(unsigned long id, unsigned char* data, unsigned long length) {
  if (id == 1) {
    if (player_) {
      player_->setPropertyWithKey(kAVMovieStatusProperty, int64_t(8));
      player_->playerStatusChanged();
    }
    return 0;
  }
  // Accepted once; ChannelStatus clears the flag when the listener has to register anew.
  if (id != 0 || duration_registered_ || !data || length < 12) return 0;
  if (manager_.IsSourceChannel()) {
    SVS_WARN("Listener should not receive this message");
    return 0;
  }
  const int32_t duration_ms = int32_t(Word(data, 0));
  const uint32_t content = Word(data, 1);
  const uint32_t media_type = Word(data, 2);
  // Whole seconds: 90500 ms registers as 90, and the player below gets the same 90.
  manager_.RegisterStreamingVideoSharing(uint32_t(duration_ms / 1000), content);
  duration_registered_ = true;
  if (player_) {
    manager_.UpdatePlayerStatus(player_->isActive() ? MM_MEDIASTREAMING_PD_ACTIVE : MM_MEDIASTREAMING_PD_INACTIVE, 0, 0);
    if (player_->isActive()) manager_.SetRender(player_->getListenRenderView(), MM_MEDIASTREAMING_RENDER_LISTENER_VIEW);
    const float seconds = float(duration_ms / 1000);
    player_->setPropertyWithKey(kAVMovieDurationProperty, double(seconds));
    player_->setPropertyWithKey(kAVMediaMediaTypeProperty, int64_t(media_type));
    player_->SetDuration(seconds);
    player_->onPDDataFinish();
  }
  return 0;
}

int32_t CEmbedStreamApp::OnUserRoleChanged(unsigned long role) {
  if (player_) player_->SetPresenter(role & 1);
  return 0;
}

// The handler is chosen by the message type alone, and the module arguments are not looked at.
// Once ignore_all_ is set, just session messages 1 (join failed) and 3 (left) get through.
int CEmbedStreamApp::RouteMessage(enumMODULE_TYPE, enumMODULE_TYPE, unsigned long type, unsigned long message,
                                  void* data, void* data2) {
  if (ignore_all_ && !(type == 0 && (message == 1 || message == 3))) return 0;
  if (type == 2)
    handleMediaStreamMessage(message, data);
  else if (type == 0)
    handleSessionMessage(message, data, data2);
  return 0;
}

bool CEmbedStreamApp::SpecialDocument() {
  return runtime_ && runtime_->RequestParameterData(kSpecialDocumentRequest) == 0;
}

void CEmbedStreamApp::handleSessionMessage(unsigned long message, void* data, void*) {
  if (SpecialDocument()) return;
  const bool source = manager_.IsSourceChannel();
  switch (message) {
    case 0:
      // A repeated join finds another state and is dropped, so the file is not opened twice.
      if (manager_.GetSVSState() != SVS_IDLE) return;
      try {
        manager_.SetSVSState(SVS_SESSION_JOINED);
        if (source) {
          // A join that arrives with no countdown running is put off: the state returns to idle
          // and five ticks are counted. When Countdown repeats the join at 1, the file is opened.
          if (countdown_ == 0) {
            manager_.SetSVSState(SVS_IDLE);
            countdown_ = 5;
          } else if (countdown_ == 1) {
            RenderFile();
          }
        }
      } catch (const AVInstanceDestoriedException&) {
        // This exception goes on to the caller, as in RenderFile; others end here.
        throw;
      } catch (...) {
      }
      return;
    case 1:
      manager_.SetSVSState(SVS_JOIN_FAILED);
      // Nothing in these methods clears the flag again, so a failed join is final for this object.
      ignore_all_ = true;
      if (source) SendCMD(SVS_JOINSESSION_FAILED_CMD, {}, kEverybody);
      // The state passes through SVS_JOIN_FAILED first and then becomes the more exact one. The
      // data must hold at least one word.
      if (!playback_mode_ && data && Word(data, 0) == 0xFE02) {
        SVS_WARN("reach max limit!");
        manager_.SetSVSState(SVS_MAX_ATTENDEES);
      }
      return;
    case 3:
      // Pausing comes before the state change, while the stream still counts as joined.
      if (player_) player_->Pause();
      manager_.SetSVSState(SVS_LEFT_SESSION);
      ignore_all_ = true;
      if (source) SendCMD(SVS_JOINSESSION_FAILED_CMD, {}, kEverybody);
      return;
    case 100:
      manager_.SetSVSState(SVS_MAX_ATTENDEES);
      return;
    case 101:
      manager_.SetSVSState(SVS_BANDWIDTH_STOPPED);
      return;
    case 102:
      if (player_) player_->startPlay();
      return;
    default:
      return;
  }
}

// Messages 0, 2 and 3 steer a listener's player, 4 reports the channel and 5 the video size;
// message 1 has no effect.
void CEmbedStreamApp::handleMediaStreamMessage(unsigned long message, void* data) {
  if (SpecialDocument()) return;
  if (message > 5) {
    SVS_WARN("CEmbedStreamApp::handleMediaStreamMessage, unkown message , msg = %d", int(message));
    return;
  }
  // Must stay ahead of the Word calls below, which read the record without a null check.
  if (!data) {
    switch (message) {
      case 0:
        SVS_WARN("CEmbedStreamApp::handleMediaStreamMessage, msg = MM_MEDIASTREAMING_MSSTATUS_VIDEOQUALITY_INDICATE, "
                 "current vdQuality = NULL");
        break;
      case 3:
        SVS_WARN("CEmbedStreamApp::handleMediaStreamMessage, msg = MM_MEDIASTREAMING_MSSTATUS_CURRENT_PLAY_STATUS, "
                 "current playStatus = NULL, this = 0x%x ",
                 unsigned(reinterpret_cast<uintptr_t>(this)));
        break;
      case 4:
        SVS_WARN("pChannelStatus is NULL, this = 0x%x ", unsigned(reinterpret_cast<uintptr_t>(this)));
        break;
      case 5:
        SVS_WARN("MM_MEDIASTREAMING_MSSTATUS_VIDEO_INFORMATION, info = NULL, this = 0x%x ",
                 unsigned(reinterpret_cast<uintptr_t>(this)));
        break;
      default:
        break;
    }
    return;
  }
  // Word 1 is the source id, so records about another stream are ignored.
  if (Word(data, 1) != manager_.sourceId()) return;
  const bool listener = !manager_.IsSourceChannel();
  switch (message) {
    case 0:
      if (listener && player_) {
        float fps;
        // The frame rate is a float in word 3, copied bit by bit and not converted from an
        // integer.
        std::memcpy(&fps, static_cast<const uint8_t*>(data) + 12, 4);
        player_->setPropertyWithKey(kAVMovieFPSProperty, double(fps));
      }
      return;
    case 2:
      if (listener && player_) {
        const uint32_t ms = Word(data, 2);
        const float duration = player_->GetDuration();
        // The position is capped at the duration: with 90 seconds, 45500 ms gives 45.5 and 95000
        // ms gives 90.
        const double t = double(ms) < 1000.0 * duration ? double(ms) / 1000.0 : double(duration);
        player_->setPropertyWithKey(kAVMovieCurTimeProperty, t);
      }
      return;
    case 3:
      if (listener && player_) {
        // Turns the session's play status into the player's: 0 becomes 4, which PlayerStatus
        // reports as playing, and 1 becomes 3, reported as paused.
        static const int64_t kStatus[] = {4, 3, 7, 2, 8, 9};
        const uint32_t status = Word(data, 2);
        // Keeps the index inside the six-entry table.
        if (status > 5) return;
        player_->setPropertyWithKey(kAVMovieStatusProperty, kStatus[status]);
        player_->playerStatusChanged();
      }
      return;
    case 4:
      ChannelStatus(Word(data, 3));
      return;
    case 5: {
      if (!player_ || Word(data, 2) != 0) return;
      uint16_t wh[2];
      // Width and height are two 16-bit values at bytes 12 and 14.
      std::memcpy(wh, static_cast<const uint8_t*>(data) + 12, 4);
      const AVPropertyValue* w = player_->propertyWithKey(kAVMediaSizeWidthProperty);
      const AVPropertyValue* h = player_->propertyWithKey(kAVMovieSizeHeightProperty);
      // An unchanged size stops here, which spares the player a needless layout.
      if (w && h && AVPropertyInt(w) == wh[0] && AVPropertyInt(h) == wh[1]) return;
      player_->setPropertyWithKey(kAVMediaSizeWidthProperty, int64_t(wh[0]));
      player_->setPropertyWithKey(kAVMovieSizeHeightProperty, int64_t(wh[1]));
      player_->videoSizeChanged();
      return;
    }
    default:
      return;
  }
}

// Status 0 makes the channel pending, 2 registered and 3 failed. After a failed join none of them
// counts.
void CEmbedStreamApp::ChannelStatus(uint32_t status) {
  const SvsState state = manager_.GetSVSState();
  if (state == SVS_JOIN_FAILED) return;
  const bool listener = !manager_.IsSourceChannel();
  switch (status) {
    case 0:
      // The channel was settled and has started over, so the listener clears its flag and asks for
      // parameter 0 again; the answer then registers it anew.
      if ((state == SVS_REGISTERED || state == SVS_REGISTER_FAILED) && listener) {
        duration_registered_ = false;
        if (runtime_) runtime_->RequestParameterData(0);
      }
      manager_.SetSVSState(SVS_REGISTERCHANNEL_PENDING);
      return;
    case 2:
      if (state == SVS_REGISTERED) return;
      if (player_ && player_->isFailoverProcessing()) player_->setFailoverStatus(false);
      manager_.SetSVSState(SVS_REGISTERED);
      if (ctx_ == HMF_CTX_NONE && listener && player_) {
        RenderViewBlock block{player_->getListenRenderView(), 2};
        manager_.UpdateRenderMsg(4, &block, uint32_t(reinterpret_cast<uintptr_t>(block.view)));
      }
      return;
    case 3:
      // A late failure does not undo a registration that already succeeded.
      if (state != SVS_REGISTERED) manager_.SetSVSState(SVS_REGISTER_FAILED);
      return;
    default:
      return;
  }
}

// Opens the source's file, or reuses a movie that is already open. It returns 0 on success, the
// player's error code, or 1 after an exception.
int32_t CEmbedStreamApp::RenderFile() {
  if (!player_) player_ = new CAVPlayer(this, MM_MEDIASTREAMING_SOURCE);
  manager_.SetChannelType(MM_MEDIASTREAMING_SOURCE);
  player_->parentViewChanged(parent_view_);
  manager_.setPlayer(player_);
  int32_t result = 0;
  try {
    if (player_->movieOpened()) {
      // The movie stays open, but the duration and the formats must go out again for the newly
      // joined session.
      duration_registered_ = false;
      player_->resetFormatSendStatus();
    } else {
      result = player_->RenderFileName(file_name_);
    }
  } catch (const AVInstanceDestoriedException&) {
    throw;
  } catch (...) {
    manager_.SetSVSState(SVS_OPEN_FAILED);
    return 1;
  }
  // Must precede the media notice: this call moves the state from joined to opened, and
  // MediaInformation publishes just in the opened state. The result travels inside the pointer
  // argument.
  OnNotify(kSVSNotifyRenderResult, reinterpret_cast<void*>(intptr_t(result)));
  if (result == 0) OnNotify(kSVSNotifyMediaInfo);
  return result;
}

void CEmbedStreamApp::MediaInformation() {
  if (!player_) return;
  const int32_t content = player_->mediaContent();
  const int32_t seconds = int32_t(player_->GetDuration());
  if (manager_.GetSVSState() == SVS_MEDIA_OPENED && runtime_) {
    // The order matches what OnParameterData reads. A length of 90.7 seconds is cut to 90 and
    // published as 90000, which a listener turns back into 90.
    uint32_t info[3] = {uint32_t(seconds) * 1000, uint32_t(content), uint32_t(content)};
    runtime_->PublishParameterData(0, reinterpret_cast<unsigned char*>(info), sizeof info);
  }
  if (!duration_registered_) {
    // Whole seconds on every path, as a listener registers them.
    manager_.RegisterStreamingVideoSharing(uint32_t(seconds), uint32_t(content));
    duration_registered_ = true;
  }
  manager_.UpdatePlayerStatus(player_->isActive() ? MM_MEDIASTREAMING_PD_ACTIVE : MM_MEDIASTREAMING_PD_INACTIVE, 0, 0);
}

// The caller must have checked player_. An extra of 0 marks an ordinary report and 0xFFFFFFFF a
// seek, which does not stop the page advance.
void CEmbedStreamApp::PlayerStatus(uint32_t extra, bool* sent) {
  const int32_t s = player_->GetStatus();
  const uint32_t status = s == 4 ? MM_MEDIASTREAMING_PLAYING : s == 3 ? MM_MEDIASTREAMING_PAUSED : MM_MEDIASTREAMING_STOPPED;
  const int32_t position = int32_t(player_->GetCurrentPos() * 1000);
  const bool ok = manager_.UpdatePlayerStatus(status, position, extra);
  if (sent) *sent = ok;
  if (extra == 0 && player_->isPlaying()) manager_.stopAdvancePage();
}

// Takes a new video size from a notification's value map. It returns 0 when the size changed and
// -1 when it is invalid, unchanged or meant for another stream.
int CEmbedStreamApp::RenderSize(void* user_info) {
  const auto* values = static_cast<const std::map<std::string, platform::NotificationValue>*>(user_info);
  // Accepts whole and floating numbers, cutting the fraction; a missing key or another type fails.
  auto number = [&](const char* key, int64_t* out) {
    if (!values) return false;
    auto it = values->find(key);
    if (it == values->end()) return false;
    if (const int64_t* i = std::get_if<int64_t>(&it->second)) *out = *i;
    else if (const double* d = std::get_if<double>(&it->second)) *out = int64_t(*d);
    else return false;
    return true;
  };
  int64_t source = 0, w = 0, h = 0;
  if (!number("MSVideoRenderSourceID", &source) || uint32_t(source) != manager_.sourceId() ||
      !number("MSVideoRenderWidth", &w) || !number("MSVideoRenderHeight", &h) || w <= 0 || h <= 0) {
    SVS_INFO("docid , or width, or height invalid, this = 0x%x ", unsigned(reinterpret_cast<uintptr_t>(this)));
    return -1;
  }
  if (!player_) return -1;
  const AVPropertyValue* pw = player_->propertyWithKey(kAVMediaSizeWidthProperty);
  const AVPropertyValue* ph = player_->propertyWithKey(kAVMovieSizeHeightProperty);
  if (pw && ph && AVPropertyInt(pw) == w && AVPropertyInt(ph) == h) return -1;
  player_->setPropertyWithKey(kAVMediaSizeWidthProperty, w);
  player_->setPropertyWithKey(kAVMovieSizeHeightProperty, h);
  player_->videoSizeChanged();
  return 0;
}

// Runs on the player's tick and counts down just while the player is active. Starting from 5, four
// ticks bring it to 1; the fifth delivers a join if the session reports one, then leaves 0.
void CEmbedStreamApp::Countdown() {
  const bool active = player_ && player_->isActive();
  if (countdown_ == 1 && active) {
    int32_t word3 = -1;
    if (QuerySession(&word3) && word3 == 0) RouteMessage(MODULE_TYPE_OBJECT, MODULE_TYPE_OBJECT, 0, 0, nullptr, nullptr);
  }
  // The player is tested again because the join delivered above may have changed it.
  if (countdown_ > 0 && player_ && player_->isActive()) --countdown_;
}

// Refuses just when words 1 and 3 both come back 0. They start as -1 and 1, so a query that leaves
// the record untouched allows playing.
bool CEmbedStreamApp::IsPlayAllowed() {
  tagQuery q{};
  q.words[1] = -1;
  q.words[2] = kSvsQueryPlayPermission;
  q.words[3] = 1;
  manager_.QueryState(&q);
  return q.words[3] != 0 || q.words[1] != 0;
}

// The code decides what p1 means. Most codes return 0 for success and -1 otherwise, but the render
// result is returned as it came, and the media info and tick codes give -1 even when handled.
int CEmbedStreamApp::OnNotify(int code, void* p1, void*) {
  switch (code) {
    case kSVSNotifyRenderResult: {
      // A result that arrives after the state has moved on, for instance to a failed join, must
      // not overwrite it.
      if (!player_ || manager_.GetSVSState() != SVS_SESSION_JOINED) return -1;
      const int result = int(reinterpret_cast<intptr_t>(p1));
      manager_.SetSVSState(result == -2012 ? SVS_OPEN_FAILED_2012 : result != 0 ? SVS_OPEN_FAILED : SVS_MEDIA_OPENED);
      return result;
    }
    case kSVSNotifyPlayState: {
      if (!player_) return -1;
      bool sent = false;
      PlayerStatus(0, &sent);
      return sent ? 0 : -1;
    }
    case kSVSNotifyAudioFormat:
      if (!p1) return -1;
      // The tag is cleared in the caller's own block, so the caller sees the change.
      static_cast<tMSAUDIOFORMATEX*>(p1)->wFormatTag = 0;
      return manager_.SetSourceMediaFormat(MM_MEDIASTREAMING_AUDIO, p1, 24) ? 0 : -1;
    case kSVSNotifyVideoFormat:
      if (!p1 || !player_) return -1;
      return manager_.SetSourceMediaFormat(MM_MEDIASTREAMING_VIDEO, p1, 16) ? 0 : -1;
    case kSVSNotifySample:
      // Samples can arrive on a delivery thread, so this case goes straight to the manager and
      // leaves player_ alone.
      return manager_.SendMediaSampleData(static_cast<tagMSDataStructure*>(p1)) ? 0 : -1;
    case kSVSNotifyMediaInfo:
      MediaInformation();
      return -1;
    case kSVSNotifySeek:
      if (player_) PlayerStatus(0xFFFFFFFF, nullptr);
      return 0;
    case kSVSNotifyVolume:
      if (!player_) return -1;
      return manager_.UpdateVolume(uint16_t(player_->GetVolume())) ? 0 : -1;
    case kSVSNotifyPlayer:
      // Lends the raw pointer, which may be null; ownership stays with this object.
      if (p1) *static_cast<CAVPlayer**>(p1) = player_;
      return 0;
    case kSVSNotifyRenderSize:
      return RenderSize(p1);
    case kSVSNotifyTick:
      Countdown();
      return -1;
    case kSVSNotifyAllowPlay:
      if (!p1) return -1;
      *static_cast<int32_t*>(p1) = IsPlayAllowed() ? 1 : 0;
      return 0;
    default:
      return -1;
  }
}
