/*
 * Plays the recorded stream: an audio and a video player each take RTP packets, follow the source
 * id in the header and feed a listen channel that is torn down and rebuilt when that id changes.
 * The engine is created at the first channel reset, and the sink supplies the decryptor, the sync
 * controller and, for video, the payload types. Audio goes from the channel straight into the
 * renderer made for that source, while video pictures come back through DeliverImage, which picks
 * the view and decides whether to draw, hold or keep them. A recorded pause moves the video player
 * from its listen channel to a second channel that decodes the pause picture. In both players
 * m_lock guards the renderer map; in the video player it also guards the source ids, the pause
 * flag and the picture references.
 */
#include "mediachannels/mstream/media_stream_players.h"

#include <vector>

#include "mediachannels/mstream/ms_trace.h"
#include "mediasession/app/NewClientSession/IMmAVSyncController.h"
#include "video/SvcClientEngine/vlx_audio_listen_channel.h"
#include "video/SvcClientEngine/vlx_engine.h"
#include "video/SvcClientEngine/vlx_main.h"
#include "video/SvcClientEngine/vlx_video_listen_channel.h"
#include "video/SvcClientEngine/vlx_video_sample.h"
#include "video/common/vlx_result.h"
#include "video/render/vlx_render_exports.h"
#include "video/render/vlx_video_renderer.h"
#include "video/rtp/vlx_rtp_packet.h"

namespace {

constexpr int kRtpHeader = 12;
constexpr uint8_t kSyncOptionSix = 6;

// Turns a pointer into const void* for the trace lines, since a stream would print an unsigned
// char* as text rather than as an address.
const void* P(const void* p) { return p; }

}  // namespace

MsEngineFunctions MsDefaultEngineFunctions() {
  return {VlxCreateEngine, VlxCreateVideoRenderer, VlxCreateAudioRenderer, VlxDestroyAudioRenderer};
}

// ================================================================ audio

CMediaStreamAudioPlay::CMediaStreamAudioPlay(IMediaStreamPlaySink* sink, MsEngineFunctions engine)
    : m_pSink(sink), m_engineFns(engine) {
  VlxInit();
}

// The channel lets go of its renderer, sink and sync controller before the engine is released, and
// the renderers are destroyed last, when no channel refers to them. The map is swapped out under
// the lock so the destroy calls run without it. VlxUninit pairs with the VlxInit of the
// constructor.
CMediaStreamAudioPlay::~CMediaStreamAudioPlay() {
  DetachListenChannel();
  if (m_pEngine != nullptr) {
    m_pEngine->Release();
    m_pEngine = nullptr;
  }
  std::map<uint32_t, IVlxAudioRender*> renders;
  {
    std::lock_guard<std::mutex> hold(m_lock);
    renders.swap(m_renders);
  }
  for (auto& [doc, r] : renders) m_engineFns.destroyAudioRenderer(r);
  VlxUninit();
}

int CMediaStreamAudioPlay::SetPlaySink(IMediaStreamPlaySink* sink) {
  m_pSink = sink;
  return 0;
}

// The lock covers the lookup alone; the caller uses the returned pointer after it is released.
IVlxAudioRender* CMediaStreamAudioPlay::RendererOf(uint32_t docId) {
  std::lock_guard<std::mutex> hold(m_lock);
  const auto it = m_renders.find(docId);
  return it == m_renders.end() ? nullptr : it->second;
}

// Takes the hooks off first, so the channel no longer refers to this player, a renderer or the
// sync controller when the engine destroys it. Clearing the pointer makes a second call do
// nothing.
void CMediaStreamAudioPlay::DetachListenChannel() {
  if (m_pListenChannel == nullptr) return;
  m_pListenChannel->SetExternalRender(nullptr);
  m_pListenChannel->SetStatusNotifySink(nullptr);
  m_pListenChannel->SetAVSyncListenController(nullptr);
  if (m_pEngine != nullptr) m_pEngine->DestroyAudioListenChannel(m_pListenChannel);
  m_pListenChannel = nullptr;
}

