/*
 * Keeps the per-source receive state from which RTCP reports are computed, and supplies the
 * library's random numbers. A record starts in create, takes sequence numbers through update_seq
 * and ends in destroy, which also frees its SDES strings. Nothing here locks a record, so callers
 * must serialise access to it; the random generator has its own mutex.
 */
#include "rtp/rtplib/rtp_source.h"

#include <cstring>
#include <mutex>
#include <random>

namespace {

struct Generator {
  std::mutex mutex;
  std::mt19937 engine;
  bool seeded = false;
};
Generator& GetGenerator() {
  static Generator g;
  return g;
}

}  // namespace

int CRTPSource::rand() {
  Generator& g = GetGenerator();
  std::lock_guard<std::mutex> lock(g.mutex);
  if (!g.seeded) {
    const _time_t now = _time_t::now();
    g.engine.seed(now.getsecond() | now.getfraction());
    g.seeded = true;
  }
  // Dropping one bit leaves 31, so the cast cannot turn negative.
  return static_cast<int>(g.engine() >> 1);
}

void CRTPSource::seed_for_testing(unsigned int seed) {
  Generator& g = GetGenerator();
  std::lock_guard<std::mutex> lock(g.mutex);
  g.engine.seed(seed);
  g.seeded = true;
}

unsigned int CRTPSource::random32() {
  for (;;) {
    const int r = rand();
    if (r != 0) return static_cast<unsigned int>(r);
  }
}

bool CRTPSource::Check(const _source_t* source) {
  return source != nullptr && source->valid == _source_t::kValid;
}

int CRTPSource::create(unsigned int ssrc, _source_t** out, bool probation) {
  if (out == nullptr) return -10;
  auto* s = new _source_t;
  const _time_t now = _time_t::now();
  s->ssrc = ssrc;
  s->sr.ssrc = ssrc;
  s->sr_time = now;
  s->last_heard = now;
  s->last_transit = now;
  s->reference_time = now;
  s->probation = probation ? -1 : 0;
  *out = s;
  return 0;
}

int CRTPSource::destroy(_source_t* source) {
  if (source == nullptr) return -10;
  for (char*& item : source->sdes) {
    delete[] item;
    item = nullptr;
  }
  source->valid = 0;
  delete source;
  return 0;
}

int CRTPSource::init_seq(_source_t* source, uint16_t seq) {
  if (!Check(source)) return -30;
  source->base_seq = seq;
  source->max_seq = seq;
  // Beyond 16 bits, so no sequence number matches it until a jump stores a real one.
  source->bad_seq = 65537;
  source->cycles = 0;
  source->received = 0;
  source->received_prior = 0;
  source->expected_prior = 0;
  return 0;
}

int CRTPSource::update_seq(_source_t* s, uint16_t seq) {
  if (!Check(s)) return 0;
  const uint16_t udelta = static_cast<uint16_t>(seq - s->max_seq);
  // A source on probation needs two consecutive numbers. After a first packet 500 probation is 1;
  // 501 brings it to 0, restarts the state with base 501 and received 1, and returns 1.
  if (s->probation != 0) {
    if (seq == static_cast<uint16_t>(s->max_seq + 1)) {
      --s->probation;
      s->max_seq = seq;
      if (s->probation == 0) {
        init_seq(s, seq);
        ++s->received;
        return 1;
      }
    } else {
      s->probation = kMinSequential - 1;
      s->max_seq = seq;
    }
    return 0;
  }
  if (udelta < kMaxDropout) {
    // A smaller number after a short forward step is a wrap: from 65535 to 2, udelta is 3 and
    // cycles grows by 65536.
    if (seq < s->max_seq) s->cycles += 65536;
    s->max_seq = seq;
  } else if (udelta <= 65536 - kMaxMisorder) {
    // Steps of 3000 to 65436 are jumps. Going from 1000 to 10000 returns 0 and stores 10001; if
    // 10001 then arrives, counting starts anew there.
    if (seq == s->bad_seq) {
      init_seq(s, seq);  // the source restarted
    } else {
      s->bad_seq = (seq + 1u) & 0xFFFFu;
      return 0;
    }
  }
  // else a duplicate or reordered packet
  ++s->received;
  return 1;
}

int CRTPSource::set_sdes(_source_t* source, int type, const char* text, int length) {
  if (!Check(source) || type < 1 || type > 8 || length < 0 || (text == nullptr && length > 0)) {
    return 0;
  }
  char* copy = new char[static_cast<size_t>(length) + 1];
  if (length > 0) std::memcpy(copy, text, static_cast<size_t>(length));
  copy[length] = '\0';
  // The copy is finished first, so text may point into the old item.
  delete[] source->sdes[type - 1];
  source->sdes[type - 1] = copy;
  return 1;
}

const char* CRTPSource::get_sdes(const _source_t* source, int type) {
  if (!Check(source) || type < 1 || type > 8) return nullptr;
  return source->sdes[type - 1];
}

const _sender_info_t* CRTPSource::get_sr(const _source_t* source) {
  return Check(source) ? &source->sr : nullptr;
}
