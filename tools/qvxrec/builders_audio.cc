// Builders for the audio channel's records. VoIP (channel 20): recorded
// voice packets in form 0 and form 0xA, the speaker session PDUs and the
// index record (with the session key), written by the plug-in's own VoIP
// writers and wrapped in channel records; voice records carry the voice
// flag (0x40), session PDUs none. A voice record given key= is enciphered
// with the media session's packet encryptor under that key, as a keyed
// recording holds it.
// Telephony (channel 5): the session table and a WAV file's head as its
// index record; the WAV blocks themselves are "raw hex=...".
#include <string>
#include <vector>

#include "mediachannels/audio/voip/voip_writer.h"
#include "mediasession/common/Mediaconfticket/NewMultMediaEncrypt.h"
#include "outside/playercontract/qvx_pdu.h"
#include "tools/qvxrec/record_builders.h"

namespace qvxrec {
namespace {

constexpr uint16_t kVoiceFlag = 0x40;
// The largest packet the plug-in unpacks, less its 12-byte header.
constexpr size_t kMaxRtpPayload = 120 - 12;

// Low byte first whatever the host's byte order: 0x1234 is stored as 34 12.
void Le16(std::vector<uint8_t>& b, uint16_t v) {
  b.push_back(uint8_t(v));
  b.push_back(uint8_t(v >> 8));
}
void Le32(std::vector<uint8_t>& b, uint32_t v) {
  Le16(b, uint16_t(v));
  Le16(b, uint16_t(v >> 16));
}

// The common last step of the voice and speaker builders. It replaces whatever out held, and the
// flags are the caller's choice: kVoiceFlag from Voiced(), 0 for session PDUs.
void Raw(const std::vector<uint8_t>& payload, uint32_t ts, uint16_t flags, std::vector<uint8_t>& out) {
  CPSESendRawPDU pdu(1);
  pdu.Set(0, ts, flags, payload);
  out = QVXPduToBytes(pdu);
}

// key=MEETINGKEY:SITE:CONFERENCE:RANDOMHEX.
bool ReadKey(const std::string& text, voipwriter::SessionKey& key, std::string* error) {
  std::vector<std::string> parts;
  size_t start = 0;
  // Empty parts are kept, so the count below depends on the colons alone: "1:2:3:ABCD" gives four
  // parts, and a text without a colon gives one.
  for (size_t colon; (colon = text.find(':', start)) != std::string::npos; start = colon + 1)
    parts.push_back(text.substr(start, colon - start));
  parts.push_back(text.substr(start));
  if (parts.size() != 4) return Fail(error, "key= is MEETINGKEY:SITE:CONFERENCE:RANDOMHEX");
  const auto meeting = ParseNumber(parts[0]), site = ParseNumber(parts[1]), conf = ParseNumber(parts[2]);
  auto random = ParseHex(parts[3]);
  // The optionals are read only after this test. Both callers pass a key of their own and give up
  // on false.
  if (!meeting || !site || !conf || !random) return Fail(error, "key= is MEETINGKEY:SITE:CONFERENCE:RANDOMHEX");
  if (random->empty() || random->size() > 512) return Fail(error, "key= takes 1 to 512 random bytes");
  // The key is filled only once every part has passed, so a refused text leaves it as it came.
  key.meetingKey = *meeting;
  key.siteId = *site;
  key.confId = *conf;
  key.random = std::move(*random);
  return true;
}

// The voice record as recorded: clear, or enciphered under key= (stream
// flag 0, key version 1, no IV).
bool Voiced(const RecordArgs& args, std::vector<uint8_t> record, uint32_t ts, std::vector<uint8_t>& out,
            std::string* error) {
  // The record was taken by value, so it can be replaced here by its enciphered form. Without key=
  // it goes on unchanged, and both forms leave through the same Raw() call with the same flag and
  // time stamp.
  if (args.Has("key")) {
    voipwriter::SessionKey key;
    if (!ReadKey(Value(args, "key"), key, error)) return false;
    // The encryptor lives for one record only, so no state in this object passes from one voice
    // record to the next.
    CNewMultMediaEncrypt encryptor;
    if (encryptor.InitialEx(key.random.data(), uint32_t(key.random.size()), key.confId, key.siteId, key.meetingKey,
                            0, 0x40000, nullptr, 0, 1) != 0)
      return Fail(error, "the key does not make an encryptor");
    unsigned char* enciphered = nullptr;
    uint32_t length = 0;
    // A zero result is not enough: the pointer is tested too, since the copy below reads from it.
    if (encryptor.MultiMediaDataEncrypt(record.data(), uint32_t(record.size()), enciphered, length, 0) != 0 ||
        enciphered == nullptr)
      return Fail(error, "the record does not encipher");
    // The length comes from the encryptor and need not equal the clear one, so the whole vector is
    // replaced. The copy is made while the encryptor still exists.
    record.assign(enciphered, enciphered + length);
  }
  Raw(record, ts, kVoiceFlag, out);
  return true;
}

// The RTP fields and the two payloads (first=, second= in hex) of a voice record.
struct Voice {
  // The fields are held in 32 bits, wider than some of them are on the wire, so that ReadVoice()
  // can refuse a value before it is narrowed: seq=65536 is an error and does not turn into 0.
  uint32_t ts = 0, seq = 0, rtpts = 0, ssrc = 0, pt = 0;
  std::vector<uint8_t> first, second;
};

// Reads the words that forms 0 and 0xA share. Checks that belong to one form, such as payload
// sizes, are left to its builder.
bool ReadVoice(const RecordArgs& args, uint32_t time, Voice& v, std::string* error) {
  Numbers n{args, error};
  v.ts = n("ts", time);
  v.seq = n("seq", 0);
  v.rtpts = n("rtpts", 0);
  v.ssrc = n("ssrc", 0);
  v.pt = n("pt", 13);
  // The reads above run on after a bad number, and this one test covers them all.
  if (!n.ok) return false;
  if (v.seq > 0xFFFF) return Fail(error, "seq= is 16 bits");
  if (v.pt > 0x7F) return Fail(error, "pt= is 7 bits");
  // Each pair holds a pointer into v, so the loop fills the two payloads in place and names the
  // word at fault in the error.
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
    // An empty payload is refused as well, since 0 is neither of the two sizes; this form needs
    // both packets.
    if (p->size() != 4 && p->size() != 24) return Fail(error, "form 0 payloads are 4 or 24 bytes");
  }
  // The narrowing casts lose nothing, because ReadVoice() has already held seq to 16 bits and pt
  // to 7.
  return Voiced(args, voipwriter::Form0(uint16_t(v.seq), v.rtpts, v.ssrc, uint8_t(v.pt), v.first, v.second), v.ts,
                out, error);
}

bool BuildFormA(const RecordArgs& args, uint32_t time, std::vector<uint8_t>& out, std::string* error) {
  Voice v;
  if (!ReadVoice(args, time, v, error)) return false;
  // ReadVoice() keeps its Numbers to itself, so shared= needs its own reader and its own test of
  // ok.
  Numbers n{args, error};
  const uint32_t shared = n("shared", 0);
  if (!n.ok) return false;
  if (shared > 1) return Fail(error, "shared= is 0 or 1");
  for (const auto* p : {&v.first, &v.second}) {
    // The limit holds for each payload alone, not for the two together, and an empty one passes.
    if (p->size() > kMaxRtpPayload) return Fail(error, "form 0xA payloads are at most 108 bytes");
  }
  return Voiced(args,
                voipwriter::FormA2(shared == 1, uint16_t(v.seq), v.rtpts, v.ssrc, uint8_t(v.pt), v.first, v.second),
                v.ts, out, error);
}

// Form 0xA, sub-version 1: one RTP packet (its payload first=).
bool BuildFormA1(const RecordArgs& args, uint32_t time, std::vector<uint8_t>& out, std::string* error) {
  Voice v;
  if (!ReadVoice(args, time, v, error)) return false;
  if (v.first.size() > kMaxRtpPayload) return Fail(error, "form 0xA payloads are at most 108 bytes");
  // Built from the inside out: Rtp() makes the packet, FormA1() puts it into the form, and
  // Voiced() enciphers the result if asked and wraps it.
  return Voiced(args, voipwriter::FormA1(voipwriter::Rtp(uint8_t(v.pt), uint16_t(v.seq), v.rtpts, v.ssrc, v.first)),
                v.ts, out, error);
}

// Form 0xC: frames of one sender sender= under the record's time stamp
// rtpts=, each frame=PT:RTPTS:SEQ:HEX (repeatable, up to 15; PT may carry
// the marker bit 0x80).
bool BuildFormC(const RecordArgs& args, uint32_t time, std::vector<uint8_t>& out, std::string* error) {
  // ReadVoice() is not used here, because payload type, stamp and sequence number belong to each
  // frame and not to the record.
  Numbers n{args, error};
  const uint32_t ts = n("ts", time), sender = n("sender", 0), rtpts = n("rtpts", 0);
  if (!n.ok) return false;
  std::vector<voipwriter::Frame> frames;
  for (const std::string& text : args.All("frame")) {
    std::vector<std::string> parts;
    size_t start = 0;
    // Splitting stops after three colons and the rest becomes the fourth part, so a further colon
    // ends up in the hex and is left to ParseHex(). "0:160:7:ABCD" gives 0, 160, 7 and ABCD.
    for (size_t colon; parts.size() < 3 && (colon = text.find(':', start)) != std::string::npos; start = colon + 1)
      parts.push_back(text.substr(start, colon - start));
    parts.push_back(text.substr(start));
    // These stay empty when the text has fewer than four parts, so one test below covers both a
    // wrong shape and a bad number.
    std::optional<uint32_t> pt, stamp, seq;
    std::optional<std::vector<uint8_t>> payload;
    if (parts.size() == 4) {
      pt = ParseNumber(parts[0]);
      stamp = ParseNumber(parts[1]);
      seq = ParseNumber(parts[2]);
      payload = ParseHex(parts[3]);
    }
    // The order matters: the four optionals are tested before two of them are read. PT may use all
    // 8 bits here, unlike pt= in ReadVoice(), because the marker bit comes with it.
    if (!pt || !stamp || !seq || !payload || *pt > 0xFF || *seq > 0xFFFF)
      return Fail(error, "frame=" + text + " is not PT:RTPTS:SEQ:HEX");
    if (payload->size() > 236) return Fail(error, "form 0xC frames are at most 236 bytes");
    frames.push_back({uint8_t(*pt), *stamp, uint16_t(*seq), std::move(*payload)});
  }
  // Counted after the loop, so a malformed frame is reported before a wrong number of frames.
  if (frames.empty() || frames.size() > 15) return Fail(error, "form 0xC takes 1 to 15 frame=");
  return Voiced(args, voipwriter::FormC(sender, rtpts, frames), ts, out, error);
}

// The index record of data file file=: item=TIME:OFFSET, repeatable, and
// the session key entry key= (an item at time 0, offset 72).
bool BuildVoipIndex(const RecordArgs& args, uint32_t, std::vector<uint8_t>& out, std::string* error) {
  Numbers n{args, error};
  const uint32_t session = n("session", 0), file = n("file", 0), end = n("end", 1);
  if (!n.ok) return false;
  // The items are laid end to end in a fixed order, whatever the order of the words on the line:
  // the key first, then the users, then the plain items.
  std::vector<uint8_t> items;
  if (args.Has("key")) {
    voipwriter::SessionKey key;
    if (!ReadKey(Value(args, "key"), key, error)) return false;
    const auto entry = voipwriter::KeyEntry(key);
    const auto item = voipwriter::IndexItem(0, 72, voipwriter::kKeyEvent, entry);
    items.insert(items.end(), item.begin(), item.end());
  }
  for (const std::string& text : args.All("user")) {
    // Without a first colon both positions are npos, and no second search is made. For "5:9:Ann" a
    // is 1 and b is 3.
    const size_t a = text.find(':'), b = a == std::string::npos ? a : text.find(':', a + 1);
    const auto node = ParseNumber(text.substr(0, a));
    const auto sender = b == std::string::npos ? std::nullopt : ParseNumber(text.substr(a + 1, b - a - 1));
    // A missing second colon leaves sender empty, so the sums with b are reached only when b is a
    // real position. The name must have 1 to 255 bytes; as only the first two colons split, it may
    // hold colons itself.
    if (!node || !sender || b + 1 >= text.size() || text.size() - b - 1 > 255)
      return Fail(error, "user=" + text + " is not NODE:SENDER:NAME");
    const auto item = voipwriter::IndexItem(0, 72, voipwriter::kUserEvent,
                                            voipwriter::UserEntry(*node, *sender, text.substr(b + 1)));
    items.insert(items.end(), item.begin(), item.end());
  }
  for (const std::string& text : args.All("item")) {
    const size_t colon = text.find(':');
    // Without a colon this reads the whole text as the time, but offset is then empty and the item
    // is refused.
    const auto time = ParseNumber(text.substr(0, colon));
    const auto offset = colon == std::string::npos ? std::nullopt : ParseNumber(text.substr(colon + 1));
    if (!time || !offset) return Fail(error, "item=" + text + " is not TIME:OFFSET");
    // Items go out in the order given and are not sorted by time.
    const auto item = voipwriter::IndexItem(*time, *offset);
    items.insert(items.end(), item.begin(), item.end());
  }
  CPSESendInitPDU pdu;
  pdu.Set(session, file, end != 0, items);
  out = QVXPduToBytes(pdu);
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
    // SPEAKING is read only after it is known to be present. A value above 1 is refused, not taken
    // as true.
    if (!source || !speaking || *speaking > 1) return Fail(error, "speaker=" + item + " is not SOURCE:0 or SOURCE:1");
    speakers.push_back({*source, *speaking == 1});
  }
  if (speakers.size() > 255) return Fail(error, "at most 255 speakers in one list");
  // Session PDUs go straight to Raw() and not through Voiced(), so they are never enciphered and
  // carry no flag. A list with no speakers is accepted.
  Raw(voipwriter::SpeakerList(speakers), ts, 0, out);
  return true;
}