// Rebuilds the channel for m_dwSourceId, so the caller sets that id first. With an id of 0 it just
// tears the old channel down. The result is 1 only when there is no engine; a channel that could
// not be made still gives 0, which is why InputPlayData checks the pointer itself.
int CMediaStreamAudioPlay::ResetListenChannel() {
  if (m_pEngine == nullptr && (m_engineFns.createEngine(&m_pEngine) != 0 || m_pEngine == nullptr)) {
    MS_WARN("CMediaStreamAudioPlay::ResetListenChannel Create SVC engine fail!");
    m_pEngine = nullptr;
    return 1;
  }
  DetachListenChannel();
  if (m_dwSourceId != 0) {
    m_pListenChannel = m_pEngine->CreateAudioListenChannel(m_dwSourceId);
    MS_INFO("CMediaStreamAudioPlay::ResetListenChannel Create audio listen channel, SourceID = "
            << m_dwSourceId << ", ListenChannel = " << P(m_pListenChannel)
            << ", RenderEnabled = " << int(m_bReady));
  }
  if (m_pListenChannel == nullptr) return 0;
  m_pListenChannel->SetStatusNotifySink(this);
  if (IVlxAudioRender* r = RendererOf(m_dwSourceId)) m_pListenChannel->SetExternalRender(r);
  IMmAVSyncController* sync = nullptr;
  if (m_pSink != nullptr && m_pSink->GetAVSyncController(sync) == 0 && sync != nullptr) {
    m_pListenChannel->SetAVSyncListenController(static_cast<IAVSyncListenController*>(sync));
  }
  IVlxEncryptSink* cipher = nullptr;
  // Decryption is switched on only when the sink hands over a decryptor; without one the channel
  // takes the packets as they are.
  if (m_pSink != nullptr && m_pSink->GetEncryptSink(cipher) == 0 && cipher != nullptr) {
    m_pListenChannel->EnableEncrypt(true);
    m_pListenChannel->SetExternalEncrypt(cipher);
  }
  return 0;
}

int CMediaStreamAudioPlay::SetPlayReady(signed char ready) {
  m_bReady = ready;
  return 0;
}

// The value is also stored, so that a renderer made during the pause starts paused in
// CreatePlayRender.
int CMediaStreamAudioPlay::SetPlayPause(signed char pause) {
  m_bPause = pause;
  std::lock_guard<std::mutex> hold(m_lock);
  for (auto& [doc, r] : m_renders) r->PauseRender(pause != 0);
  return 0;
}

// Unregisters while the old id is still known, then clears it, which makes ResetListenChannel only
// tear down. A later packet with a non-zero source differs from 0 and so builds a fresh channel.
int CMediaStreamAudioPlay::ResetPlaySource() {
  if (m_pSink != nullptr && m_dwSourceId != 0) m_pSink->AVSyncUnRegister(m_dwSourceId, kMsMediaAudio);
  m_dwSourceId = 0;
  ResetListenChannel();
  m_bPausedByCommand = false;
  return 0;
}

int CMediaStreamAudioPlay::InputPlayData(unsigned char* packet, int length) {
  // The source id sits in bytes 8 to 11 of the fixed 12-byte RTP header, so a shorter packet is
  // refused before it is read.
  if (packet == nullptr || length < kRtpHeader || m_bReady == 0) return 1;
  const uint32_t source = CVlxRtpPacket::get_ssrc(packet);
  // This check comes before the source switch: a packet of a source without a renderer is refused
  // and the channel now playing is left untouched.
  if (RendererOf(source) == nullptr) {
    MS_WARN("CMediaStreamAudioPlay::InputPlayData Don't find a DocId same as SourceId, SourceId = " << source);
    return 1;
  }
  if (source != m_dwSourceId) {
    if (m_pSink != nullptr && m_dwSourceId != 0) m_pSink->AVSyncUnRegister(m_dwSourceId, kMsMediaAudio);
    m_dwSourceId = source;
    ResetListenChannel();
    if (m_pSink != nullptr) m_pSink->AVSyncRegister(source, kMsMediaAudio);
  }
  // A recorded pause does not stop audio here: the warning is written and the packet still goes to
  // the channel.
  if (m_bPausedByCommand) MS_WARN("CMediaStreamAudioPlay::InputPlayData Data has been paused, SourceId = " << source);
  if (m_pListenChannel == nullptr) {
    MS_WARN("CMediaStreamAudioPlay::InputPlayData Don't find listen channel, SourceId = " << source);
    return 0;
  }
  m_pListenChannel->InputPacket(packet, length, 0, 0);
  return 0;
}

int CMediaStreamAudioPlay::InputPauseData(unsigned sourceId, signed char pause, unsigned char*, int) {
  if (RendererOf(sourceId) == nullptr) return 1;
  m_bPausedByCommand = pause != 0;
  return 0;
}

