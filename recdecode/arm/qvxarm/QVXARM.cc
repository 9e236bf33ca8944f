/*
 * Turns conference, session and cache blocks into calls on one sink. A conference block is decoded
 * into a body and dispatched by its tag; the key and IV such blocks leave behind are what the
 * cache path later decrypts with. Session and cache blocks may be segments: a first segment opens
 * a unit in pending_ or caches_, later ones append to it, and the last takes it out and reports it
 * if it is complete. Init has to supply the sink before blocks are handed in, since they are
 * otherwise turned away with kQvxArmNoSink.
 */
#include "recdecode/arm/qvxarm/QVXARM.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <span>
#include <string>

#include "recdecode/arm/qvxarm/mcsutil.h"
#include "recdecode/arm/qvxarm/tndcrypt.h"

namespace {

constexpr uint16_t kCollectedSessionType = 5;

// The user data is copied into an array the result owns, so the copy outlives the PDU it was read
// from. A length without a pointer comes out as empty data.
GCC_Resource CopyResource(const GCC_Resource& from) {
  GCC_Resource to;
  std::memcpy(to.name, from.name, sizeof to.name);
  to.type = from.type;
  to.u32_value = from.u32_value;
  to.u16_value = from.u16_value;
  to.u8_value = from.u8_value;
  std::memcpy(to.bytes16, from.bytes16, sizeof to.bytes16);
  if (from.data.length != 0 && from.data.data != nullptr) to.data.assign(from.data.data, from.data.length);
  return to;
}

GCC_Resource NamedNumber(const char* name, uint16_t type, uint32_t value) {
  GCC_Resource r;
  std::strncpy(r.name, name, sizeof r.name - 1);
  r.type = type;
  r.u32_value = value;
  return r;
}

// A record takes part in a roster when the low byte of its second field is clear.
bool Counts(const GCC_Node_Record& r) { return (r.value & 0xFF) == 0; }
bool Counts(const GCC_APE_Record& r) { return (r.value2 & 0xFF) == 0; }

// slots counts the records an update carries and entries those that pass Counts. from1 and from2
// are the shares of the first and second list or, for a single record, of update kinds 0 and 1.
struct RosterCounts {
  uint16_t slots = 0, entries = 0, from1 = 0, from2 = 0;
};

// One record with its update kind: reported only for kinds 0 to 2.
template <class Record, class Report>
void RosterOne(uint8_t update, Record& record, Report report) {
  // Only the low four bits give the kind: 0x21 is kind 1 and reports {1, 1, 0, 1}, while kind 2
  // reports {1, 1, 0, 0}.
  const uint8_t kind = update & 0x0F;
  if (kind > 2 || !Counts(record)) return;
  Record* array[1] = {&record};
  report(RosterCounts{1, 1, static_cast<uint16_t>(kind == 0), static_cast<uint16_t>(kind == 1)}, array);
}

// Packs pointers to the counted records of three lists into one array, in list order, and reports
// once. Lists of 2, 1 and 1 records with one of the first failing Counts give slots 4, entries 3,
// from1 1 and from2 1, and the last slot stays null. Three empty lists give no report, but lists
// whose records all fail still report with entries 0.
template <class Record, class Report>
void RosterLists(std::vector<Record>& l1, std::vector<Record>& l2, std::vector<Record>& l3, Report report) {
  const size_t sum = l1.size() + l2.size() + l3.size();
  if (sum == 0) return;
  std::vector<Record*> array(sum, nullptr);
  size_t placed = 0;
  auto place = [&](std::vector<Record>& list) {
    const size_t before = placed;
    for (Record& r : list) {
      if (Counts(r)) array[placed++] = &r;
    }
    return static_cast<uint16_t>(placed - before);
  };
  RosterCounts counts;
  counts.slots = static_cast<uint16_t>(sum);
  counts.from1 = place(l1);
  counts.from2 = place(l2);
  // The third list's share has no field of its own: it is entries - from1 - from2.
  place(l3);
  counts.entries = static_cast<uint16_t>(placed);
  report(counts, array.data());
}

// Pointers to the elements of a vector, for the sink's arrays.
template <class T>
std::vector<T*> Pointers(std::vector<T>& items) {
  // The result points into items, so anything that grows the vector has to happen before this
  // call.
  std::vector<T*> out;
  out.reserve(items.size());
  for (T& item : items) out.push_back(&item);
  return out;
}

// Session PDUs are read in place: their user data points into the caller's
// block, which lives for the whole call, and is copied only into a unit
// under reassembly. The packet stands for that block.
template <class Pdu>
struct InPlace {
  Pdu* pdu = new Pdu();
  T120_Data_Packet* block = new T120_Data_Packet();
  InPlace() {
    pdu->add_reference();
    block->add_reference();
    pdu->bind_packet(block);
  }
  ~InPlace() {
    pdu->release_reference();
    block->release_reference();
  }
  // A copy would release the same two references a second time.
  InPlace(const InPlace&) = delete;
  InPlace& operator=(const InPlace&) = delete;
};

// A decode leaves the fields behind an unset flag or a non-zero status as
// they were: a reused PDU first gets back the values a new one has.
void Restart(MCS_Pdu_SDrq2& pdu) {
  pdu.inner->total_length = 0;
  pdu.inner->extension = 0;
  pdu.inner->data.clear();
}

void Restart(MCS_Pdu_SDrq_Ex& pdu) {
  pdu.total_length1 = 0;
  pdu.total_length2 = 0;
  pdu.check_value = 0;
  pdu.data1.clear();
  pdu.data2.clear();
}

void Restart(MCS_Pdu_KSrqEx& pdu) {
  pdu.flags = 0;
  pdu.total_length = 0;
  pdu.extension = 0;
  pdu.data.clear();
}

// One block's use of a reused PDU; afterwards it points into no block.
template <class Pdu>
class Reading {
 public:
  explicit Reading(InPlace<Pdu>& held) : pdu_(held.pdu) { Restart(*pdu_); }
  // Done in the destructor so that it also runs when the decode or the sink throws.
  ~Reading() { Restart(*pdu_); }
  Reading(const Reading&) = delete;
  Reading& operator=(const Reading&) = delete;
  Pdu* get() const { return pdu_; }

