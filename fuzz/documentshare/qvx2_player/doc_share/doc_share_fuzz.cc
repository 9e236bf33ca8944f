// One reader of recorded document playback over arbitrary bytes
// (QVX_DOC_SHARE_FUZZ): 1 the index parser with the interpreter factory,
// 2 the cache-index parser, 3 the node-command reader with its public- and
// private-data readers. Every interpreter made must own bytes copied from
// the input, and every record handed out must lie inside it.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "documentshare/qvx2_player/doc_share/pd_node_cmd.h"
#include "documentshare/qvx2_player/doc_share/pd_qvx_parse.h"

namespace {

struct Sink {
  const uint8_t* data;
  size_t size;
  unsigned long count = 0;
  unsigned long OnIntp(CPDPduIntp* intp, long) {
    std::unique_ptr<CPDPduIntp> owned(intp);
    if (intp->GetPduLength() > size) std::abort();
    if (intp->GetObjectID() != intp->GetExParam0()) std::abort();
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
  } else if (kMode == 2) {
    Parse(ar, &sink, &Sink::OnCache, 99);
  } else {
    NodeCommand(copy.data(), copy.size());
  }
  return 0;
}