// Replaces the renderer of a document id. The old one leaves the map and is unhooked from the
// channel before it is destroyed, or the channel would keep playing into a dead object. If
// creating the new one fails, the id is left without a renderer and InputPlayData refuses its
// packets.
int CMediaStreamAudioPlay::CreatePlayRender(const tagMSRenderInfo* info) {
  if (info == nullptr) {
    MS_WARN("CMediaStreamAudioPlay::CreatePlayRender RenderParam invalid, renderInfo = " << P(info));
    return 1;
  }
  IVlxAudioRender* old = nullptr;
  {
    std::lock_guard<std::mutex> hold(m_lock);
    const auto it = m_renders.find(info->docId);
    if (it != m_renders.end()) {
      old = it->second;
      m_renders.erase(it);
    }
  }
  if (old != nullptr) {
    if (info->docId == m_dwSourceId && m_pListenChannel != nullptr) m_pListenChannel->SetExternalRender(nullptr);
    m_engineFns.destroyAudioRenderer(old);
  }
  IVlxAudioRender* r = nullptr;
  if (m_engineFns.createAudioRenderer(&r) != 0 || r == nullptr) return 1;
  // A new renderer takes over the volume and pause state set earlier, as those calls reach only
  // the renderers that existed then.
  r->SetVolume(m_nVolume);
  r->PauseRender(m_bPause != 0);
  {
    std::lock_guard<std::mutex> hold(m_lock);
    m_renders[info->docId] = r;
  }
  if (info->docId == m_dwSourceId && m_pListenChannel != nullptr) m_pListenChannel->SetExternalRender(r);
  return 0;
}

int CMediaStreamAudioPlay::DestroyPlayRender(const tagMSRenderInfo* info) {
  if (info == nullptr) return 1;
  // The channel gives up the renderer before it is destroyed further down.
  if (info->docId == m_dwSourceId && m_pListenChannel != nullptr) m_pListenChannel->SetExternalRender(nullptr);
  IVlxAudioRender* r = nullptr;
  {
    std::lock_guard<std::mutex> hold(m_lock);
    const auto it = m_renders.find(info->docId);
    if (it == m_renders.end()) return 1;
    r = it->second;
    m_renders.erase(it);
  }
  m_engineFns.destroyAudioRenderer(r);
  return 0;
}

int CMediaStreamAudioPlay::SetPlayInfo(IMSPlayInfoType type, uintptr_t value) {
  if (type != MSPlayInfo_Volume) return 0;
  // Scales 0..255 to the renderer's 0..100, rounding down: 255 gives 100 and 128 gives 12800 / 255
  // = 50. GetPlayInfo scales back and rounds down again, so 128 is read back as 50 * 255 / 100 =
  // 127.
  m_nVolume = static_cast<int>(value * 100 / 255);
  std::lock_guard<std::mutex> hold(m_lock);
  for (auto& [doc, r] : m_renders) r->SetVolume(m_nVolume);
  return 0;
}

int CMediaStreamAudioPlay::GetPlayInfo(IMSPlayInfoType type, unsigned& value) {
  if (type == MSPlayInfo_Volume) value = static_cast<unsigned>(m_nVolume * 255 / 100);
  return 0;
}

int CMediaStreamAudioPlay::OnStatusChange(unsigned int sourceId, VlxAudioNotifyType status) {
  MS_INFO("CMediaStreamAudioPlay::OnStatusChange SourceID = " << sourceId << ", Status = " << int(status));
  // Only the statuses from RebufNoData to RebufWithData are passed on. They are cast by number, so
  // the two enums must keep the same values over this range.
  if (status < VlxAudioNotify_RebufNoData || status > VlxAudioNotify_RebufWithData) return 0;
  IMmAVSyncController* sync = nullptr;
  if (m_pSink != nullptr && m_pSink->GetAVSyncController(sync) == 0 && sync != nullptr) {
    sync->SetAVSyncAudioBufferStatus(sourceId, static_cast<AudioBufferStatus>(status));
  }
  return 0;
}

// ================================================================ video

CMediaStreamVideoPlay::CMediaStreamVideoPlay(IMediaStreamPlaySink* sink, MsEngineFunctions engine)
    : m_pSink(sink), m_engineFns(engine) {
  VlxInit();
}

// The timer goes first because its callback uses this object, then the player is removed from both
// channels so that they stop delivering pictures to it. Only after that are the engine, the
// renderers and the kept samples released. The pause channel was created under source id 0 and is
// destroyed by that id.
CMediaStreamVideoPlay::~CMediaStreamVideoPlay() {
  StopTimer();
  if (m_pPauseChannel != nullptr) m_pPauseChannel->RemoveVideoDeliverer(this);
  DetachListenChannel();
  if (m_pPauseChannel != nullptr && m_pEngine != nullptr) m_pEngine->DestroyVideoListenChannel(0);
  m_pPauseChannel = nullptr;
  if (m_pEngine != nullptr) {
    m_pEngine->Release();
    m_pEngine = nullptr;
  }
  std::map<uint32_t, Render> renders;
  IVlxVideoSample* shown = nullptr;
  {
    std::lock_guard<std::mutex> hold(m_lock);
    renders.swap(m_renders);
    std::swap(shown, m_pShown);
    if (m_pHeld != nullptr) m_pHeld->Release();
    m_pHeld = nullptr;
    if (m_pBefore != nullptr) m_pBefore->Release();
    m_pBefore = nullptr;
  }
  for (auto& [doc, r] : renders) {
    if (r.renderer != nullptr) r.renderer->Release();
  }
  if (shown != nullptr) shown->Release();
  VlxUninit();
}