 private:
  Pdu* pdu_;
};

}  // namespace

// The session PDUs, made once and read into again for every block, so that
// a segment costs no allocation. Nothing reads them once the sink has been
// called, so a sink that hands the decoder another block is safe.
struct CQVXARM::SessionPdus {
  InPlace<MCS_Pdu_SDrq2> send;
  InPlace<MCS_Pdu_SDrq_Ex> send_ex;
  InPlace<MCS_Pdu_KSrqEx> cache_ex;
};

CQVXARM::CQVXARM() = default;

CQVXARM::~CQVXARM() { clean(); }

// Built on the first session block and kept from then on; clean() does not drop it.
CQVXARM::SessionPdus& CQVXARM::session_pdus() {
  if (!pdus_) pdus_ = std::make_unique<SessionPdus>();
  return *pdus_;
}

// Each queued packet carries one reference taken when its unit was opened, so it is released as it
// is popped; cache items are freed by their unique_ptr. The sink goes too, so Init is needed
// before further blocks.
void CQVXARM::clean() {
  while (pending_.size() > 0) static_cast<MCS_User_Data_Packet*>(pending_.pop_front())->release_reference();
  caches_.clear();
  sink_ = nullptr;
  key_.reset();
  key_length_ = 0;
  sessions_.clear();
  collected_.clear();
}

// Units under reassembly are left alone, so a second call sends their later reports to the new
// sink.
int CQVXARM::Init(IQVXARMSink* sink) {
  sink_ = sink;
  return kQvxArmHandled;
}

// --- Conference blocks -------------------------------------------------------

int CQVXARM::HandlConfeData(const uint8_t* data, uint32_t length) {
  if (data == nullptr || length == 0) return kQvxArmRefused;
  if (sink_ == nullptr) return kQvxArmNoSink;
  GCC_Conference_Pdu pdu;
  // Only the decode is guarded: what the sink throws from ReportConference passes on to the
  // caller.
  try {
    T120_Byte_Stream in{std::span<const uint8_t>(data, length)};
    pdu.decode(in);
  } catch (...) {
    return kQvxArmUndecodable;
  }
  if (pdu.body() == nullptr) return kQvxArmRefused;
  return ReportConference(pdu.tag, pdu.body());
}

