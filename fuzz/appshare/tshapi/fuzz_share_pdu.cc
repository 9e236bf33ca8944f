// Every share PDU type over the same arbitrary bytes: the length check, then
// the record's reader and writer, whose output must equal what they read.
#include <cstdint>
#include <cstring>
#include <span>
#include <vector>

#include "appshare/tshapi/ts_annotation_records.h"
#include "appshare/tshapi/ts_pdu_types.h"
#include "appshare/tshapi/ts_session_records.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::span<const uint8_t> pdu(data, size);
  std::vector<uint8_t> out;
  for (const TSPduTypeInfo& info : TSPduTypes()) {
    if (!TSCheckPduLength(info.type, pdu)) continue;
    out.assign(info.fixedSize, 0);
    TSMemArchive archive(out.data(), info.fixedSize);
    if (info.rewrite(data, archive) != info.fixedSize) __builtin_trap();
    // The writer puts the newer annotations' own size first and the text
    // annotation's zero word; everything else comes back as it was read.
    size_t from = info.sizeFirst ? 4 : 0;
    for (size_t i = from; i < info.fixedSize; ++i) {
      bool zeroWord = info.type == TSTextAnnotationPDU::kType && (i == 40 || i == 41);
      if (out[i] != (zeroWord ? 0 : data[i])) __builtin_trap();
    }
    if (info.type == TSUpdateLocalInfoExPDU::kType) {
      TSUpdateLocalInfoExPDU record;
      record.SerializeFrom(data);
      if (!TSReadRecords<TSMonitorInfo>(pdu.subspan(record.GetPDUSize()), record.MonitorCount())) {
        __builtin_trap();
      }
    }
  }
  return 0;
}
