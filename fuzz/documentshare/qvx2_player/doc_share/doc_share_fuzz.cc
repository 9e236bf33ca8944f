// One reader of recorded document playback over arbitrary bytes
// (QVX_DOC_SHARE_FUZZ): 1 the index parser with the interpreter factory,
// 2 the cache-index parser, 3 the node-command reader with its public- and
// private-data readers. Every interpreter made must own bytes copied from
// the input, and every record handed out must lie inside it. The index is
// parsed twice, from memory (sound records are read in place) and through
// an archive without a memory buffer (every record field by field): both
// must give the same interpreters.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <typeinfo>
#include <vector>

#include "documentshare/zpdf/pdcore/pdnode/pd_node_cmd.h"
#include "documentshare/qvx2_player/doc_share/pd_qvx_parse.h"

namespace {

// The input behind the archive's virtual interface only, as a file is.
class StreamArchive : public CPDArchive {
 public:
  StreamArchive(const unsigned char* p, size_t n) : CPDArchive(2), m_p(p), m_n(static_cast<long>(n)) {}
  long Write(const unsigned char*, unsigned long) override { return -1; }
  long Read(unsigned char* data, unsigned long length) override {
    if (GetReadLimit() >= 0) length = ClampToLimit(m_pos, length);
    const long left = m_pos < m_n ? m_n - m_pos : 0;
    const long k = static_cast<long>(length) < left ? static_cast<long>(length) : left;
    if (k > 0) std::memcpy(data, m_p + m_pos, static_cast<size_t>(k));
    m_pos += k;
    return k;
  }
  long Seek(CPDSeekType origin, long offset) override {
    const long base = origin == PDSeekBegin ? 0 : origin == PDSeekCurrent ? m_pos : m_n;
    if (base + offset < 0) return -1;
    return m_pos = base + offset;
  }
  long Tell() override { return m_pos; }
  long GetArchiveSize() override { return m_n; }

 private:
  const unsigned char* m_p;
  long m_n;
  long m_pos = 0;
};

// What a parse made, interpreter by interpreter.
typedef std::vector<unsigned long> Made;

struct Sink {
  const uint8_t* data;
  size_t size;
  unsigned long count = 0;
  std::vector<Made> made;
  unsigned long OnIntp(CPDPduIntp* intp, long) {
    std::unique_ptr<CPDPduIntp> owned(intp);
    if (intp->GetPduLength() > size) std::abort();
    if (intp->GetObjectID() != intp->GetExParam0()) std::abort();
    const CPDPduIntp& i = *intp;
    made.push_back({typeid(i).hash_code(), i.GetTime(), i.GetType(), i.GetEventType(), i.GetFlag(), i.GetDocID(),
                    i.GetPageID(), i.GetObjectID(), i.GetExParam1(), i.GetExParam2(), i.GetPduLength()});
    const unsigned char* bytes = i.GetPduBytes();
    if (bytes != nullptr) made.back().insert(made.back().end(), bytes, bytes + i.GetPduLength());
    ++count;
    return 0;
  }
  unsigned long OnCache(CQVXCacheIndexRecord& r, long) {
    count += r.m_nCacheID & 1;
    return 0;
  }
};

void Inside(const unsigned char* p, unsigned long n, const uint8_t* data, size_t size) {
  if (n == 0) return;
  if (p < data || n > size || p + n > data + size) std::abort();
}

template <class Reader>
void Records(Reader& rx, const uint8_t* data, size_t size) {
  for (int i = 0; !rx.Eof() && i < 100000; ++i, rx.Next()) {
    Inside(rx.GetData(), rx.GetDataSize(), data, size);
    Inside(rx.GetAddedData(), rx.GetAddedSize(), data, size);
  }
}

void NodeCommand(const uint8_t* data, size_t size) {
  CPDUReceiver rx(data, size);
  if (!rx.bValidPdu()) {
    if (rx.GetPath().GetSize() != 0 || rx.GetCmdType() != 0) std::abort();
    return;
  }
  if (rx.GetPath().GetSize() > 10) std::abort();
  if (rx.GetCmdType() == PD_NODECMD_PRIVATE_DATA) {
    CPDUReceiverPridata pri(rx.GetArchive());
    Records(pri, data, size);
  } else {
    CPDUReceiverPubdata pub(rx.GetArchive());
    Records(pub, data, size);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // A private copy: the archives take non-const bytes.
  std::vector<unsigned char> copy(data, data + size);
  CPDMemArchive ar(copy.empty() ? nullptr : copy.data(), static_cast<unsigned long>(copy.size()), 0);
  Sink sink{copy.data(), copy.size()};
  constexpr int kMode = QVX_DOC_SHARE_FUZZ;
  if (kMode == 1) {
    Parse(ar, &sink, &Sink::OnIntp, 0);
    Sink stream{copy.data(), copy.size()};
    StreamArchive slow(copy.data(), copy.size());
    Parse(slow, &stream, &Sink::OnIntp, 0);
    if (stream.made != sink.made) std::abort();
  } else if (kMode == 2) {
    Parse(ar, &sink, &Sink::OnCache, 99);
  } else {
    NodeCommand(copy.data(), copy.size());
  }
  return 0;
}
