/*
 * Queues received media per SSRC, joins fragments into whole frames and decides when the front
 * record may leave. push_back copies the payload into the memutil pool, inserts the record by
 * sequence number and lets sort merge neighbours. On the reading side, get_size and get_front both
 * ask Check whether the front is deliverable. The public methods take m_lock and the private ones
 * expect it held; the pool's own lock nests inside it.
 */
#include "rtp/rtplib/jitter_buffer.h"

#include <algorithm>

namespace {

// A record that continues r's fragments, or duplicates one of them.
bool Duplicates(const _mem_packet_struct_t& r, const _mem_packet_struct_t& next) {
  // Only a record that still holds a single fragment can be a duplicate. If r holds fragments 0 to
  // 2, another fragment 1 matches, while fragment 3 doesn't and is left for merging.
  return next.first_fragment == next.last_fragment && next.first_fragment >= r.first_fragment &&
         next.first_fragment <= r.last_fragment && next.timestamp == r.timestamp;
}

}  // namespace

CJitterBuffer::~CJitterBuffer() {
  _auto_lock_t guard(m_lock);
  for (auto& entry : m_lists) {
    for (auto& record : entry.second) memutil::get_instance()->mem_free(&record);
  }
  m_lists.clear();
}

void CJitterBuffer::Free(Records& list, Records::iterator it) {
  // The blocks go back to the pool first: a record holds plain pointers, so erasing it alone would
  // leave them marked in use.
  memutil::get_instance()->mem_free(&*it);
  list.erase(it);
}

int CJitterBuffer::push_back(const unsigned char* data, int length, unsigned int ssrc,
                             unsigned char payloadType, unsigned int timestamp,
                             unsigned int sequence, unsigned int extension,
                             unsigned char fragmentIndex, unsigned char fragmentCount) {
  _mem_packet_struct_t record;
  record.timestamp = timestamp;
  record.payload_type = payloadType;
  record.sequence = sequence;
  record.first_fragment = fragmentIndex;
  record.last_fragment = fragmentIndex;
  record.fragment_count = fragmentCount;
  // A fragment count of 1 is complete on arrival and skips merging.
  record.incomplete = fragmentCount != 1 ? 1 : 0;
  record.extension = extension;
  memutil* pool = memutil::get_instance();
  // An empty payload is stored as a record without blocks; get_size discards it once it is the
  // deliverable front.
  if (data != nullptr && length > 0) {
    if (!pool->mem_alloc(&record, length)) return 0;
    pool->mem_write(&record, data, length);
  }
  _auto_lock_t guard(m_lock);
  Records& list = m_lists[ssrc];
  // After every record with a sequence number not above this one: the list
  // stays sorted, and equal numbers keep their arrival order.
  auto at = list.end();
  while (at != list.begin() && std::prev(at)->sequence > sequence) --at;
  list.insert(at, std::move(record));
  sort(ssrc);
  return 1;
}

// Lets an incomplete record absorb its successors until one doesn't fit. With fragments 0 and 2 of
// 3 waiting, the arrival of 1 lets record 0 take 1 and then 2; last_fragment + 1 is now 3, so the
// record is complete. The successor is fetched anew after each removal because the erased iterator
// is dead.
void CJitterBuffer::sort(unsigned int ssrc) {
  const auto found = m_lists.find(ssrc);
  if (found == m_lists.end()) return;
  Records& list = found->second;
  if (list.size() < 2) return;
  memutil* pool = memutil::get_instance();
  for (auto it = list.begin(); it != list.end(); ++it) {
    _mem_packet_struct_t& r = *it;
    if (r.incomplete == 0) continue;
    for (auto next = std::next(it); next != list.end(); next = std::next(it)) {
      if (Duplicates(r, *next)) {
        Free(list, next);
      } else if (next->timestamp == r.timestamp && next->first_fragment == r.last_fragment + 1 &&
                 pool->mem_append(&r, &*next) == 1) {
        list.erase(next);  // its blocks are r's now
      } else {
        break;
      }
    }
    if (r.first_fragment == 0 && r.last_fragment + 1 == r.fragment_count) r.incomplete = 0;
  }
}

