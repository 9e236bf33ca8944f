// The document channel's words, against hand-written bytes.
#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <vector>

#include "platform/base/testing/hex_bytes.h"
#include "tools/qvxrec/rec_script.h"

namespace qvxrec {
namespace {

using qvx_testing::Hex;

TEST(DocBuilders, RecordsOfTheDocumentChannel) {
  const struct {
    const char* line;
    uint32_t kind;
    const char* hex;
  } cases[] = {
      // Index block (version, size, session, file, end, length) holding one
      // index record (size, reserved, kind 8, time) with its payload (size,
      // event, empty text, type, flag, document, page, object, two
      // parameters, one PDU byte).
      {"at 1000 6 doc_index type=3 event=21 doc=0x20001 page=1 p1=5 hex=AB", 1001,
       "0100 43000000 06000000 00000000 00 32000000 |"
       " 32000000 FFFFFFFF 0800 E8030000 |"
       " 24000000 15 00000000 03 00 01000200 01000000 FFFFFFFF 05000000 FFFFFFFF 01000000 AB"},
      // Cache index of session 99: one 16-byte entry (size, offset, id, document).
      {"at 0 6 doc_cacheindex file=1 entry=5:0x40:0x20001", 1001,
       "0100 21000000 63000000 01000000 01 10000000 | 10000000 40000000 05000000 01000200"},
      {"at 0 6 doc_cache id=5 text=ABCD", 1006, "0100 18000000 06000000 05000000 00000000 04000000 41424344"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    qvxpfw::Recording r;
    std::string error;
    ASSERT_TRUE(ParseRecScript(std::string("channel 6 qvxpd\n") + c.line + "\n", RecordBuilderTable::Default(), r,
                               &error))
        << error;
    ASSERT_EQ(r.channels().size(), 1u);
    ASSERT_EQ(r.channels()[0].records.size(), 1u);
    EXPECT_EQ(r.channels()[0].records[0].kind, c.kind);
    EXPECT_EQ(r.channels()[0].records[0].bytes, Hex(c.hex));
  }
  for (const char* bad : {"at 0 6 doc_index type=300", "at 0 6 doc_cacheindex entry=5", "at 0 6 doc_cache id=5"}) {
    SCOPED_TRACE(bad);
    qvxpfw::Recording r;
    std::string error;
    EXPECT_FALSE(ParseRecScript(std::string("channel 6 qvxpd\n") + bad + "\n", RecordBuilderTable::Default(), r,
                                &error));
    EXPECT_FALSE(error.empty());
  }
}

}  // namespace
}  // namespace qvxrec
