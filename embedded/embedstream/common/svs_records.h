// The media-streaming records a stream object hands to the host's session
// through the container's message router, and the format and sample blocks
// of its media. The records cross in memory: 32-bit fields keep their
// widths, a field that carries a pointer is pointer-wide, and a record's
// size is its sizeof. The two format blocks hold no pointer and are packed
// little-endian as the session reads them. One writer per record fills it.
#pragma once

#include <cstdint>
#include <cstring>

// Channel types.
enum MM_MEDIASTREAMING_CHANNLE_TYPE : uint32_t { MM_MEDIASTREAMING_SOURCE = 0, MM_MEDIASTREAMING_LISTENER = 1 };

// Message numbers of the records.
enum MM_MEDIASTREAMING_COMMAND : uint32_t {
  MM_MEDIASTREAMING_REGISTER = 0,
  MM_MEDIASTREAMING_UNREGISTER = 1,
  MM_MEDIASTREAMING_PLAYERSTATUS = 2,
  MM_MEDIASTREAMING_MEDIAFORMAT = 3,
  MM_MEDIASTREAMING_RENDER = 4,
  MM_MEDIASTREAMING_RENDERMSG = 5,
  MM_MEDIASTREAMING_MUTE = 6,
  MM_MEDIASTREAMING_VOLUME = 7,
  MM_MEDIASTREAMING_QUERY = 9,
  MM_MEDIASTREAMING_MEDIADATA = 2000,
};

// The object derives the first three from the player's own status (4 gives PLAYING, 3 gives
// PAUSED, anything else STOPPED), and the PD pair from whether the player is active.
enum MM_MEDIASTREAMING_SOURCE_STATUS : uint32_t {
  MM_MEDIASTREAMING_PLAYING = 0,
  MM_MEDIASTREAMING_STOPPED = 1,
  MM_MEDIASTREAMING_PAUSED = 2,
  MM_MEDIASTREAMING_PD_ACTIVE = 3,
  MM_MEDIASTREAMING_PD_INACTIVE = 4,
};

enum MM_MEDIASTREAMING_MEDIATYPE : uint32_t { MM_MEDIASTREAMING_AUDIO = 0, MM_MEDIASTREAMING_VIDEO = 1 };

// REMOVED goes with a null view when the listener's UI is torn down; LISTENER_VIEW goes with the
// player's listen render view.
enum MM_MEDIASTREAMING_RENDER_TYPE : uint32_t {
  MM_MEDIASTREAMING_RENDER_REMOVED = 128,
  MM_MEDIASTREAMING_RENDER_LISTENER_VIEW = 130,
};

using MM_MEDIASTREAMING_MEDIACONTENENT = uint32_t;
using MM_MEDIASTREAMING_MUTESTATUS = uint32_t;

// Streaming states of a stream object.
enum SvsState : int32_t {
  // Session message 0 (joined) is acted on in this state and ignored in the others.
  SVS_IDLE = 0,
  SVS_SESSION_JOINED = 1,
  // Channel status messages are ignored in this state, so a late registration report cannot move
  // the stream on.
  SVS_JOIN_FAILED = 2,
  SVS_MEDIA_OPENED = 3,
  SVS_OPEN_FAILED = 4,
  // Chosen when opening the file returns -2012; other non-zero results give SVS_OPEN_FAILED.
  SVS_OPEN_FAILED_2012 = 5,
  SVS_REGISTERCHANNEL_PENDING = 6,
  SVS_REGISTERED = 7,
  // Entered on channel status 3, unless the channel is already registered.
  SVS_REGISTER_FAILED = 8,
  SVS_STATE_9 = 9,
  // Entered on session message 100, or outside playback on a failed join whose first data word is
  // 0xFE02.
  SVS_MAX_ATTENDEES = 10,
  SVS_BANDWIDTH_STOPPED = 11,
  SVS_LEFT_SESSION = 12,
};

#pragma pack(push, 1)
// The audio format block, 24 bytes.
struct tMSAUDIOFORMATEX {
  int32_t wFormatTag;
  uint16_t nChannels;
  uint16_t pad0;
  uint32_t nSamplesPerSec;
  uint32_t nAvgBytesPerSec;
  uint16_t nBlockAlign;
  uint16_t wBitsPerSample;
  uint16_t cbSize;
  // Explicit padding: the fields above add up to 22 bytes, and these two bring the packed block to
  // 24.
  uint16_t pad1;
};
// The video format block, 16 bytes.
struct tagMSVIDEOFORMATEX {
  int32_t wFormatTag;
  uint16_t wWidth;
  uint16_t wHeight;
  float wFrameRate;
  uint16_t cbSize;
  uint16_t pad0;
};
#pragma pack(pop)
// The stream object passes the literal lengths 24 and 16 with these blocks, so a changed field
// must stop the build here.
static_assert(sizeof(tMSAUDIOFORMATEX) == 24);
static_assert(sizeof(tagMSVIDEOFORMATEX) == 16);