// Each cast relies on the decode having made the body class that belongs to the tag; nothing is
// checked at run time. A new case therefore needs the matching class on the decoding side.
// kQvxArmHandled is also returned when nothing was reported, as for a roster update of kind 3.
int CQVXARM::ReportConference(uint16_t tag, GCC_Pdu* body) {
  switch (tag) {
    case 6: sink_->OnCLin(static_cast<GCC_Pdu_CLin*>(body)->value); return kQvxArmHandled;
    case 13: sink_->OnCHAin(static_cast<GCC_Pdu_CHAin*>(body)->value); return kQvxArmHandled;
    case 16: sink_->OnCHAin2(static_cast<GCC_Pdu_CHAin*>(body)->value); return kQvxArmHandled;
    case 17: {
      auto* pdu = static_cast<GCC_Pdu_CRUrq*>(body);
      RosterOne(pdu->value, pdu->node, [&](RosterCounts c, GCC_Node_Record** r) {
        sink_->OnNodeRoster(c.slots, c.entries, c.from1, c.from2, r);
      });
      return kQvxArmHandled;
    }
    case 18: {
      auto* pdu = static_cast<GCC_Pdu_CRUin*>(body);
      RosterLists(pdu->list1, pdu->list2, pdu->list3, [&](RosterCounts c, GCC_Node_Record** r) {
        sink_->OnNodeRoster(c.slots, c.entries, c.from1, c.from2, r);
      });
      return kQvxArmHandled;
    }
    case 19: {
      auto* pdu = static_cast<GCC_Pdu_CMin*>(body);
      // Pointer and length go together: the sink gets both, or null with 0.
      const bool has = pdu->data.length != 0 && pdu->data.data != nullptr;
      sink_->OnCMin(pdu->value1, pdu->value2, has ? pdu->data.data : nullptr, has ? pdu->data.length : 0);
      return kQvxArmHandled;
    }
    case 22: SessionCreate(*static_cast<GCC_Pdu_SCRin*>(body)); return kQvxArmHandled;
    case 25: SessionClose(*static_cast<GCC_Pdu_SCLin*>(body)); return kQvxArmHandled;
    case 26: {
      auto* pdu = static_cast<GCC_Pdu_ARUrq*>(body);
      // The key is put together from two fields of the body and lives only until this case ends,
      // so the sink's pointer to it is good only during the call.
      GCC_Session_Key key{pdu->value2, pdu->value3};
      RosterOne(pdu->value1, pdu->record, [&](RosterCounts c, GCC_APE_Record** r) {
        sink_->OnApeRoster(&key, c.slots, c.entries, c.from1, c.from2, r);
      });
      return kQvxArmHandled;
    }
    case 27: {
      auto* pdu = static_cast<GCC_Pdu_ARUin*>(body);
      GCC_Session_Key key{pdu->value1, pdu->value2};
      RosterLists(pdu->list1, pdu->list2, pdu->list3, [&](RosterCounts c, GCC_APE_Record** r) {
        sink_->OnApeRoster(&key, c.slots, c.entries, c.from1, c.from2, r);
      });
      return kQvxArmHandled;
    }
    case 29:
    case 30: {
      auto* pdu = static_cast<GCC_Pdu_RRSrq*>(body);
      std::vector<GCC_Resource_Update_Record*> records = Pointers(pdu->records);
      const auto count = static_cast<uint16_t>(records.size());
      // A key of {0, 0} means no session and goes to OnResourceUpdate; {0, 7} goes to
      // OnSessionResourceUpdate.
      if (pdu->key.session_type != 0 || pdu->key.session_id != 0) {
        sink_->OnSessionResourceUpdate(&pdu->key, count, records.data());
      } else {
        sink_->OnResourceUpdate(count, records.data());
      }
      return kQvxArmHandled;
    }
    case 33: StoreKey(*static_cast<GCC_Pdu_CKey*>(body)); return kQvxArmHandled;
    // Both tags share one body class. The tag is passed along because 1048 adds a resource to the
    // report.
    case 48:
    case 1048: ConferenceCreate(*static_cast<GCC_Pdu_Conf_Create_Req*>(body), tag); return kQvxArmHandled;
    case 49:
    case 1049: SessionNotify(*static_cast<GCC_Pdu_SessionActionNotify*>(body)); return kQvxArmHandled;
    default: return kQvxArmRefused;
  }
}

// The old key goes before the new one is checked. A message with a non-zero flag, no bytes or more
// than kMaxKeyBytes thus leaves no key at all, and cache data cannot be decrypted until a usable
// key arrives.
void CQVXARM::StoreKey(GCC_Pdu_CKey& pdu) {
  key_.reset();
  key_length_ = 0;
  const MCS_User_Data& bytes = pdu.key_bytes;
  if (pdu.flag != 0 || bytes.data == nullptr || bytes.length == 0 || bytes.length > kMaxKeyBytes) return;
  key_.reset(new uint8_t[bytes.length]());
  std::memcpy(key_.get(), bytes.data, bytes.length);
  key_length_ = bytes.length;
}