// source=ID, repeatable; starts=0 for speakers who stop.
bool BuildNewSpeaker(const RecordArgs& args, uint32_t time, std::vector<uint8_t>& out, std::string* error) {
  Numbers n{args, error};
  // One flag holds for the whole notice, so speakers who start and speakers who stop need two
  // records.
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

// session=START:END in milliseconds, repeatable, in order.
bool BuildTelSessions(const RecordArgs& args, uint32_t, std::vector<uint8_t>& out, std::string* error) {
  Numbers n{args, error};
  const uint32_t info = n("info", 0);
  if (!n.ok) return false;
  std::vector<uint8_t> table;
  for (const std::string& item : args.All("session")) {
    const size_t colon = item.find(':');
    const auto start = ParseNumber(item.substr(0, colon));
    const auto end = colon == std::string::npos ? std::nullopt : ParseNumber(item.substr(colon + 1));
    // A session of no length passes, with START equal to END. Only the two ends of one session are
    // compared, so keeping the sessions in order is up to the caller.
    if (!start || !end || *end < *start) return Fail(error, "session=" + item + " is not START:END");
    // Each session takes 8 bytes: session=0:1000 becomes 00 00 00 00 E8 03 00 00.
    Le32(table, *start);
    Le32(table, *end);
  }
  CPSESendSAInfoPDU pdu;
  pdu.Set(info, table);
  out = QVXPduToBytes(pdu);
  return true;
}

// The 44-byte head of a telephony WAV file (mu-law, 8 kHz, 8-bit mono by
// default) as the index record of data file file=.
bool BuildTelWavHead(const RecordArgs& args, uint32_t, std::vector<uint8_t>& out, std::string* error) {
  Numbers n{args, error};
  const uint32_t session = n("session", 0), file = n("file", 0), end = n("end", 1), format = n("format", 7),
                 channels = n("channels", 1), rate = n("rate", 8000), bits = n("bits", 8), bytes = n("bytes", 0);
  if (!n.ok) return false;
  // Leaves 8, 16, 24 and 32 bits, so that the division by 8 below is exact.
  if (format > 0xFFFF || channels == 0 || channels > 0xFFFF || bits == 0 || bits > 32 || bits % 8 != 0)
    return Fail(error, "format=, channels= or bits= out of range");
  if (rate == 0 || rate > 192000) return Fail(error, "rate= is 1 to 192000");
  // Keeps 36 + bytes, written below, within 32 bits.
  if (bytes > 0xFFFFFFFFu - 36) return Fail(error, "bytes= too large for a WAV file");
  // The bytes of one sample across all channels: 2 channels of 16 bits give 4. The product is at
  // most 65535 * 4, so it cannot overflow before the 16-bit test that follows.
  const uint32_t align = channels * (bits / 8);
  if (align > 0xFFFF) return Fail(error, "channels= and bits= give a frame over 65535 bytes");
  std::vector<uint8_t> head;
  // Appends exactly four characters and no closing zero, as chunk names are stored.
  auto text = [&](const char* four) { head.insert(head.end(), four, four + 4); };
  text("RIFF");
  // The RIFF size leaves out its own name and length field: 44 - 8 = 36 bytes of head, plus the
  // sound data.
  Le32(head, 36 + bytes);
  text("WAVE");
  text("fmt ");
  // The length of the format fields that follow, from format to bits: 2 + 2 + 4 + 4 + 2 + 2.
  Le32(head, 16);
  Le16(head, uint16_t(format));
  Le16(head, uint16_t(channels));
  Le32(head, rate);
  Le32(head, rate * align);
  Le16(head, uint16_t(align));
  Le16(head, uint16_t(bits));
  text("data");
  // Only announces the length of the sound data; none is added here, and bytes= must be given for
  // it to be other than 0.
  Le32(head, bytes);
  CPSESendInitPDU pdu;
  pdu.Set(session, file, end != 0, head);
  out = QVXPduToBytes(pdu);
  return true;
}

}  // namespace

