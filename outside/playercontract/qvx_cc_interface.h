// The channel plug-in contract: the two interfaces a channel plug-in hands
// to the player framework, the two the framework hands back, the plain
// exports by which the framework creates, wires, clears and destroys a
// plug-in's single instance, and the codes that travel through them.
//
// Virtual functions stay in this order: both sides are built separately and
// call each other by slot. Nothing throws across these calls.
#pragma once

#include <cstddef>
#include <cstdint>

// Play commands (first argument of HandlePlayCmd).
enum : uint32_t {
  QVX_PFW_CC_CMD_PLAY = 1,
  QVX_PFW_CC_CMD_PAUSE = 2,
  QVX_PFW_CC_CMD_RESUME = 3,
  QVX_PFW_CC_CMD_STOP = 4,
  QVX_PFW_CC_CMD_JUMP = 5,
  QVX_PFW_CC_CMD_CLEAR = 6,
  QVX_PFW_CC_CMD_MUTE = 7,
};

// Sub codes (second argument of OnDataIndication).
enum : uint32_t {
  QVX_PFW_SUBCODE_RENDER_OFF = 2001,
  QVX_PFW_SUBCODE_LAST_OF_DELIVERY = 2002,
  QVX_PFW_SUBCODE_RENDER_ON = 2003,
  QVX_PFW_SUBCODE_END_OF_DATA = 2006,
};

// Control information types (first argument of HandleCtlInfo).
enum : uint32_t {
  QVX_PFW_CC_INFO_SETVOLUME = 1,
  QVX_PFW_CC_INFO_GETVOLUME = 2,
  QVX_PFW_CC_INFO_SESSTIME = 3,
};

// What the document channel answers a record, a data need or a play
// command once it cannot play on, and from then on: which of its data
// failed. The host names them in its message.
enum : uint32_t {
  QVX_PD_FAIL_DATA_CUT = 1101,       // a record or the data it needs is cut short
  QVX_PD_FAIL_BLOCK_MISSING = 1102,  // a cache block its document needs is not in the recording
  QVX_PD_FAIL_NO_DOCUMENT = 1103,    // the stored document does not load
  QVX_PD_FAIL_INDEX_RECORD = 1104,   // a record of its index block does not read
  QVX_PD_FAIL_OBJECT_RECORD = 1105,  // an object record of its document's pages does not read
};

// Why the document channel failed, as the host's message and the channel's
// own view say it; null for any other answer.
inline const char* QvxPdFailureText(uint32_t answer) {
  switch (answer) {
    case QVX_PD_FAIL_DATA_CUT: return "its recorded data is cut short";
    case QVX_PD_FAIL_BLOCK_MISSING: return "a block of its document is missing from the recording";
    case QVX_PD_FAIL_NO_DOCUMENT: return "its stored document does not load";
    case QVX_PD_FAIL_INDEX_RECORD: return "a record of its index (1001) does not read";
    case QVX_PD_FAIL_OBJECT_RECORD: return "an object of its document's pages does not read";
    default: return nullptr;
  }
}

// What a media channel (camera video, shared screen, voices, media
// stream) answers a record once one of its records is damaged, and from
// then on: the record and what is wrong with it. The host names them in
// its message, as it does the document channel's.
enum : uint32_t {
  QVX_MEDIA_FAIL_INDEX_UNREADABLE = 1111,  // the index record does not read as one
  QVX_MEDIA_FAIL_INDEX_ITEM = 1112,        // an index item runs past the record or is shorter than its head
  QVX_MEDIA_FAIL_INDEX_VERSION = 1113,     // the index names no version the channel plays
  QVX_MEDIA_FAIL_INDEX_TIME = 1114,        // an index entry's time is not a play time
  QVX_MEDIA_FAIL_RAW_UNREADABLE = 1115,    // a raw record does not read as one
  QVX_MEDIA_FAIL_PACKET = 1116,            // a media packet is not a whole RTP packet
  QVX_MEDIA_FAIL_USER_UNREADABLE = 1117,   // the user record does not read as one
  QVX_MEDIA_FAIL_SYNC_UNREADABLE = 1118,   // a sync record does not read as one
  QVX_MEDIA_FAIL_SESSIONS_UNREADABLE = 1119,  // the session table's record does not read as one
  QVX_MEDIA_FAIL_WAV_HEAD = 1120,          // the index record holds no WAV head with a format to play
  QVX_MEDIA_FAIL_VOICE_FORM = 1121,        // a voice packet names no packet form
  QVX_MEDIA_FAIL_VOICE_LENGTH = 1122,      // a voice packet's lengths do not fit it
  QVX_MEDIA_FAIL_VOICE_FRAME = 1123,       // a frame of a voice packet has a size no frame has
  QVX_MEDIA_FAIL_SESSION_PDU = 1124,       // a session PDU is cut short
  QVX_MEDIA_FAIL_NAL_TYPE = 1125,          // a camera packet's NAL unit is of a type no packet carries
  QVX_MEDIA_FAIL_NAL_FRAGMENT = 1126,      // an FU-A cut short, or marking both its unit's ends
  QVX_MEDIA_FAIL_NAL_AGGREGATE = 1127,     // an aggregation packet's units do not fit it
  QVX_MEDIA_FAIL_PARAMETER_SET = 1128,     // a sequence or picture parameter set does not read
  QVX_MEDIA_FAIL_SESSION_SPAN = 1129,      // a session of the session table is no span of play time
  QVX_MEDIA_FAIL_INDEX_NO_SESSION = 1130,  // an index entry lies in no session of the session table
  QVX_MEDIA_FAIL_INDEX_DATA_ID = 1131,     // an index entry needs a data piece no entry before it names
  QVX_MEDIA_FAIL_INDEX_ORDER = 1132,       // index entries out of time or data-file order
  QVX_MEDIA_FAIL_INDEX_USER = 1133,        // a user item of the index does not read or names a source twice
  QVX_MEDIA_FAIL_DATA_MISSING = 1134,      // the host refused a data request its index led to
  QVX_MEDIA_FAIL_INDEX_VERSIONS = 1135,    // the items of one index record name different versions
  QVX_MEDIA_FAIL_PACKET_FORM = 1136,       // a media packet is not in the form its index's version names
};