int CMediaStreamVideoPlay::SetPlaySink(IMediaStreamPlaySink* sink) {
  m_pSink = sink;
  return 0;
}

uint32_t CMediaStreamVideoPlay::CurrentSource() {
  std::lock_guard<std::mutex> hold(m_lock);
  return m_dwSourceId;
}

bool CMediaStreamVideoPlay::Paused() {
  std::lock_guard<std::mutex> hold(m_lock);
  return m_bPaused;
}

// Gives the sync controller as the base type the channels take, or null when the sink has none.
// Callers pass a null straight on, which is the same value that detaches a channel from sync.
IAVSyncListenController* CMediaStreamVideoPlay::ListenBase() {
  IMmAVSyncController* sync = nullptr;
  if (m_pSink == nullptr || m_pSink->GetAVSyncController(sync) != 0 || sync == nullptr) return nullptr;
  return static_cast<IAVSyncListenController*>(sync);
}

// Cancels on the loop that was given the timer, which ResetListenChannel remembered, and clears
// both fields so that a repeated call does nothing.
void CMediaStreamVideoPlay::StopTimer() {
  if (m_timer != 0 && m_pLoop != nullptr) m_pLoop->CancelTimer(m_timer);
  m_timer = 0;
  m_pLoop = nullptr;
}

void CMediaStreamVideoPlay::OnCheckTimer(platform::RunLoop::TimerId, void* self) {
  static_cast<CMediaStreamVideoPlay*>(self)->CheckPlayStatus();
}

void CMediaStreamVideoPlay::DetachListenChannel() {
  if (m_pListenChannel == nullptr) return;
  m_pListenChannel->RemoveVideoDeliverer(this);
  m_pListenChannel->SetAVSyncListenController(nullptr, 0);
  // The id is read from the channel, not from m_dwSourceId: on a source switch InputPlayData has
  // already stored the new id by the time the old channel is destroyed.
  if (m_pEngine != nullptr) m_pEngine->DestroyVideoListenChannel(m_pListenChannel->GetSourceID());
  m_pListenChannel = nullptr;
}

int CMediaStreamVideoPlay::ResetListenChannel() {
  if (m_pEngine == nullptr && (m_engineFns.createEngine(&m_pEngine) != 0 || m_pEngine == nullptr)) {
    MS_WARN("CMediaStreamVideoPlay::ResetListenChannel Create SVC engine fail!");
    m_pEngine = nullptr;
    return 1;
  }
  // Stopping the timer before the early return below means that a player without a listen channel
  // has no check running.
  StopTimer();
  DetachListenChannel();
  const uint32_t source = CurrentSource();
  if (source != 0) {
    IVlxVideoListenChannel* channel = nullptr;
    if (m_pEngine->CreateVideoListenChannel(source, 0, 1, 1, nullptr, &channel) == 0) m_pListenChannel = channel;
    MS_INFO("CMediaStreamVideoPlay::ResetListenChannel Create video listen channel, SourceID = "
            << source << ", ListenChannel = " << P(m_pListenChannel) << ", RenderEnabled = " << int(m_bRenderEnabled));
  }
  if (m_pListenChannel == nullptr) return 0;
  // During a recorded pause the player listens to the pause channel instead. The new listen
  // channel is then left unattached, and InputPauseData attaches it when the pause ends.
  if (m_bRenderEnabled != 0 && !Paused()) {
    m_pListenChannel->AppendVideoDeliverer(this);
    m_pListenChannel->SetAVSyncListenController(ListenBase(), 0);
  }
  IVlxEncryptSink* cipher = nullptr;
  if (m_pSink != nullptr && m_pSink->GetEncryptSink(cipher) == 0 && cipher != nullptr) {
    m_pListenChannel->EnableEncrypt(true);
    m_pListenChannel->SetExternalEncrypt(cipher);
  }
  tagMSPayloadInfo payload;
  if (m_pSink != nullptr && m_pSink->GetPayloadInfo(payload) == 0) {
    m_pListenChannel->SetPayloadType(payload.byVideoDataPayloadType, payload.byVideoFecPayloadType);
  }
  // The counters start from zero, so packets of the old source cannot make the first check see a
  // stall in the new one.
  m_dwWatchedSource = source;
  m_dwPacketCount = 0;
  m_dwPreviousCount = 0;
  m_pLoop = &platform::RunLoop::Current();
  m_timer = m_pLoop->AddTimer(std::chrono::milliseconds(kCheckIntervalMs), std::chrono::milliseconds(kCheckIntervalMs),
                              [this] { OnCheckTimer(m_timer, this); });
  return 0;
}