// Takes the cache IV from the type 3 resources, then reports the conference. "randomstrings"
// derives an IV and the scan goes on; "GCC_CONF_AES_IVEC" carries one directly and ends the scan,
// so the direct one wins in either order. With neither, iv_present_ stays false and
// decrypt_cache_data uses its legacy form.
void CQVXARM::ConferenceCreate(GCC_Pdu_Conf_Create_Req& pdu, uint16_t tag) {
  iv_present_ = false;
  for (const GCC_Resource& r : pdu.parameters.items) {
    // The name may fill its whole field without a terminator, so the search for its end is
    // bounded.
    const std::string name(r.name, strnlen(r.name, sizeof r.name));
    if (r.type != 3) continue;
    if (name == "randomstrings") {
      // Resource data is counted, while xml_get_string takes a C string: the copy supplies the
      // terminator and turns a null pointer into empty text.
      const std::string text(reinterpret_cast<const char*>(r.data.data), r.data.data ? r.data.length : 0);
      char random[64] = {};
      const char* k = xml_get_string(text.c_str(), "random_string1", 63, random, "");
      const std::string key(k != nullptr ? k : "");
      const auto* kb = reinterpret_cast<const uint8_t*>(key.data());
      const int kl = static_cast<int>(key.size());
      // T1 = HMAC(K, "1"), T2 = HMAC(K, T1 "2"), T3 = HMAC(K, T2 "3").
      uint8_t message[33] = {'1'};
      uint8_t t[32];
      unsigned int len = 0;
      tnd_HMAC(kb, kl, message, 1, t, len);
      for (uint8_t step : {uint8_t{'2'}, uint8_t{'3'}}) {
        // The previous digest fills bytes 0 to 31 and the step character sits at 32, hence 33
        // bytes here against 1 in the first round.
        std::memcpy(message, t, sizeof t);
        message[32] = step;
        tnd_HMAC(kb, kl, message, 33, t, len);
      }
      // Only the leading bytes of T3 become the IV; T1 and T2 just feed the chain.
      std::memcpy(iv_, t, sizeof iv_);
      iv_present_ = true;
    } else if (name == "GCC_CONF_AES_IVEC" && r.data.length == 16 && r.data.data != nullptr) {
      std::memcpy(iv_, r.data.data, sizeof iv_);
      iv_present_ = true;
      break;
    }
  }
  // Has to be appended before Pointers runs, since push_back may move the items.
  if (tag == 1048) {
    GCC_Resource type;
    std::strncpy(type.name, "TND_CONFID_TYPE", sizeof type.name - 1);
    type.type = static_cast<uint16_t>(pdu.conf_id.type());
    pdu.parameters.items.push_back(std::move(type));
  }
  std::vector<GCC_Resource*> resources = Pointers(pdu.parameters.items);
  sink_->OnConfCreate(pdu.conf_id.to_string(), pdu.text1, pdu.text2, pdu.text3, pdu.value1, pdu.value2, pdu.value3,
                      pdu.text4, static_cast<uint16_t>(resources.size()), resources.data());
}

// Sessions of the collected type are not reported when created. Their key is noted in sessions_
// and their resources are copied into collected_, one list shared by all such sessions, for
// SessionNotify to deliver.
void CQVXARM::SessionCreate(GCC_Pdu_SCRin& pdu) {
  if (pdu.key.session_type == kCollectedSessionType) {
    sessions_.emplace(pdu.key, 1);
    for (const GCC_Resource& r : pdu.resources.items) collected_.push_back(CopyResource(r));
    return;
  }
  std::vector<GCC_Resource*> resources = Pointers(pdu.resources.items);
  sink_->OnSessionResources(&pdu.key, static_cast<uint16_t>(resources.size()), resources.data(), pdu.value2);
}

// The close of a noted session is swallowed, just as its creation was. erase returns 0 for a key
// that is not noted, for example one SessionNotify has already removed, and that close does reach
// the sink.
void CQVXARM::SessionClose(GCC_Pdu_SCLin& pdu) {
  if (pdu.key.session_type == kCollectedSessionType && sessions_.erase(pdu.key) != 0) return;
  sink_->OnSCLin(&pdu.key, pdu.value2);
}

// Delivers what SessionCreate gathered, headed by two numbers from the notify itself: three
// collected resources reach the sink as five.
void CQVXARM::SessionNotify(GCC_Pdu_SessionActionNotify& pdu) {
  if (pdu.key.session_type != kCollectedSessionType) return;
  sessions_.erase(pdu.key);
  std::vector<GCC_Resource> report;
  report.reserve(collected_.size() + 2);
  report.push_back(NamedNumber("timestamp_low", 6, pdu.time_low));
  report.push_back(NamedNumber("timestamp_hight", 6, pdu.time_high));
  // The sink gets pointers to copies, so nothing it writes through them reaches collected_.
  for (const GCC_Resource& r : collected_) report.push_back(CopyResource(r));
  std::vector<GCC_Resource*> pointers = Pointers(report);
  sink_->OnSessionResources(&pdu.key, static_cast<uint16_t>(pointers.size()), pointers.data(), 0);
  // The values go; the names stay for later notifies.
  for (GCC_Resource& r : collected_) {
    // Resources of other types keep their values and go out unchanged with the next notify.
    if (r.type == 3) r.data.clear();
  }
}

