// Builders for the audio channel's VoIP records (channel 20): recorded voice
// packets in form 0 and form 0xA, and the speaker session PDUs, written by
// the plug-in's own VoIP writers and wrapped in raw channel records. Voice
// records carry the voice flag (0x40); session PDUs none.
#include <string>
#include <vector>

#include "mediachannels/audio/voip/voip_writer.h"
#include "player/channels/common/qvx_pdu.h"
#include "tools/qvxrec/record_builders.h"

namespace qvxrec {
namespace {

constexpr uint16_t kVoiceFlag = 0x40;
// The largest packet the plug-in unpacks, less its 12-byte header.
constexpr size_t kMaxRtpPayload = 120 - 12;

void Raw(const std::vector<uint8_t>& payload, uint32_t ts, uint16_t flags, std::vector<uint8_t>& out) {
  CPSESendRawPDU pdu(1);
  pdu.Set(0, ts, flags, payload);
  out = QVXPduToBytes(pdu);
}

// The RTP fields and the two payloads (first=, second= in hex) of a voice record.
struct Voice {
  uint32_t ts = 0, seq = 0, rtpts = 0, ssrc = 0, pt = 0;
  std::vector<uint8_t> first, second;
};

bool ReadVoice(const RecordArgs& args, uint32_t time, Voice& v, std::string* error) {
  Numbers n{args, error};
  v.ts = n("ts", time);
  v.seq = n("seq", 0);
  v.rtpts = n("rtpts", 0);
  v.ssrc = n("ssrc", 0);
  v.pt = n("pt", 13);
  if (!n.ok) return false;
  if (v.seq > 0xFFFF) return Fail(error, "seq= is 16 bits");
  if (v.pt > 0x7F) return Fail(error, "pt= is 7 bits");
  for (auto [key, bytes] : {std::pair{"first", &v.first}, std::pair{"second", &v.second}}) {
    auto hex = ParseHex(Value(args, key));
    if (!hex) return Fail(error, std::string(key) + "= is not an even run of hex digits");
    *bytes = std::move(*hex);
  }
  return true;
}

bool BuildForm0(const RecordArgs& args, uint32_t time, std::vector<uint8_t>& out, std::string* error) {
  Voice v;
  if (!ReadVoice(args, time, v, error)) return false;
  for (const auto* p : {&v.first, &v.second}) {
    if (p->size() != 4 && p->size() != 24) return Fail(error, "form 0 payloads are 4 or 24 bytes");
  }
  Raw(voipwriter::Form0(uint16_t(v.seq), v.rtpts, v.ssrc, uint8_t(v.pt), v.first, v.second), v.ts, kVoiceFlag,
      out);
  return true;
}

bool BuildFormA(const RecordArgs& args, uint32_t time, std::vector<uint8_t>& out, std::string* error) {
  Voice v;
  if (!ReadVoice(args, time, v, error)) return false;
  Numbers n{args, error};
  const uint32_t shared = n("shared", 0);
  if (!n.ok) return false;
  if (shared > 1) return Fail(error, "shared= is 0 or 1");
  for (const auto* p : {&v.first, &v.second}) {
    if (p->size() > kMaxRtpPayload) return Fail(error, "form 0xA payloads are at most 108 bytes");
  }
  Raw(voipwriter::FormA2(shared == 1, uint16_t(v.seq), v.rtpts, v.ssrc, uint8_t(v.pt), v.first, v.second), v.ts,
      kVoiceFlag, out);
  return true;
}

// speaker=SOURCE:SPEAKING, repeatable (SPEAKING 1 or 0).
bool BuildSpeakers(const RecordArgs& args, uint32_t time, std::vector<uint8_t>& out, std::string* error) {
  Numbers n{args, error};
  const uint32_t ts = n("ts", time);
  if (!n.ok) return false;
  std::vector<voipwriter::Speaker> speakers;
  for (const std::string& item : args.All("speaker")) {
    const size_t colon = item.find(':');
    const auto source = ParseNumber(item.substr(0, colon));
    const auto speaking = colon == std::string::npos ? std::nullopt : ParseNumber(item.substr(colon + 1));
    if (!source || !speaking || *speaking > 1) return Fail(error, "speaker=" + item + " is not SOURCE:0 or SOURCE:1");
    speakers.push_back({*source, *speaking == 1});
  }
  if (speakers.size() > 255) return Fail(error, "at most 255 speakers in one list");
  Raw(voipwriter::SpeakerList(speakers), ts, 0, out);
  return true;
}

// source=ID, repeatable; starts=0 for speakers who stop.
bool BuildNewSpeaker(const RecordArgs& args, uint32_t time, std::vector<uint8_t>& out, std::string* error) {
  Numbers n{args, error};
  const uint32_t ts = n("ts", time), starts = n("starts", 1);
  if (!n.ok) return false;
  if (starts > 1) return Fail(error, "starts= is 0 or 1");
  std::vector<uint32_t> sources;
  for (const std::string& item : args.All("source")) {
    const auto source = ParseNumber(item);
    if (!source) return Fail(error, "source=" + item + " is not a 32-bit number");
    sources.push_back(*source);
  }
  if (sources.size() > 255) return Fail(error, "at most 255 sources in one notice");
  Raw(voipwriter::NewSpeaker(starts == 1, sources), ts, 0, out);
  return true;
}

}  // namespace

void RegisterAudioRecordBuilders(RecordBuilderTable& t) {
  t.Add("voip_form0", {QVX_PSE_SEND_CC_RAW_DATA, "ts seq rtpts ssrc pt first second",
                       "VoIP voice record, form 0: two packets, payloads of 4 or 24 bytes in hex", BuildForm0});
  t.Add("voip_forma", {QVX_PSE_SEND_CC_RAW_DATA, "ts shared seq rtpts ssrc pt first second",
                       "VoIP voice record, form 0xA (0xB with shared=1), sub-version 2: two packets", BuildFormA});
  t.Add("voip_speakers", {QVX_PSE_SEND_CC_RAW_DATA, "ts speaker",
                          "VoIP speaker list (session PDU 160): speaker=SOURCE:SPEAKING", BuildSpeakers});
  t.Add("voip_newspeaker", {QVX_PSE_SEND_CC_RAW_DATA, "ts starts source",
                            "VoIP new-speaker notice (session PDU 156): source=ID", BuildNewSpeaker});
}

}  // namespace qvxrec
