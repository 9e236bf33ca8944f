/*
 * Moves a packet record between borrowing its payload and extension bytes and owning them, with
 * m_ownMem as the switch. Plain copies share the pointers and own nothing, copyMemory turns a
 * borrowing record into an owning one, and takeFrom hands ownership on. freeMemory acts on owned
 * memory only, so destroying a borrower leaves the lender's bytes alone.
 */
#include "rtp/rtplib/rtp_data.h"

#include <cstdlib>
#include <cstring>

#include "rtp/platform/rtp_assert.h"

CSimpleMemPool* CSimpleMemPool::instance() {
  static CSimpleMemPool* pool = new CSimpleMemPool;  // outlives every record
  return pool;
}

// A zero size is raised to 1 because malloc(0) may return null, which copyMemory would take for a
// missing payload.
unsigned char* CSimpleMemPool::alloc(unsigned size) {
  return static_cast<unsigned char*>(std::malloc(size > 0 ? size : 1));
}

void CSimpleMemPool::free(unsigned char* p) { std::free(p); }

RtpData::RtpData(const RtpData& other) { *this = other; }

RtpData& RtpData::operator=(const RtpData& other) {
  if (this == &other) return *this;
  freeMemory();
  m_payload_type = other.m_payload_type;
  m_marker = other.m_marker;
  m_ssrc = other.m_ssrc;
  m_timestamp = other.m_timestamp;
  m_sequence = other.m_sequence;
  m_ext_profile = other.m_ext_profile;
  m_ext_length = other.m_ext_length;
  m_extension = other.m_extension;
  m_payload_size = other.m_payload_size;
  m_payload = other.m_payload;
  m_ownMem = false;
  return *this;
}

RtpData::~RtpData() { freeMemory(); }

// Frees nothing, so an owning record needs freeMemory first or its pointers are lost.
void RtpData::initialZero() {
  m_payload_type = 0;
  m_marker = false;
  m_ssrc = 0;
  m_timestamp = 0;
  m_sequence = 0;
  m_ext_profile = 0;
  m_ext_length = 0;
  m_extension = nullptr;
  m_payload_size = 0;
  m_payload = nullptr;
}

void RtpData::allocMemory() {
  if (!RTP_ASSERT(!m_ownMem)) return;
  CSimpleMemPool* pool = CSimpleMemPool::instance();
  m_extension = m_ext_length > 0 ? pool->alloc(m_ext_length) : nullptr;
  m_payload = pool->alloc(m_payload_size);
  m_ownMem = true;
}

void RtpData::copyMemory() {
  if (!RTP_ASSERT(!m_ownMem) || !RTP_ASSERT(m_payload)) return;
  CSimpleMemPool* pool = CSimpleMemPool::instance();
  // The borrowed pointers stay in place until both copies are made, since they are the source.
  unsigned char* payload = pool->alloc(m_payload_size);
  if (m_payload_size > 0) std::memcpy(payload, m_payload, m_payload_size);
  unsigned char* extension = nullptr;
  if (m_extension != nullptr && m_ext_length > 0) {
    extension = pool->alloc(m_ext_length);
    std::memcpy(extension, m_extension, m_ext_length);
  }
  m_payload = payload;
  m_extension = extension;
  m_ownMem = true;
}

void RtpData::freeMemory() {
  if (!m_ownMem) return;
  CSimpleMemPool* pool = CSimpleMemPool::instance();
  pool->free(m_payload);
  pool->free(m_extension);
  m_payload = nullptr;
  m_extension = nullptr;
  m_ownMem = false;
}

void RtpData::takeFrom(RtpData& other) {
  *this = other;
  // The assignment left this record borrowing; moving the flag lets only one of the two free the
  // memory.
  m_ownMem = other.m_ownMem;
  other.m_ownMem = false;
}