// --- Session blocks ----------------------------------------------------------

int CQVXARM::HandleSessionData(GCC_Session_Key& key, const uint8_t* data, uint32_t length) {
  if (data == nullptr || length == 0) return kQvxArmRefused;
  if (sink_ == nullptr) return kQvxArmNoSink;
  try {
    T120_Byte_Stream in{std::span<const uint8_t>(data, length)};
    // Reading the type leaves the stream just past it, which is where the handlers start to decode
    // the fields.
    uint16_t type = 0;
    in >> type;
    switch (type) {
      case 62:
      case 63: return handleSendDataEx(key, in);
      case 71:
      case 74: return handleCacheDataEx(key, in);
      case 100: return handleSendData(key, in);
      default: return kQvxArmRefused;
    }
  } catch (const std::bad_alloc&) {
    // Lack of memory says nothing about the block, so it is told apart from a decode error. The
    // catch-all below also takes what the sink throws.
    return kQvxArmRefused;
  } catch (...) {
    return kQvxArmUndecodable;
  }
}

// A segment carries no unit number: its unit is the pending one with the same four values. Both
// send paths share pending_ and drop an older match before queuing a new unit, so there is at most
// one match.
template <class Segment>
MCS_User_Data_Packet* CQVXARM::findUsrPkt(const Segment& segment) const {
  for (int i = 0; i < pending_.size(); ++i) {
    auto* p = static_cast<MCS_User_Data_Packet*>(pending_[i]);
    if (p->d() == segment.d && p->a() == segment.a && p->b() == segment.b && p->c() == segment.c) return p;
  }
  return nullptr;
}

// Gives up the reference held for the list, which may free the packet; callers must not touch it
// afterwards.
void CQVXARM::dropUsrPkt(MCS_User_Data_Packet* packet) {
  pending_.remove(packet);
  packet->release_reference();
}

// Handles one segment. A unit that fits in one goes to the sink straight from the block; otherwise
// it is gathered in a pending packet until its last segment. kQvxArmStored means more segments are
// awaited, kQvxArmHandled that the unit is over, reported or not.
int CQVXARM::handleSendData(GCC_Session_Key& key, T120_Byte_Stream& in) {
  Reading<MCS_Pdu_SDrq2> hold(session_pdus().send);
  MCS_Pdu_SDrq2* pdu = hold.get();
  mcs_decode_fields(*pdu, in);
  // The caller fixes only the session type; the id is filled in from the block before the sink
  // sees the key. A block of another type leaves key as it was.
  if (pdu->session_type != key.session_type) return kQvxArmRefused;
  key.session_id = pdu->session_id;
  const MCS_Pdu_SDrq& s = *pdu->inner;
  const uint8_t c8 = static_cast<uint8_t>(s.c);
  if (s.flags & kMcsFirstSegment) {
    if (s.total_length == 0 || s.total_length > kMaxUnitBytes) return kQvxArmRefused;
    if (s.flags & kMcsLastSegment) {
      if (s.data.length != 0 && s.data.data != nullptr) sink_->OnSendData(&key, s.a, s.b, c8, s.d, s.data.data, s.data.length);
      return kQvxArmHandled;
    }
    // A new first segment abandons the unfinished unit with the same values, so bytes of two sends
    // never mix.
    if (MCS_User_Data_Packet* old = findUsrPkt(s)) dropUsrPkt(old);
    auto* packet = new MCS_User_Data_Packet();
    // This reference becomes the list's once the packet is queued; if the first append fails it is
    // given back at once.
    packet->add_reference();
    if (!packet->append_sdin(&s)) {
      packet->release_reference();
      return kQvxArmHandled;
    }
    pending_.push_back(packet, 0);
    return kQvxArmStored;
  }
  MCS_User_Data_Packet* packet = findUsrPkt(s);
  if (packet == nullptr) return kQvxArmRefused;
  // A failed append ends the whole unit, and its remaining segments are then refused until a new
  // first segment comes.
  if (!packet->append_sdin(&s)) {
    dropUsrPkt(packet);
    return kQvxArmHandled;
  }
  if (!(s.flags & kMcsLastSegment)) return kQvxArmStored;
  // Taken off the list before the sink runs, so a sink that hands in another block can neither
  // find this packet nor have it dropped. done keeps it alive until the call is over, even if the
  // sink throws.
  pending_.remove(packet);
  struct ReleasePacket {
    MCS_User_Data_Packet* p;
    ~ReleasePacket() { p->release_reference(); }
  } done{packet};
  // A unit that received fewer bytes than announced is let go without a report.
  if (packet->part1_received() == packet->part1_total()) {
    sink_->OnSendData(&key, packet->a(), packet->b(), static_cast<uint8_t>(packet->c()), packet->d(), packet->part1(),
                      packet->part1_total());
  }
  return kQvxArmHandled;
}