// One media sample.
struct tagMSDataStructure {
  // Both ids stay 0 when MediaSampleWriter fills the sample; the manager sets them before the
  // sample leaves.
  uint32_t dwSessionID;
  uint32_t dwSourceID;
  uint32_t dwTimestamp;
  uint8_t bFlag;
  uint8_t pad[3];
  const uint8_t* pData;
  uint32_t dwLength;
  int32_t nMediaType;
  const void* pFormat;
  uint32_t dwFormatSize;
};

struct tagMSRegister {
  uint32_t dwSessionID, dwSourceID, dwChannelType, dwDuration, dwMediaContent;
};
struct tagMSUnRegister {
  uint32_t dwSessionID, dwSourceID, dwChannelType;
};
struct tagMSPlayerStatus {
  uint32_t dwSessionID, dwSourceID, dwChannelType, dwStatus;
  int32_t nPosition;
  uint32_t dwExtra;
};
// With 8-byte pointers, three words take 12 bytes, 4 bytes of padding follow, and pFormat starts
// at 16. These records are outside the pack region, so natural alignment applies.
struct tagMSMediaFormat {
  uint32_t dwSessionID, dwSourceID, dwMediaType;
  const void* pFormat;
  uint32_t dwFormatLength;
};
struct tagMSRender {
  uint32_t dwSessionID, dwSourceID, dwOne, dwRenderType;
  void* pRenderView;
  uint32_t dwZero;
};
// dwValue comes before dwKind here, while RenderMsgWriter takes the kind first. Both are 32-bit,
// so a mix-up would compile.
struct tagMSRenderMsg {
  uint32_t dwSessionID, dwSourceID, dwOne, dwValue, dwKind;
  void* pData;
  uint32_t dwZero;
};
struct tagMSMuteStatus {
  uint32_t dwSessionID, dwSourceID, dwChannelType, dwMuteStatus;
};
struct tagMSVolume {
  uint32_t dwSessionID, dwSourceID, dwChannelType;
  uint16_t wVolume;
  // Fills the record up to 16 bytes: three words, then two 16-bit halves.
  uint16_t wUnused;
};
// Eight words: 0 session id, 2 query kind, the others values in and out.
struct tagQuery {
  // The session query answers in word 3. The channel query takes the source id in word 3 and
  // answers in word 4. The permission query uses words 1 and 3 both ways.
  int32_t words[8];
};
// Just the records without pointers are checked, because the size of the others depends on the
// platform's pointer width.
static_assert(sizeof(tagMSRegister) == 20 && sizeof(tagMSUnRegister) == 12 && sizeof(tagMSPlayerStatus) == 24);
static_assert(sizeof(tagMSMuteStatus) == 16 && sizeof(tagMSVolume) == 16 && sizeof(tagQuery) == 32);

// Query kinds.
inline constexpr int32_t kSvsQueryChannelState = 0;
inline constexpr int32_t kSvsQuerySessionState = 1;
inline constexpr int32_t kSvsQueryPlayPermission = 10000;

// Writers: each fills its record from the values it was given and the
// stream's ids.
struct SvsIds {
  uint32_t session = 0;
  uint32_t source = 0;
};

// Two channels at 44100 Hz with 2 bytes per packet give 176400 bytes per second, a block align of
// 4 and 16 bits per sample. The format tag stays 0.
class AudioFormatWriter {
 public:
  AudioFormatWriter(uint16_t channels, double sample_rate, uint32_t bytes_per_packet)
      : channels_(channels), rate_(sample_rate), bytes_per_packet_(bytes_per_packet) {}
  tMSAUDIOFORMATEX Write() const {
    tMSAUDIOFORMATEX f{};
    f.nChannels = channels_;
    // The fraction is cut off. The rate must not be negative and must fit 32 bits, or the
    // conversion is undefined.
    f.nSamplesPerSec = uint32_t(rate_);
    f.nAvgBytesPerSec = uint32_t(double(channels_) * rate_ * 2);
    f.nBlockAlign = uint16_t(bytes_per_packet_ * channels_);
    f.wBitsPerSample = uint16_t(bytes_per_packet_ * 8);
    // Here the size field holds the length of the whole block, unlike the video block, which
    // leaves it 0.
    f.cbSize = 24;
    return f;
  }

 private:
  uint16_t channels_;
  double rate_;
  uint32_t bytes_per_packet_;
};

// Width and height are narrowed to 16 bits, so they must lie in 0 to 65535; 1920 by 1080 passes
// unchanged, while 65536 would become 0.
class VideoFormatWriter {
 public:
  VideoFormatWriter(int32_t width, int32_t height, float frame_rate)
      : width_(width), height_(height), rate_(frame_rate) {}
  tagMSVIDEOFORMATEX Write() const {
    tagMSVIDEOFORMATEX f{};
    f.wWidth = uint16_t(width_);
    f.wHeight = uint16_t(height_);
    f.wFrameRate = rate_;
    f.cbSize = 0;
    return f;
  }