// Finds the moment the packets stop: an interval with none after one with some makes the channel
// process what it still holds. With 30, 0 and 0 packets in three intervals, the first check stores
// 30, the second forces the pending data and stores 0, and the third does nothing. So each stop is
// acted on once.
void CMediaStreamVideoPlay::CheckPlayStatus() {
  const uint32_t source = CurrentSource();
  if (source != m_dwWatchedSource) {
    m_dwWatchedSource = source;
    m_dwPacketCount = 0;
    m_dwPreviousCount = 0;
    return;
  }
  if (m_dwPacketCount == 0 && m_dwPreviousCount != 0) {
    MS_INFO("CMediaStreamVideoPlay::CheckPlayStatus Need force process pending data, SourceId = "
            << source << ", ListenChannel = " << P(m_pListenChannel));
    if (m_pListenChannel != nullptr) m_pListenChannel->ForceProcessPendingData();
  }
  m_dwPreviousCount = m_dwPacketCount;
  m_dwPacketCount = 0;
}

// Unlike the audio player, this one accepts packets while rendering is off and for sources that
// have no view; DeliverImage deals with both cases. A new source id rebuilds the listen channel
// before the packet is fed.
int CMediaStreamVideoPlay::InputPlayData(unsigned char* packet, int length) {
  if (packet == nullptr || length < kRtpHeader) return 1;
  const uint32_t source = CVlxRtpPacket::get_ssrc(packet);
  if (source != CurrentSource()) {
    // Runs the check early, while the old channel still exists: if its packets had already
    // stopped, its pending data is processed before ResetListenChannel destroys it.
    CheckPlayStatus();
    if (m_pSink != nullptr && CurrentSource() != 0) m_pSink->AVSyncUnRegister(CurrentSource(), kMsMediaVideo);
    {
      std::lock_guard<std::mutex> hold(m_lock);
      // Must be stored before ResetListenChannel, which builds the channel for CurrentSource().
      m_dwSourceId = source;
    }
    ResetListenChannel();
    if (m_pSink != nullptr) {
      m_pSink->AVSyncRegister(source, kMsMediaVideo);
      IMmAVSyncController* sync = nullptr;
      if (m_pSink->GetAVSyncController(sync) == 0 && sync != nullptr) {
        uint8_t off = 0;
        sync->SetOption(source, static_cast<AV_SYNC_OPTION>(kSyncOptionSix), &off, nullptr);
      }
    }
  }
  // The packet is still fed to the listen channel during a recorded pause; its pictures do not
  // arrive here, because the player is detached from that channel.
  if (Paused()) MS_WARN("CMediaStreamVideoPlay::InputPlayData Data has been paused, SourceId = " << source);
  if (m_pListenChannel == nullptr) {
    MS_WARN("CMediaStreamVideoPlay::InputPlayData Don't find listen channel, SourceId = " << source);
    return 0;
  }
  ++m_dwPacketCount;
  // Play went on after a pause: the picture held back is due once the
  // packets come again, as it would have been shown had play not stopped.
  if (!m_bHostPaused.load()) DeliverHeld();
  // The flag is up only for the length of this InputPacket call. It lets DeliverImage tell
  // pictures that come while a packet is being handed over from those the engine pushes out on its
  // own while the host pauses.
  m_bTakingPacket.store(true);
  m_pListenChannel->InputPacket(packet, length, m_pListenChannel->Now(), 0);
  m_bTakingPacket.store(false);
  return 0;
}

// Attaches the player to, or detaches it from, whichever channel is current: the pause channel
// during a recorded pause, else the listen channel. An unchanged value returns early, so the
// player is not appended a second time.
int CMediaStreamVideoPlay::SetPlayReady(signed char ready) {
  if (ready == m_bRenderEnabled) return 0;
  const bool paused = Paused();
  if (ready != 0) {
    if (paused) {
      if (m_pPauseChannel != nullptr) m_pPauseChannel->AppendVideoDeliverer(this);
    } else if (m_pListenChannel != nullptr) {
      m_pListenChannel->SetAVSyncListenController(ListenBase(), 0);
      m_pListenChannel->AppendVideoDeliverer(this);
    }
  } else {
    if (paused) {
      if (m_pPauseChannel != nullptr) m_pPauseChannel->RemoveVideoDeliverer(this);
    } else if (m_pListenChannel != nullptr) {
      m_pListenChannel->SetAVSyncListenController(nullptr, 0);
      m_pListenChannel->RemoveVideoDeliverer(this);
    }
  }
  m_bRenderEnabled = ready;
  return 0;
}

