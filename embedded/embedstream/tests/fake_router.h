// A host router that writes down every message it is handed, with a copy
// of the record (and of a format record's block) as it was during the call.
#pragma once

#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "documentshare/include/hmf/base/hmf_interface.h"
#include "embedded/embedstream/common/svs_records.h"

namespace embedstream_testing {

class FakeRouter : public IHMFMsgRouter {
 public:
  struct Call {
    uint32_t from, to;
    unsigned long type, message;
    std::vector<uint8_t> record;
    std::vector<uint8_t> block;
  };
  int RouteMessage(enumMODULE_TYPE from, enumMODULE_TYPE to, unsigned long type, unsigned long message, void* p1,
                   void* p2) override {
    Call c{from, to, type, message, {}, {}};
    // Requests 100 and 107 pass two unsigned long pointers, which get the session and source ids;
    // nothing is copied into record for them.
    if (to == MODULE_TYPE_HOST && (type == 100 || type == 107)) {
      // As the document's host writes them.
      *static_cast<unsigned long*>(p1) = session;
      *static_cast<unsigned long*>(p2) = source;
    } else if (p1 && type == 0) {
      // p1 has no length of its own, so the message number decides how many bytes are copied. A
      // message not listed in Size leaves an empty record.
      const size_t n = Size(message);
      c.record.assign(static_cast<uint8_t*>(p1), static_cast<uint8_t*>(p1) + n);
      if (message == MM_MEDIASTREAMING_MEDIAFORMAT) {
        const auto* r = static_cast<const tagMSMediaFormat*>(p1);
        if (r->pFormat)
          c.block.assign(static_cast<const uint8_t*>(r->pFormat),
                         static_cast<const uint8_t*>(r->pFormat) + r->dwFormatLength);
      }
      if (message == MM_MEDIASTREAMING_QUERY) {
        // The answers go into the caller's block after the copy above, so record holds the
        // question as asked. Words whose answer is kKeep stay as the caller wrote them.
        auto* q = static_cast<tagQuery*>(p1);
        for (int i = 0; i < 8; ++i)
          if (query_answer[i] != kKeep) q->words[i] = query_answer[i];
      }
    }
    const bool query = type == 0 && message == MM_MEDIASTREAMING_QUERY;
    // Stored before on_call runs, so the callback finds the current call at the end of calls.
    calls.push_back(std::move(c));
    if (on_call) on_call();
    // A set query_result replaces answer for queries only; without it a query returns answer, 1 by
    // default.
    if (query && query_result_set) return query_result;
    return answer;
  }
  static size_t Size(unsigned long message) {
    switch (message) {
      case 0: return sizeof(tagMSRegister);
      case 1: return sizeof(tagMSUnRegister);
      case 2: return sizeof(tagMSPlayerStatus);
      case 3: return sizeof(tagMSMediaFormat);
      case 4: return sizeof(tagMSRender);
      case 5: return sizeof(tagMSRenderMsg);
      case 6: return sizeof(tagMSMuteStatus);
      case 7: return sizeof(tagMSVolume);
      case 9: return sizeof(tagQuery);
      case 2000: return sizeof(tagMSDataStructure);
      default: return 0;
    }
  }
  // The messages of type 0 to the session, in order.
  std::vector<unsigned long> Messages() const {
    std::vector<unsigned long> m;
    for (const Call& c : calls)
      if (c.to == MODULE_TYPE_STREAMING && c.type == 0) m.push_back(c.message);
    return m;
  }
  // Copies out the record of the nth type 0 message to the session, counting from 0; calls of
  // other types are skipped. R must be the record type of that message, as sizeof(R) bytes are
  // read. An index past the end gives a default R.
  template <typename R>
  R Record(size_t index_of_type0) const {
    size_t k = 0;
    for (const Call& c : calls) {
      if (c.to != MODULE_TYPE_STREAMING || c.type != 0) continue;
      if (k++ == index_of_type0) {
        R r;
        std::memcpy(&r, c.record.data(), sizeof r);
        return r;
      }
    }
    return R{};
  }
  // Searches from the back and gives null when there is none. The pointer goes into calls, so the
  // next routed message or a clear can invalidate it.
  const Call* LastOfMessage(unsigned long message) const {
    for (auto it = calls.rbegin(); it != calls.rend(); ++it)
      if (it->to == MODULE_TYPE_STREAMING && it->type == 0 && it->message == message) return &*it;
    return nullptr;
  }

  static constexpr int32_t kKeep = 0x7fffffff;
  int answer = 1;
  // What a query answers, when set (0: the query succeeded).
  bool query_result_set = false;
  int query_result = 0;
  // Queries of a kind sent so far.
  int Queries(int32_t kind) const {
    int n = 0;
    for (const Call& c : calls)
      if (c.to == MODULE_TYPE_STREAMING && c.type == 0 && c.message == MM_MEDIASTREAMING_QUERY) {
        tagQuery q;
        std::memcpy(&q, c.record.data(), sizeof q);
        // Word 2 of a query holds its kind; a match adds 1.
        n += q.words[2] == kind;
      }
    return n;
  }
  size_t CountOf(unsigned long message) const {
    size_t n = 0;
    for (const Call& c : calls) n += c.to == MODULE_TYPE_STREAMING && c.type == 0 && c.message == message;
    return n;
  }
  // Set these before the object is constructed, since it asks for its ids then.
  uint32_t session = 1, source = 2;
  int32_t query_answer[8] = {kKeep, kKeep, kKeep, kKeep, kKeep, kKeep, kKeep, kKeep};
  std::vector<Call> calls;
  std::function<void()> on_call;
};

}  // namespace embedstream_testing