inline const char* QvxMediaFailureText(uint32_t answer) {
  switch (answer) {
    case QVX_MEDIA_FAIL_INDEX_UNREADABLE: return "its index record (1001) does not read";
    case QVX_MEDIA_FAIL_INDEX_ITEM: return "an item of its index record (1001) does not fit the record";
    case QVX_MEDIA_FAIL_INDEX_VERSION: return "its index record (1001) names no version it plays";
    case QVX_MEDIA_FAIL_INDEX_TIME: return "an entry of its index record (1001) has no play time";
    case QVX_MEDIA_FAIL_RAW_UNREADABLE: return "a raw record (1004) does not read";
    case QVX_MEDIA_FAIL_PACKET: return "a media packet (record 1004) is not a whole RTP packet";
    case QVX_MEDIA_FAIL_USER_UNREADABLE: return "its user record (1003) does not read";
    case QVX_MEDIA_FAIL_SYNC_UNREADABLE: return "a sync record (1005) does not read";
    case QVX_MEDIA_FAIL_SESSIONS_UNREADABLE: return "its session table (record 1008) does not read";
    case QVX_MEDIA_FAIL_WAV_HEAD: return "its index record (1001) holds no WAV head it plays";
    case QVX_MEDIA_FAIL_VOICE_FORM: return "a voice packet (record 1004) is of no form it plays";
    case QVX_MEDIA_FAIL_VOICE_LENGTH: return "a voice packet (record 1004) is shorter than its lengths say";
    case QVX_MEDIA_FAIL_VOICE_FRAME: return "a voice frame (record 1004) has a size no frame has";
    case QVX_MEDIA_FAIL_SESSION_PDU: return "a session PDU (record 1004) is cut short";
    case QVX_MEDIA_FAIL_NAL_TYPE: return "a media packet (record 1004) carries a NAL unit of a type it does not play";
    case QVX_MEDIA_FAIL_NAL_FRAGMENT: return "a media packet (record 1004) carries a damaged NAL fragment (FU-A)";
    case QVX_MEDIA_FAIL_NAL_AGGREGATE:
      return "a media packet (record 1004) aggregates NAL units (STAP-A) that do not fit it";
    case QVX_MEDIA_FAIL_PARAMETER_SET:
      return "a media packet (record 1004) carries a parameter set (SPS or PPS) that does not read";
    case QVX_MEDIA_FAIL_SESSION_SPAN:
      return "its session table (record 1008) holds a session that is no span of play time";
    case QVX_MEDIA_FAIL_INDEX_NO_SESSION:
      return "an entry of its index record (1001) lies in no session of its session table (record 1008)";
    case QVX_MEDIA_FAIL_INDEX_DATA_ID:
      return "an entry of its index record (1001) needs a piece of its data file that no entry names";
    case QVX_MEDIA_FAIL_INDEX_ORDER:
      return "the entries of its index record (1001) are out of time or data-file order";
    case QVX_MEDIA_FAIL_INDEX_USER:
      return "a user item of its index record (1001) does not read or names a camera already named";
    case QVX_MEDIA_FAIL_DATA_MISSING:
      return "the recording does not hold the data its index record (1001) names";
    case QVX_MEDIA_FAIL_INDEX_VERSIONS:
      return "the items of its index record (1001) name different versions";
    case QVX_MEDIA_FAIL_PACKET_FORM:
      return "its media packets (record 1004) are not in the form its index record (1001) names";
    default: return nullptr;
  }
}