// Makes the pause channel anew under source id 0, an id ResetListenChannel does not use for a
// channel, so the two cannot collide in the engine.
int CMediaStreamVideoPlay::ResetPauseChannel() {
  if (m_pEngine == nullptr && (m_engineFns.createEngine(&m_pEngine) != 0 || m_pEngine == nullptr)) {
    MS_WARN("CMediaStreamVideoPlay::ResetPauseChannel Create SVC engine fail!");
    m_pEngine = nullptr;
    return 1;
  }
  if (m_pPauseChannel != nullptr) {
    m_pPauseChannel->RemoveVideoDeliverer(this);
    m_pEngine->DestroyVideoListenChannel(0);
    m_pPauseChannel = nullptr;
  }
  IVlxVideoListenChannel* channel = nullptr;
  if (m_pEngine->CreateVideoListenChannel(0, 0, 1, 1, nullptr, &channel) == 0) m_pPauseChannel = channel;
  MS_INFO("CMediaStreamVideoPlay::ResetPauseChannel Create video pause channel, SourceID = "
          << 0 << ", PauseChannel = " << P(m_pPauseChannel) << ", RenderEnabled = " << int(m_bRenderEnabled));
  // On a first pause m_bPaused is not yet set here, so this does not attach and InputPauseData
  // does so afterwards. When a pause is already in force it attaches here and InputPauseData skips
  // its own step, so the player is appended once either way.
  if (m_pPauseChannel != nullptr && m_bRenderEnabled != 0 && Paused()) m_pPauseChannel->AppendVideoDeliverer(this);
  return 0;
}

// Enters or leaves a recorded pause by moving the player between the two channels, and feeds the
// pause picture, if there is one, to the pause channel. A source without an entry in m_renders is
// refused with 1 and changes nothing.
int CMediaStreamVideoPlay::InputPauseData(unsigned sourceId, signed char pause, unsigned char* data, int length) {
  {
    std::lock_guard<std::mutex> hold(m_lock);
    if (m_renders.find(sourceId) == m_renders.end()) {
      MS_WARN("CMediaStreamVideoPlay::InputPauseData The pause data is not valid, PauseSourceId = " << sourceId);
      return 1;
    }
  }
  if (pause == 0) {
    // The channels are swapped back only if a pause was in force and rendering is on. Otherwise
    // the player is already on the listen channel, or on neither, and SetPlayReady attaches it
    // later according to m_bPaused.
    if (Paused() && m_bRenderEnabled != 0) {
      if (m_pPauseChannel != nullptr) m_pPauseChannel->RemoveVideoDeliverer(this);
      if (m_pListenChannel != nullptr) {
        m_pListenChannel->SetAVSyncListenController(ListenBase(), 0);
        m_pListenChannel->AppendVideoDeliverer(this);
      }
    }
    std::lock_guard<std::mutex> hold(m_lock);
    m_bPaused = false;
    return 0;
  }
  {
    std::lock_guard<std::mutex> hold(m_lock);
    m_dwPausedSourceId = sourceId;
  }
  if (m_pPauseChannel == nullptr) ResetPauseChannel();
  if (!Paused() && m_bRenderEnabled != 0) {
    if (m_pListenChannel != nullptr) {
      m_pListenChannel->SetAVSyncListenController(nullptr, 0);
      m_pListenChannel->RemoveVideoDeliverer(this);
    }
    if (m_pPauseChannel != nullptr) m_pPauseChannel->AppendVideoDeliverer(this);
  }
  {
    std::lock_guard<std::mutex> hold(m_lock);
    // Set before the pause packet is fed below, because DeliverImage uses this flag to send the
    // picture to m_dwPausedSourceId instead of the playing source.
    m_bPaused = true;
  }
  // A pause without a picture is still a pause: the state has changed by now, so the result is 0.
  if (data == nullptr || length <= 0) {
    MS_WARN("CMediaStreamVideoPlay::InputPauseData Pause data is invalid, data = " << P(data) << ", len = " << length);
    return 0;
  }
  if (m_pPauseChannel == nullptr) {
    MS_WARN("CMediaStreamVideoPlay::InputPauseData Don't find pause channel, source id = " << sourceId);
    return 0;
  }
  m_pPauseChannel->InputPacket(data, length, m_pPauseChannel->Now(), 1);
  return 0;
}

// At the start of a jump only the flag changes. At its end the last picture DeliverImage kept is
// drawn. If rendering is off or the view does not exist yet, the picture stays kept, and
// CreatePlayRender can show it once the view is made.
int CMediaStreamVideoPlay::SetTakingJumpData(bool taking) {
  m_bTakingJumpData.store(taking);
  if (taking) return 0;
  std::lock_guard<std::mutex> hold(m_lock);
  if (!m_bShownKept || m_pShown == nullptr || m_bRenderEnabled == 0) return 0;
  const auto it = m_renders.find(m_dwShownSource);
  if (it == m_renders.end() || it->second.renderer == nullptr) return 0;
  m_bShownKept = false;
  DropBefore();
  return it->second.renderer->DeliverImage(m_pShown);
}