int CJitterBuffer::Check(unsigned int ssrc) {
  const auto found = m_lists.find(ssrc);
  if (found == m_lists.end() || found->second.empty()) return 0;
  Records& list = found->second;
  const _mem_packet_struct_t& front = list.front();
  if (front.incomplete == 0) return 1;
  if (list.size() < 3) return 0;
  // A factor below 1 can push the quotient past 32 bits, so it passes through 64 bits before being
  // cut. With factor 90, timestamps 9000 apart give a span of 100, which just reaches the default
  // delay.
  const uint32_t last = static_cast<uint32_t>(static_cast<uint64_t>(list.back().timestamp / m_ts_factor));
  const uint32_t first = static_cast<uint32_t>(static_cast<uint64_t>(front.timestamp / m_ts_factor));
  const uint32_t span = last - first;
  const uint32_t threshold = m_ts_increment != 0 ? 16u * m_jitter_delay : m_jitter_delay;
  if (span < threshold) return 0;  // the missing fragments may still come
  // The front is given up as incomplete, so later pieces of the same frame are freed too;
  // otherwise they would come out as records of their own.
  const uint32_t ts = front.timestamp;
  for (auto it = std::next(list.begin()); it != list.end();) {
    auto here = it++;
    if (here->timestamp == ts) Free(list, here);
  }
  return 1;
}

int CJitterBuffer::get_size(unsigned int ssrc) {
  _auto_lock_t guard(m_lock);
  // Deliverable records without bytes are dropped on the way. Each pass returns or removes one
  // record, so the loop ends.
  while (Check(ssrc) != 0) {
    Records& list = m_lists[ssrc];
    const int n = memutil::get_instance()->mem_size(&list.front());
    if (n > 0) return n;
    Free(list, list.begin());
  }
  return 0;
}

int CJitterBuffer::get_front(unsigned int ssrc, unsigned char* buffer, int* length,
                             unsigned char* payloadType, unsigned int* timestamp,
                             unsigned int* sequence, unsigned int* extension,
                             unsigned char* incomplete) {
  if (buffer == nullptr || length == nullptr || *length <= 0) return 0;
  _auto_lock_t guard(m_lock);
  // The lock was free since get_size, so the front is judged again. Only an existing list passes,
  // so the index below creates no entry.
  if (m_lists.find(ssrc) == m_lists.end() || Check(ssrc) == 0) return 0;
  Records& list = m_lists[ssrc];
  _mem_packet_struct_t& r = list.front();
  const int n = memutil::get_instance()->mem_read(&r, buffer, *length);
  *length = std::max(n, 0);
  if (payloadType != nullptr) *payloadType = r.payload_type;
  if (timestamp != nullptr) *timestamp = r.timestamp;
  if (sequence != nullptr) *sequence = r.sequence;
  if (extension != nullptr) *extension = r.extension;
  if (incomplete != nullptr) *incomplete = r.incomplete;
  Free(list, list.begin());
  return 1;
}

void CJitterBuffer::clear_buffer(unsigned int ssrc) {
  _auto_lock_t guard(m_lock);
  const auto found = m_lists.find(ssrc);
  if (found == m_lists.end()) return;
  for (auto& record : found->second) memutil::get_instance()->mem_free(&record);
  m_lists.erase(found);
}

int CJitterBuffer::get_count(unsigned int ssrc) {
  _auto_lock_t guard(m_lock);
  const auto found = m_lists.find(ssrc);
  return found == m_lists.end() ? 0 : static_cast<int>(found->second.size());
}

void CJitterBuffer::set_jitter_delay(unsigned short delay) {
  _auto_lock_t guard(m_lock);
  m_jitter_delay = delay;
}

void CJitterBuffer::set_ts_trans_factor(double factor) {
  _auto_lock_t guard(m_lock);
  m_ts_factor = factor < 0.00001 ? 1.0 : factor;
}

double CJitterBuffer::get_ts_trans_factor() {
  _auto_lock_t guard(m_lock);
  return m_ts_factor;
}

void CJitterBuffer::set_timestamp_inc(unsigned int increment) {
  _auto_lock_t guard(m_lock);
  // Only zero or nonzero matters to Check: a nonzero value multiplies the delay threshold by 16.
  m_ts_increment = increment;
}
