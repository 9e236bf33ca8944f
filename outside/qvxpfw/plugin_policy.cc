#include "outside/qvxpfw/plugin_policy.h"

#include "outside/qvxpfw/played_channels.h"
#include "outside/qvxpfw/player_window.h"

#include "outside/playercontract/qvx_cc_interface.h"
#include "outside/playercontract/qvx_pdu.h"

namespace qvxpfw {
namespace {

// A raw record that carries one media packet (the media packet flag set),
// read into raw.
bool MediaPacket(uint32_t kind, std::span<const uint8_t> bytes, CPSESendRawPDU& raw) {
  constexpr uint16_t kMediaPacketFlag = 0x40;
  return kind == QVX_PSE_SEND_CC_RAW_DATA && QVXPduFromBytes(raw, bytes.data(), bytes.size()) == 1 &&
         (raw.GetFlags() & kMediaPacketFlag) != 0;
}

// The voices' packets, which the jump command empties from the play
// queues: every raw record of the telephony channel, and the VoIP
// channel's media packets (its other raw records are session PDUs, acted
// on as they come).
bool QueuedVoice(uint32_t channel, uint32_t kind, std::span<const uint8_t> bytes) {
  constexpr uint32_t kTelephonyChannel = 5, kVoipChannel = 20;
  if (kind != QVX_PSE_SEND_CC_RAW_DATA) return false;
  if (channel == kTelephonyChannel) return true;
  CPSESendRawPDU raw;
  return channel == kVoipChannel && MediaPacket(kind, bytes, raw);
}

// The streamed movie's packets: the jump command starts its decoding
// afresh, and it fetches the pictures from the key frame before the jump
// time itself, so those handed before that command would only be decoded
// to be thrown away.
bool StreamPacket(uint32_t, uint32_t kind, std::span<const uint8_t> bytes) {
  CPSESendRawPDU raw;
  return MediaPacket(kind, bytes, raw);
}

uint32_t Big32(const uint8_t* d) { return (uint32_t{d[0]} << 24) | (uint32_t{d[1]} << 16) | (uint32_t{d[2]} << 8) | d[3]; }
uint32_t Little32(const uint8_t* d) { return (uint32_t{d[3]} << 24) | (uint32_t{d[2]} << 16) | (uint32_t{d[1]} << 8) | d[0]; }

// A camera packet (one RTP packet): its synchronisation source and time
// stamp.
bool CameraPacket(uint32_t kind, std::span<const uint8_t> bytes, MediaPacketHead* head) {
  constexpr uint32_t kRtpFixedHeader = 12;
  CPSESendRawPDU raw;
  if (!MediaPacket(kind, bytes, raw) || raw.GetDataLen() < kRtpFixedHeader) return false;
  head->stamp = Big32(raw.GetData() + 4);
  head->source = Big32(raw.GetData() + 8);
  return true;
}

// The camera index's plain entries (event kind 0 in the low bits of the
// item's event type; users and keys have kinds of their own), each at the
// time of a key frame's first packet. Items: u32 length (from the 23-byte
// head on), u32 offset, u16 flag, u32 time, u32 payload size, u8 event
// type, ..., little-endian; a malformed one ends the list.
bool CameraKeyFrames(uint32_t kind, std::span<const uint8_t> bytes, std::vector<uint32_t>* times) {
  constexpr uint32_t kItemHead = 23;
  if (kind != QVX_PSE_SEND_CC_INIT_DATA) return false;
  CPSESendInitPDU index;
  if (QVXPduFromBytes(index, bytes.data(), bytes.size()) != 1) return false;
  const uint8_t* d = index.GetData();
  const size_t size = index.GetDataLen();
  for (size_t at = 0; at + kItemHead <= size;) {
    const uint32_t length = Little32(d + at);
    if (length < kItemHead || length > size - at) break;
    if ((d[at + 18] & 0x0F) == 0) times->push_back(Little32(d + at + 10));
    at += length;
  }
  return true;
}

// The video panel: the speaker's picture across it (16:9, the cameras'
// usual shape) with the name under it, and a row of the others' tiles with
// theirs, as the video view lays them out.
double CameraStripHeight(double width) {
  const double body = width - 1;  // the panel's separator
  return PlayerWindow::kTitleHeight + 4 + (body - 8) * 9 / 16 + 16 + 4 + 42 + 16 + 4;
}

constexpr PluginPolicy TextChannel(const char* title, double share = 1) {
  PluginPolicy p;
  p.panel_share = share;
  p.rewire_after_clear = true;
  p.keeps_records = true;
  p.jump_skips_sync = true;
  p.notices = kNoticeSessionRange | kNoticeRecordLost;
  p.title = title;
  p.intake_ms = 200;  // the channel manager's timer
  return p;
}

constexpr PluginPolicy MediaChannel(const char* title, uint32_t notices) {
  PluginPolicy p;
  p.ready_after_jump = true;
  p.answers = AnswerForm::kStoredRecords;
  p.answer_kind = QVX_PSE_SEND_CC_RAW_DATA;
  p.notices = notices;
  p.main_area = true;
  p.title = title;
  p.failure_text = &QvxMediaFailureText;
  return p;
}

constexpr PluginPolicy DocumentChannel() {
  PluginPolicy p;
  p.ready_after_jump = true;
  // Its record tree is rebuilt from a clear: a kept one makes every later
  // jump replay the key page's animation steps of all earlier rounds
  // against page contents already at hand, several times what rebuilding
  // costs. Cleared, it is idle and a sync record does nothing.
  p.jump_skips_sync = true;
  p.answers = AnswerForm::kStoredRecords;
  p.answer_kind = QVX_PSE_SEND_CC_CACHE_DATA;
  p.answer_channel = 99;  // the document's cache channel
  p.notices = kNoticeInfo | kNoticeRecordLost | kNoticeViewControl;
  p.main_area = true;
  p.title = "Document";
  p.failure_text = &QvxPdFailureText;
  p.prints = true;
  return p;
}

constexpr PluginPolicyEntry kPluginPolicies[] = {
    // The chat reads best with many lines, the list of people with several.
    {"qvxchat",
     [] {
       PluginPolicy p = TextChannel("Chat", 3);
       p.panel_min_height = 140;  // eight lines, under its title
       return p;
     }()},
    {"qvxplist", TextChannel("Participants", 2)},
    {"qvxft", TextChannel("Files")},
    {"qvxnote", TextChannel("Notes")},
    {"qvxqa", TextChannel("Questions")},
    {"qvxpoll",
     [] {
       PluginPolicy p = TextChannel("Polls");
       p.panel_shows_whole = true;  // the question and every answer
       return p;
     }()},
    {"qvxpd", DocumentChannel()},
    {"qvxas",
     [] {
       PluginPolicy p = MediaChannel("Shared screen", 0);
       p.placed_when_shown = true;
       // It rebuilds the screen at the jump time from what it fetches.
       p.jump_window_ms = 1;
       // The desktop's shape, as large as the main area allows.
       p.fits_content = true;
       // A record that lacks its caches waits for the ones it asked for.
       p.answers_end_a_wait = true;
       return p;
     }()},
    {"qvxvideo",
     [] {
       // The cameras stand above the chat, the speaker's across the
       // column: the document keeps the main area.
       PluginPolicy p = MediaChannel("Video", 0);
       p.main_area = false;
       p.panel_share = 2;
       p.panel_height = &CameraStripHeight;
       p.hands_after_jump_command = true;
       p.shown_with_sound = true;
       p.media_packet = &CameraPacket;
       p.key_frame_times = &CameraKeyFrames;
       return p;
     }()},
    {"qvxmstream",
     [] {
       PluginPolicy p = MediaChannel("Media", 0);
       // Its pictures go into the stream objects' views of the document
       // page; a view of its own would only take room.
       p.main_area = false;
       p.panel = false;
       p.takes_view_control = true;
       // It fetches the pictures from the key frame before the jump time
       // to it; the later ones reach it at their times.
       p.jump_window_ms = 1;
       p.dropped_by_jump = &StreamPacket;
       return p;
     }()},
    {"qvxaudio",
     [] {
       PluginPolicy p = MediaChannel("Voices", kNoticeTelephony);
       // It draws nothing: who speaks has no view of its own yet, and an
       // empty titled box would only take room.
       p.main_area = false;
       p.panel = false;
       p.one_instance = true;  // telephony and VoIP share its eight play channels
       // Of its answers from 1001 on only the damaged records' fail a
       // channel; the others are codes of its own (1005: nothing to
       // request).
       p.only_named_failures = true;
       // A jump empties its queues and it plays on from the jump time with
       // the index it holds (a clear drops the index).
       p.keeps_records = true;
       p.jump_skips_sync = true;
       p.dropped_by_jump = &QueuedVoice;
       // Its play queues hold the packets until their times.
       p.takes_ahead_ms = 200;
       return p;
     }()},
};

}  // namespace

std::span<const PluginPolicyEntry> PluginPolicies() { return kPluginPolicies; }

PluginPolicy PolicyFor(std::string_view bundle) {
  const std::string_view plugin = LoadedBundle(bundle);
  for (const PluginPolicyEntry& e : kPluginPolicies) {
    if (plugin == e.bundle) return e.policy;
  }
  return PluginPolicy{};
}

}  // namespace qvxpfw