// The caller must hold m_lock, which guards m_pBefore.
void CMediaStreamVideoPlay::DropBefore() {
  if (m_pBefore != nullptr) m_pBefore->Release();
  m_pBefore = nullptr;
}

// Only sets the flag. A picture held during the pause is not shown by this call when play resumes,
// but by the next packet through DeliverHeld.
int CMediaStreamVideoPlay::SetPlayPause(signed char pause) {
  m_bHostPaused.store(pause != 0);
  return 0;
}

// The sample is taken out under the lock but delivered after it is released, because DeliverImage
// locks the same non-recursive mutex and would deadlock. The reference held by m_pHeld passes to
// the local pointer and is released here; DeliverImage adds its own.
void CMediaStreamVideoPlay::DeliverHeld() {
  IVlxVideoSample* held = nullptr;
  {
    std::lock_guard<std::mutex> hold(m_lock);
    std::swap(held, m_pHeld);
  }
  if (held == nullptr) return;
  DeliverImage(held);
  held->Release();
}

// Drops the current source and ends a recorded pause. Outside a jump the views are cleared and
// every kept picture is released. During a jump the views stay as they are, and the picture last
// drawn is set aside for a view that is made again.
int CMediaStreamVideoPlay::ResetPlaySource() {
  const uint32_t source = CurrentSource();
  if (m_pSink != nullptr && source != 0) m_pSink->AVSyncUnRegister(source, kMsMediaVideo);
  {
    std::lock_guard<std::mutex> hold(m_lock);
    m_dwSourceId = 0;
  }
  ResetListenChannel();
  {
    std::lock_guard<std::mutex> hold(m_lock);
    m_dwPausedSourceId = 0;
    m_bPaused = false;
  }
  if (m_pPauseChannel != nullptr) m_pPauseChannel->RemoveVideoDeliverer(this);
  IVlxVideoSample* shown = nullptr;
  // Read once, so the whole reset follows one branch even if the flag changes meanwhile.
  const bool jump = m_bTakingJumpData.load();
  {
    std::lock_guard<std::mutex> hold(m_lock);
    if (jump) {
      // The picture on show stays until the jump's due one is drawn.
      if (m_pShown != nullptr && !m_bShownKept) {
        if (m_pBefore != nullptr) m_pBefore->Release();
        m_pBefore = m_pShown;
        m_dwBeforeSource = m_dwShownSource;
        m_pShown = nullptr;
      }
    } else {
      for (auto& [doc, r] : m_renders) {
        if (r.renderer != nullptr) r.renderer->ClearStream();
      }
      if (m_pBefore != nullptr) m_pBefore->Release();
      m_pBefore = nullptr;
    }
    // What is left in m_pShown is an undrawn picture of the dropped data, or the last one shown
    // when this is no jump. It is released after the lock is left.
    std::swap(shown, m_pShown);
    m_bShownKept = false;
    if (m_pHeld != nullptr) m_pHeld->Release();
    m_pHeld = nullptr;
  }
  if (shown != nullptr) shown->Release();
  return 0;
}

int CMediaStreamVideoPlay::CreatePlayRender(const tagMSRenderInfo* info) {
  if (info == nullptr) {
    MS_WARN("CMediaStreamVideoPlay::CreatePlayRender RenderParam invalid, renderInfo = " << P(info));
    return 1;
  }
  if (info->superView == 0) return 1;
  IVlxVideoRenderer* renderer = nullptr;
  m_engineFns.createVideoRenderer(reinterpret_cast<void*>(info->superView), &renderer);
  // Mode 1 is what SetPlayInfo sets for MSPlayInfo_AspectFill, so a new view starts out filled.
  if (renderer != nullptr) renderer->SetAspectRatioMode(1);
  IVlxVideoRenderer* old = nullptr;
  {
    std::lock_guard<std::mutex> hold(m_lock);
    Render& r = m_renders[info->docId];
    old = r.renderer;
    // The entry is stored even when no renderer could be made. The map can therefore hold a null
    // renderer, and code that walks or searches it has to check for that.
    r = {info->superView, info->docId, renderer};
    // A view made again for the source on show (the page drawn anew after
    // a jump) shows its picture at once, not black until the next one.
    if (renderer != nullptr && m_pShown != nullptr && info->docId == m_dwShownSource && m_bRenderEnabled != 0 &&
        !m_bTakingJumpData.load()) {
      renderer->DeliverImage(m_pShown);
      // Marks the picture as drawn, so the end of a jump does not draw it again.
      m_bShownKept = false;
    } else if (renderer != nullptr && m_pBefore != nullptr && info->docId == m_dwBeforeSource &&
               m_bRenderEnabled != 0) {
      // Made again while a jump's due picture is to come: the one of before.
      renderer->DeliverImage(m_pBefore);
    }
  }
  // By now the map holds the new renderer and DeliverImage can no longer reach the old one.
  if (old != nullptr) old->Release();
  return renderer != nullptr ? 0 : 1;
}