// Follows the steps of handleSendData with two data parts per unit. In addition, a unit in a
// single segment may hold several sub-units, each reported on its own.
int CQVXARM::handleSendDataEx(GCC_Session_Key& key, T120_Byte_Stream& in) {
  Reading<MCS_Pdu_SDrq_Ex> hold(session_pdus().send_ex);
  MCS_Pdu_SDrq_Ex* pdu = hold.get();
  mcs_decode_fields(*pdu, in);
  if (pdu->key.session_type != key.session_type) return kQvxArmRefused;
  key.session_id = pdu->key.session_id;
  const MCS_Pdu_SDrq_Ex& s = *pdu;
  const uint8_t c8 = static_cast<uint8_t>(s.c);
  if (s.flags & kMcsFirstSegment) {
    // Added in 64 bits: 0xFFFFFFFF + 2 would wrap to 1 in 32 bits and slip under the limit.
    const uint64_t total = uint64_t{s.total_length1} + s.total_length2;
    if (total == 0 || total > kMaxUnitBytes) return kQvxArmRefused;
    if (s.flags & kMcsLastSegment) {
      if (s.data1.length == 0 || s.data1.data == nullptr) return kQvxArmHandled;
      // A second part of exactly one zero byte marks a unit that decode_multi_cs splits into
      // sub-units.
      if (s.data2.length == 1 && s.data2.data != nullptr && s.data2.data[0] == 0) {
        std::list<MCS_Pdu_SDrq_Ex*> parts;
        // all covers the parts still in the list, and one the part in hand. A part leaves the list
        // before it is reported, so each is released exactly once even if the sink throws midway.
        struct ReleaseAll {
          std::list<MCS_Pdu_SDrq_Ex*>& l;
          ~ReleaseAll() {
            for (MCS_Pdu_SDrq_Ex* p : l) p->release_reference();
          }
        } all{parts};
        if (pdu->decode_multi_cs(parts) == 0) return kQvxArmHandled;
        // Each sub-unit is reported, then let go, before the next.
        while (!parts.empty()) {
          MCS_Pdu_SDrq_Ex* part = parts.front();
          parts.pop_front();
          struct ReleaseOne {
            MCS_Pdu_SDrq_Ex* p;
            ~ReleaseOne() { p->release_reference(); }
          } one{part};
          sink_->OnSendDataEx(&key, part->a, part->b, static_cast<uint8_t>(part->c), part->d, part->data1.data,
                              part->data1.length, part->data2.data, part->data2.length);
        }
        return kQvxArmHandled;
      }
      sink_->OnSendDataEx(&key, s.a, s.b, c8, s.d, s.data1.data, s.data1.length, s.data2.data, s.data2.length);
      return kQvxArmHandled;
    }
    if (MCS_User_Data_Packet* old = findUsrPkt(s)) dropUsrPkt(old);
    auto* packet = new MCS_User_Data_Packet();
    packet->add_reference();
    if (!packet->append_sdin_ex(&s)) {
      packet->release_reference();
      return kQvxArmHandled;
    }
    pending_.push_back(packet, 0);
    return kQvxArmStored;
  }
  MCS_User_Data_Packet* packet = findUsrPkt(s);
  if (packet == nullptr) return kQvxArmRefused;
  if (!packet->append_sdin_ex(&s)) {
    dropUsrPkt(packet);
    return kQvxArmHandled;
  }
  if (!(s.flags & kMcsLastSegment)) return kQvxArmStored;
  pending_.remove(packet);
  struct ReleasePacket {
    MCS_User_Data_Packet* p;
    ~ReleasePacket() { p->release_reference(); }
  } done{packet};
  // The first part alone decides whether the unit is complete; the second is not compared with its
  // total.
  if (packet->part1_received() == packet->part1_total()) {
    packet->zero_unfilled();
    sink_->OnSendDataEx(&key, packet->a(), packet->b(), static_cast<uint8_t>(packet->c()), packet->d(),
                        packet->part1(), packet->part1_total(), packet->part2(), packet->part2_total());
  }
  return kQvxArmHandled;
}

// --- Cache items -------------------------------------------------------------