// Play time meaning "none".
inline constexpr uint32_t kQVXNoTime = 0xFFFFFFFFu;

// A notice handed to the host through IQVXPlayCCSink::NotifyCommand. It
// lives in memory only and carries a pointer, so it has pointer width: size
// is sizeof(tagQVXNotifyRecord) (24 in a 32-bit process, 32 here).
struct tagQVXNotifyRecord {
  uint16_t type = 100;
  uint32_t size = 0;         // sizeof(tagQVXNotifyRecord), set by the sender
  uint32_t command = 0;      // notice type or command id
  uint32_t param = 0;        // channel id or entry count
  uint32_t dataLength = 0;   // bytes at data
  const void* data = nullptr;
};
// Notice types the plug-ins send with NotifyCommand(1, record). A channel
// that plays on without a record it cannot read sends QVX_NOTICE_RECORD_LOST:
// param the record's kind, data the UTF-8 text saying which record and why
// (dataLength bytes, no terminator), for the host to tell the user.
enum : uint32_t { QVX_NOTICE_TELEPHONY_TABLE = 2, QVX_NOTICE_SESSION_RANGE = 3, QVX_NOTICE_RECORD_LOST = 4 };

// Record sink: implemented by the plug-in.
class IQVXCCPSESink {
 public:
  virtual ~IQVXCCPSESink() = default;
  // The host asks which recorded data the plug-in needs for the range.
  virtual int NotifyRequestData(uint32_t requestId, uint32_t sessionId, uint32_t startTime,
                                uint32_t endTime, int download) = 0;
  // One record of the given kind; bytes are borrowed for the call.
  virtual int OnDataIndication(uint32_t channelId, uint32_t subCode, uint32_t kind,
                               uint32_t length, const unsigned char* bytes) = 0;
  virtual int SetCurPlayTime(uint32_t playTime) = 0;
};

// Play control: implemented by the plug-in (the same object as its sink).
class IQVXPlayCCCtl {
 public:
  virtual ~IQVXPlayCCCtl() = default;
  virtual int HandlePlayCmd(uint32_t command, uint32_t value) = 0;
  virtual int HandleCtlInfo(uint32_t infoType, uintptr_t value, uint32_t length,
                            const unsigned char* bytes) = 0;
};

// Host control: implemented by the player framework. Slots 0 and 1 are the
// destructors; the plug-ins call slots 2, 3, 5, 6, 7 and 8.
class IQVXCCPSECtl {
 public:
  virtual ~IQVXCCPSECtl() = default;
  // Slot 2: a data request; length 0 and no bytes asks for nothing, else
  // the bytes are a data request record (kind 1100) read during the call.
  virtual int RequestChannelData(uint32_t requestId, uint32_t channel, uint32_t startTime,
                                 uint32_t endTime, uint32_t kind, uint32_t length,
                                 const unsigned char* bytes) = 0;
  // Slot 3: the channel is ready to play on.
  virtual int OnPlayReady(uint32_t channel) = 0;
  // Slot 4: not called by any plug-in.
  virtual int Reserved4(uint32_t) { return 0; }
  // Slot 5: the channel must wait for data.
  virtual int NeedWait4MoreData(uint32_t) { return 0; }
  // Slot 6: a fresh request id.
  virtual uint32_t NewRequestId(uint32_t) { return 0; }
  // Slot 7: the telephony session table (20-byte entries).
  virtual int SetTelephonySessionTable(uint32_t, const void*) { return 0; }
  // Slot 8: (channel, 1, 0) from the application-sharing plug-in.
  virtual int NotifyChannelState(uint32_t, uint32_t, uint32_t) { return 0; }
};

// Host sink: implemented by the player framework. Slots 0 and 1 are the
// destructors; slot 2 takes notices (first argument 1) and commands.
class IQVXPlayCCSink {
 public:
  virtual ~IQVXPlayCCSink() = default;
  // The record is valid for the call only.
  virtual int NotifyCommand(uint32_t kind, const tagQVXNotifyRecord* record) = 0;
};

// The plain exports every channel bundle offers (QVXClearAll only some),
// as the host looks them up by name.
extern "C" {
typedef void* (*QVXNewInstanceProc)(uintptr_t parentView);
typedef int (*QVXInitCCInterfaceProc)(uint32_t channelId, void* instance, IQVXCCPSECtl* hostCtl,
                                      IQVXPlayCCSink* hostSink, IQVXCCPSESink** outSink,
                                      IQVXPlayCCCtl** outCtl);
typedef void (*QVXDeleteInstanceProc)(void* instance);
typedef int (*QVXClearAllProc)(void* instance);
}