int CMediaStreamVideoPlay::DestroyPlayRender(const tagMSRenderInfo* info) {
  if (info == nullptr) {
    MS_WARN("CMediaStreamVideoPlay::DestroyPlayRender RenderParam invalid, renderInfo = " << P(info));
    return 1;
  }
  std::lock_guard<std::mutex> hold(m_lock);
  const auto it = m_renders.find(info->docId);
  if (it == m_renders.end()) return 1;
  // Released under the lock that DeliverImage draws under. m_pShown is left alone, so a view made
  // again for this source can show its picture at once.
  if (it->second.renderer != nullptr) it->second.renderer->Release();
  m_renders.erase(it);
  return 0;
}

int CMediaStreamVideoPlay::SetPlayInfo(IMSPlayInfoType type, uintptr_t value) {
  if (type != MSPlayInfo_AspectFit && type != MSPlayInfo_AspectFill) return 0;
  // For the two aspect types the value is the address of a tagMSRenderInfo that names the view,
  // not a number as it is for the volume.
  const auto* info = reinterpret_cast<const tagMSRenderInfo*>(value);
  if (info == nullptr) {
    MS_WARN("CMediaStreamVideoPlay::SetPlayInfo dwInfo invalid, infoType = " << type << ", dwInfo = " << value);
    return 1;
  }
  std::lock_guard<std::mutex> hold(m_lock);
  const auto it = m_renders.find(info->docId);
  if (it == m_renders.end() || it->second.renderer == nullptr) return 1;
  it->second.renderer->SetAspectRatioMode(type == MSPlayInfo_AspectFit ? 0 : 1);
  return 0;
}

int32_t CMediaStreamVideoPlay::QueryInterface(const _YWUUID& iid, void** out) {
  if (out != nullptr && (iid == YWIID_IYwUnknown || iid == VLXIID_IVlxVideoDeliverer)) {
    *out = static_cast<IVlxVideoDeliverer*>(this);
    return 0;
  }
  // A null out gets the same answer as an unknown id.
  return VLX_E_NOINTERFACE;
}

int32_t CMediaStreamVideoPlay::DeliverImage(IVlxVideoSample* sample) {
  if (sample == nullptr) return VLX_E_INVALIDARG;
  unsigned char* data = nullptr;
  size_t length = 0;
  sample->GetDataPointer(&data);
  sample->GetDataLength(&length);
  if (data == nullptr || length == 0) return VLX_E_INVALIDARG;
  // The renderer is used under the lock, so the main thread cannot
  // release it while a picture is being drawn.
  std::lock_guard<std::mutex> hold(m_lock);
  // During a recorded pause the picture comes from the pause channel, whose own id is 0, so the
  // view is found by the source id the pause command named.
  const uint32_t source = m_bPaused ? m_dwPausedSourceId : m_dwSourceId;
  const auto it = m_renders.find(source);
  const bool drawn = it != m_renders.end() && it->second.renderer != nullptr;
  if (m_bRenderEnabled == 0) return 1;
  // While the host pauses, a picture the engine pushes out on its own
  // (packets stopped with it) is of a later time: it waits for the play to
  // go on. One decoded from packets handed over meanwhile (a jump's) shows.
  if (m_bHostPaused.load() && !m_bTakingPacket.load()) {
    // The reference is added before the old one is released, in case both are the same sample.
    // Only the latest picture is held; a newer one replaces it.
    sample->AddRef();
    if (m_pHeld != nullptr) m_pHeld->Release();
    m_pHeld = sample;
    return 0;
  }
  if (!drawn || m_bTakingJumpData.load()) {
    if (!drawn)
      MS_WARN("CMediaStreamVideoPlay::DeliverImage Don't find a DocId same as current SourceId, SourceId = "
              << source);
    // Kept, not drawn: a jump's pictures while its data comes (the last,
    // the due one, is drawn at its end), or one whose view is not made yet
    // (a jump draws the page anew after its first picture is decoded: the
    // view gets it when it comes, not black until the next one).
    sample->AddRef();
    if (m_pShown != nullptr) m_pShown->Release();
    m_pShown = sample;
    m_dwShownSource = source;
    m_bShownKept = true;
    return drawn ? 0 : 1;
  }
  // From here on this is the picture on show, so the one set aside before a jump is no longer
  // needed. The reference added below keeps the sample for CreatePlayRender to draw into a new
  // view.
  m_bShownKept = false;
  DropBefore();
  sample->AddRef();
  const int32_t result = it->second.renderer->DeliverImage(sample);
  if (m_pShown != nullptr) m_pShown->Release();
  m_pShown = sample;  // the reference taken above
  m_dwShownSource = source;
  return result;
}