std::vector<std::unique_ptr<CACHE_DATA>>::iterator CQVXARM::findCache(uint32_t key1, uint32_t key2) {
  // The iterator goes stale once caches_ gains or loses an item, so callers look up again after
  // beginCache.
  return std::find_if(caches_.begin(), caches_.end(),
                      [&](const std::unique_ptr<CACHE_DATA>& c) { return c->key1 == key1 && c->key2 == key2; });
}

// Opens the item for a first segment and points out at it, while caches_ stays the owner. An item
// with the same two keys is reused, its old bytes dropped, and moves to the back. On false,
// caches_ is unchanged and out is not set.
bool CQVXARM::beginCache(uint32_t key1, uint32_t key2, uint32_t total, uint32_t extra, const MCS_User_Data& data,
                         CACHE_DATA*& out) {
  // total must cover the bytes already here, which keeps the copy below inside the buffer: total
  // 10 with 12 bytes of data is refused.
  if (total == 0 || total < data.length || total > kMaxUnitBytes) return false;
  std::unique_ptr<CACHE_DATA> item;
  auto found = findCache(key1, key2);
  if (found != caches_.end()) {
    // The item stays out of caches_ until it is filled in, so a failed allocation drops it instead
    // of leaving a size without a buffer.
    item = std::move(*found);
    caches_.erase(found);
    // Freed first, so that the old and new buffers are not held at the same time.
    item->buffer.reset();
  } else {
    item = std::make_unique<CACHE_DATA>();
  }
  item->key1 = key1;
  item->key2 = key2;
  item->extra = extra;
  item->size = total;
  item->buffer.reset(new uint8_t[total]);
  if (data.length != 0) std::memcpy(item->buffer.get(), data.data, data.length);
  item->received = data.length;
  out = item.get();
  caches_.push_back(std::move(item));
  return true;
}

// Gathers segments in caches_, matched by the two cache ids, and reports the finished bytes as
// they came, without decryption.
int CQVXARM::handleCacheDataEx(GCC_Session_Key& key, T120_Byte_Stream& in) {
  Reading<MCS_Pdu_KSrqEx> hold(session_pdus().cache_ex);
  MCS_Pdu_KSrqEx* pdu = hold.get();
  mcs_decode_fields(*pdu, in);
  if (pdu->key.session_type != key.session_type) return kQvxArmRefused;
  key.session_id = pdu->key.session_id;
  const MCS_Pdu_KSrqEx& s = *pdu;
  if (s.flags & kMcsFirstSegment) {
    CACHE_DATA* item = nullptr;
    if (!beginCache(s.cache_id1, s.cache_id2, s.total_length, s.extension, s.data, item)) return kQvxArmRefused;
    item->key = s.key;
    item->value1 = s.value2;
    item->value2 = s.value3;
  } else {
    auto found = findCache(s.cache_id1, s.cache_id2);
    if (found == caches_.end()) return kQvxArmRefused;
    CACHE_DATA& item = **found;
    // A segment that would overrun is skipped, not refused. With size 100 and 90 received, 20 more
    // bytes leave received at 90, and unless a later segment brings exactly the missing 10 the
    // item ends without a report.
    if (uint64_t{item.received} + s.data.length <= item.size && s.data.length != 0) {
      std::memcpy(item.buffer.get() + item.received, s.data.data, s.data.length);
      item.received += s.data.length;
    }
  }
  if (!(s.flags & kMcsLastSegment)) return kQvxArmStored;
  // Looked up afresh because beginCache may just have changed caches_; an item in a single segment
  // is opened and taken out in the same call.
  auto found = findCache(s.cache_id1, s.cache_id2);
  if (found == caches_.end()) return kQvxArmRefused;
  std::unique_ptr<CACHE_DATA> item = std::move(*found);
  caches_.erase(found);
  if (item->received == item->size) {
    sink_->OnCacheDataEx(item.get(), item->key1, item->key2, item->value1, item->value2, item->buffer.get(),
                         item->size);
  }
  return kQvxArmHandled;
}

// Walks a buffer that may hold several cache PDUs back to back: PDUs of 120 and 180 bytes are read
// at offsets 0 and 120. The first result other than handled or stored ends the walk and is
// returned. A length of 0 returns kQvxArmHandled without looking at data.
int CQVXARM::HandleCacheData(const uint8_t* data, uint32_t length) {
  int result = kQvxArmHandled;
  uint32_t offset = 0;
  while (offset < length) {
    uint32_t consumed = 0;
    result = handleOneCacheData(data + offset, length - offset, consumed);
    if (result != kQvxArmHandled && result != kQvxArmStored) break;
    // Without progress the same bytes would be read forever.
    if (consumed == 0) break;
    offset += consumed;
  }
  return result;
}