// The builders are local to this file and are reached only through this table. Each row's first
// value has to match the PDU class its builder fills, and its word list names the keys the builder
// reads; change them together.
void RegisterAudioRecordBuilders(RecordBuilderTable& t) {
  t.Add("voip_form0", {QVX_PSE_SEND_CC_RAW_DATA, "ts seq rtpts ssrc pt first second key",
                       "VoIP voice record, form 0: two packets, payloads of 4 or 24 bytes in hex", BuildForm0});
  t.Add("voip_forma1", {QVX_PSE_SEND_CC_RAW_DATA, "ts seq rtpts ssrc pt first key",
                        "VoIP voice record, form 0xA sub-version 1: one packet, payload first= in hex", BuildFormA1});
  t.Add("voip_formc", {QVX_PSE_SEND_CC_RAW_DATA, "ts sender rtpts frame key",
                       "VoIP voice record, form 0xC: frames of one sender, frame=PT:RTPTS:SEQ:HEX", BuildFormC});
  t.Add("voip_index", {QVX_PSE_SEND_CC_INIT_DATA, "session file end item key user",
                       "VoIP index record of data file file=: item=TIME:OFFSET, key=MEETINGKEY:SITE:CONF:RANDOMHEX, "
                       "user=NODE:SENDER:NAME",
                       BuildVoipIndex});
  t.Add("voip_forma", {QVX_PSE_SEND_CC_RAW_DATA, "ts shared seq rtpts ssrc pt first second key",
                       "VoIP voice record, form 0xA (0xB with shared=1), sub-version 2: two packets", BuildFormA});
  t.Add("voip_speakers", {QVX_PSE_SEND_CC_RAW_DATA, "ts speaker",
                          "VoIP speaker list (session PDU 160): speaker=SOURCE:SPEAKING", BuildSpeakers});
  t.Add("voip_newspeaker", {QVX_PSE_SEND_CC_RAW_DATA, "ts starts source",
                            "VoIP new-speaker notice (session PDU 156): source=ID", BuildNewSpeaker});
  t.Add("tel_sessions", {QVX_PSE_SEND_CC_SESSION_INFO_DATA, "info session",
                         "telephony session table: session=START:END in ms", BuildTelSessions});
  t.Add("tel_wavhead", {QVX_PSE_SEND_CC_INIT_DATA, "session file end format channels rate bits bytes",
                        "index record of a telephony WAV data file: its 44-byte head", BuildTelWavHead});
}

}  // namespace qvxrec