 private:
  int32_t width_, height_;
  float rate_;
};

// Like the other writers that take SvsIds, it gets the ids at Write and not at construction, so
// the record carries the ids current at that moment.
class RegisterWriter {
 public:
  RegisterWriter(uint32_t channel_type, uint32_t duration, uint32_t content)
      : type_(channel_type), duration_(duration), content_(content) {}
  // The values are matched to fields by position and all are 32-bit, so reordering tagMSRegister
  // would silently swap them.
  tagMSRegister Write(SvsIds ids) const { return {ids.session, ids.source, type_, duration_, content_}; }

 private:
  uint32_t type_, duration_, content_;
};

class UnRegisterWriter {
 public:
  explicit UnRegisterWriter(uint32_t channel_type) : type_(channel_type) {}
  tagMSUnRegister Write(SvsIds ids) const { return {ids.session, ids.source, type_}; }

 private:
  uint32_t type_;
};

// The stream object gives the position in milliseconds; extra is 0 for an ordinary report and
// 0xFFFFFFFF after a seek.
class PlayerStatusWriter {
 public:
  PlayerStatusWriter(uint32_t channel_type, uint32_t status, int32_t position, uint32_t extra)
      : type_(channel_type), status_(status), position_(position), extra_(extra) {}
  tagMSPlayerStatus Write(SvsIds ids) const { return {ids.session, ids.source, type_, status_, position_, extra_}; }

 private:
  uint32_t type_, status_;
  int32_t position_;
  uint32_t extra_;
};

// Stores the pointer and not the bytes, so the block must stay alive for as long as the written
// record is read.
class MediaFormatWriter {
 public:
  MediaFormatWriter(uint32_t media_type, const void* block, uint32_t length)
      : type_(media_type), block_(block), length_(length) {}
  tagMSMediaFormat Write(SvsIds ids) const {
    tagMSMediaFormat r{};
    r.dwSessionID = ids.session;
    r.dwSourceID = ids.source;
    r.dwMediaType = type_;
    r.pFormat = block_;
    r.dwFormatLength = length_;
    return r;
  }

 private:
  uint32_t type_;
  const void* block_;
  uint32_t length_;
};

// A null view is a valid input: it is how the stream object withdraws its render view.
class RenderWriter {
 public:
  RenderWriter(void* view, uint32_t render_type) : view_(view), type_(render_type) {}
  tagMSRender Write(SvsIds ids) const {
    tagMSRender r{};
    r.dwSessionID = ids.session;
    r.dwSourceID = ids.source;
    r.dwOne = 1;
    r.dwRenderType = type_;
    r.pRenderView = view_;
    r.dwZero = 0;
    return r;
  }

 private:
  void* view_;
  uint32_t type_;
};

class RenderMsgWriter {
 public:
  RenderMsgWriter(uint32_t kind, void* data, uint32_t value) : kind_(kind), data_(data), value_(value) {}
  tagMSRenderMsg Write(SvsIds ids) const {
    tagMSRenderMsg r{};
    r.dwSessionID = ids.session;
    r.dwSourceID = ids.source;
    r.dwOne = 1;
    r.dwValue = value_;
    r.dwKind = kind_;
    r.pData = data_;
    r.dwZero = 0;
    return r;
  }

 private:
  uint32_t kind_;
  void* data_;
  uint32_t value_;
};

class MuteStatusWriter {
 public:
  MuteStatusWriter(uint32_t channel_type, uint32_t mute) : type_(channel_type), mute_(mute) {}
  tagMSMuteStatus Write(SvsIds ids) const { return {ids.session, ids.source, type_, mute_}; }

 private:
  uint32_t type_, mute_;
};

class VolumeWriter {
 public:
  VolumeWriter(uint32_t channel_type, uint16_t level) : type_(channel_type), level_(level) {}
  tagMSVolume Write(SvsIds ids) const { return {ids.session, ids.source, type_, level_, 0}; }

 private:
  uint32_t type_;
  uint16_t level_;
};

// A media sample as the proxy describes it; the manager writes the ids.
class MediaSampleWriter {
 public:
  // The data and format pointers are passed through uncopied, so the caller's buffers must outlive
  // the use of the sample.
  MediaSampleWriter(uint32_t timestamp, const uint8_t* data, uint32_t length, int32_t media_type, const void* format,
                    uint32_t last_word)
      : timestamp_(timestamp), data_(data), length_(length), type_(media_type), format_(format), last_(last_word) {}
  tagMSDataStructure Write() const {
    tagMSDataStructure s{};
    s.dwTimestamp = timestamp_;
    s.bFlag = 0;
    s.pData = data_;
    s.dwLength = length_;
    s.nMediaType = type_;
    s.pFormat = format_;
    // The constructor's last word ends up as the format size.
    s.dwFormatSize = last_;
    return s;
  }

 private:
  uint32_t timestamp_;
  const uint8_t* data_;
  uint32_t length_;
  int32_t type_;
  const void* format_;
  uint32_t last_;
};