int CQVXARM::handleOneCacheData(const uint8_t* data, uint32_t length, uint32_t& consumed) {
  if (data == nullptr || length == 0) return kQvxArmRefused;
  if (sink_ == nullptr) return kQvxArmNoSink;
  MCS_Pdu_KSrq* pdu = new MCS_Pdu_KSrq();
  pdu->add_reference();
  struct Release {
    MCS_Pdu_KSrq* p;
    ~Release() { p->release_reference(); }
  } hold{pdu};
  try {
    T120_Byte_Stream in{std::span<const uint8_t>(data, length)};
    pdu->decode(in);
    // Set only after a successful decode; the earlier returns leave it as the caller had it.
    consumed = in.tell();
  } catch (...) {
    return kQvxArmUndecodable;
  }
  const MCS_Pdu_KSrq& s = *pdu;
  try {
    // A non-zero status never opens an item, whatever the flags say. It still needs a known item,
    // adds no bytes to it and ends as kQvxArmStored.
    if (s.status == 0 && (s.flags & kMcsFirstSegment)) {
      CACHE_DATA* item = nullptr;
      if (!beginCache(s.cache_id1, s.cache_id2, s.total_length, s.extension, s.data, item)) return kQvxArmRefused;
    } else {
      auto found = findCache(s.cache_id1, s.cache_id2);
      if (found == caches_.end()) return kQvxArmRefused;
      CACHE_DATA& item = **found;
      if (s.status == 0 && s.data.length != 0 && uint64_t{item.received} + s.data.length <= item.size) {
        std::memcpy(item.buffer.get() + item.received, s.data.data, s.data.length);
        item.received += s.data.length;
      }
    }
    if (s.status != 0 || !(s.flags & kMcsLastSegment)) return kQvxArmStored;
    auto found = findCache(s.cache_id1, s.cache_id2);
    if (found == caches_.end()) return kQvxArmRefused;
    std::unique_ptr<CACHE_DATA> item = std::move(*found);
    caches_.erase(found);
    if (item->received != item->size) return kQvxArmHandled;
    std::vector<uint8_t> plain;
    // The item has already left caches_, so one that cannot be decrypted, for lack of a key for
    // instance, is gone and has to come again from its first segment.
    if (!decrypt_cache_data(*item, plain) || plain.empty()) return kQvxArmUndecryptable;
    sink_->OnCacheData(item->key1, item->key2, plain.data(), static_cast<uint32_t>(plain.size()));
    return kQvxArmHandled;
  } catch (const std::bad_alloc&) {
    return kQvxArmRefused;
  } catch (...) {
    // Nothing may leave the cache path, the sink's own throws included.
    return kQvxArmUndecodable;
  }
}

// With an IV the whole item is ciphertext. Without one, a 4-byte big-endian plain length comes
// first, then whole 16-byte blocks. plain may hold leftovers when false is returned, so it is to
// be used only on true.
bool CQVXARM::decrypt_cache_data(const CACHE_DATA& item, std::vector<uint8_t>& plain) const {
  if (!key_ || key_length_ == 0) return false;
  const uint8_t* buffer = item.buffer.get();
  if (iv_present_) {
    // At most 32 key bytes are used: a stored key of 40 counts as 32, one of 16 as 16.
    const int key_len = static_cast<int>(std::min<uint32_t>(key_length_, 32));
    plain.assign(item.size, 0);
    // Goes in as the room in plain; after success plain is cut to the value it then holds.
    unsigned int out_len = item.size;
    if (tnd_AES_decrypt_xx(buffer, static_cast<int>(item.size), plain.data(), out_len, key_.get(), key_len, iv_, 16) !=
        TND_OK) {
      return false;
    }
    plain.resize(out_len);
    return true;
  }
  // The legacy form needs a whole 256-bit key; a shorter one is not read past.
  if (key_length_ < 32 || item.size < 4) return false;
  // Bytes 00 00 00 14 give n = 20.
  const uint32_t n = uint32_t{buffer[0]} << 24 | uint32_t{buffer[1]} << 16 | uint32_t{buffer[2]} << 8 | buffer[3];
  if (n == 0) return false;
  // 20 becomes 32. In 32 bits, an n near UINT32_MAX would wrap to a small number and pass the
  // check below.
  const uint64_t rounded = (uint64_t{n} + 15) / 16 * 16;
  if (rounded > item.size - 4) return false;
  plain.assign(static_cast<size_t>(rounded), 0);
  if (tnd_AES_decrypt(buffer + 4, plain.data(), static_cast<int>(rounded), key_.get()) != TND_OK) return false;
  // Cuts the padding off again, here from 32 bytes back to 20.
  plain.resize(n);
  return true;
}
