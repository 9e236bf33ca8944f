/*
 * Checks how a CPDLargeObject carries content between a record in an archive and a file on disk.
 * Reading copies the content into a file in the private folder, which the object owns and removes
 * when destroyed; a file named by the caller is only borrowed. Writing to a stream puts the
 * content back behind the fixed part, while writing to memory leaves it out and marks the record
 * accordingly. Small records are built byte by byte with Record(), and ChunkArchive stands in for
 * streams too large to hold in memory.
 */
#include "documentshare/zpdf/pdcore/pddoc/pd_large_object.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <memory>
#include <vector>

#include "documentshare/zpdf/pdcore/pddoc/pd_document.h"
#include "documentshare/zpdf/pdcore/model/pd_object_factory.h"
#include "documentshare/zpdf/pdcore/tests/pd_doc_test_util.h"

namespace {

constexpr unsigned long kMiB = 1024 * 1024;

// Header (size 11, 4-byte size and id fields, type 191, record size, id
// 0xC0000001), then the fixed part.
// The record size counts the content given, or all of an announced
// content that a test archive supplies.
std::vector<unsigned char> Record(uint32_t contentSize, unsigned char typeByte, std::string type,
                                  const std::vector<unsigned char>& content, bool supplied = false) {
  // The header takes 11 bytes and the fixed part 14: type byte 1, content size 4, carried values 1
  // and 4, file type 4. "txt" with three bytes of content gives 28. contentSize is written as
  // given and may disagree with the content, which is how the unreadable records are made.
  const uint32_t total = 11 + 14 + (supplied ? contentSize : static_cast<uint32_t>(content.size()));
  std::vector<unsigned char> r = {0x0B, 0x0F, 0xBF, uint8_t(total), uint8_t(total >> 8), uint8_t(total >> 16),
                                  uint8_t(total >> 24), 0x01, 0x00, 0x00, 0xC0, typeByte,
                                  uint8_t(contentSize), uint8_t(contentSize >> 8), uint8_t(contentSize >> 16),
                                  uint8_t(contentSize >> 24), 0x5A, 0x78, 0x56, 0x34, 0x12};
  // The file type field is always four bytes: "txt" gains a zero, and a longer text would be cut.
  type.resize(4, '\0');
  r.insert(r.end(), type.begin(), type.end());
  r.insert(r.end(), content.begin(), content.end());
  return r;
}

// An archive of a given size whose bytes after a prefix are a pattern; it
// records the sizes of large reads and writes and keeps only the first
// bytes written. Reads fail from failAt on.
class ChunkArchive : public CPDArchive {
 public:
  ChunkArchive(std::vector<unsigned char> prefix, long size, long failAt = -1)
      : CPDArchive(2), m_prefix(std::move(prefix)), m_size(size), m_failAt(failAt) {}
  long Write(const unsigned char* data, unsigned long length) override {
    // Logs large transfers only, which keeps the header and the small fields out of the chunk
    // lists.
    if (length >= kMiB) m_writes.push_back(length);
    // Bytes are kept by position, not by arrival, so a field written again after a seek back
    // replaces its earlier value. Stopping at 64 covers the header and the fixed part without
    // storing megabytes.
    for (unsigned long i = 0; i < length && m_pos + static_cast<long>(i) < 64; ++i) {
      if (m_written.size() <= static_cast<size_t>(m_pos + i)) m_written.resize(m_pos + i + 1);
      m_written[m_pos + i] = data[i];
    }
    m_pos += static_cast<long>(length);
    // Only a write past the end grows the archive; rewriting an earlier field leaves the size
    // alone.
    if (m_pos > m_size) m_size = m_pos;
    return static_cast<long>(length);
  }
  long Read(unsigned char* data, unsigned long length) override {
    // A read that would cross the limit fails as a whole and delivers nothing, and the position
    // does not move.
    if (m_failAt >= 0 && m_pos + static_cast<long>(length) > m_failAt) return -1;
    const long n = std::min<long>(static_cast<long>(length), m_size - m_pos);
    if (n <= 0) return 0;
    if (length >= kMiB) m_reads.push_back(length);
    // Behind the prefix each byte follows from its position, so a test can work out what must
    // stand at a given offset without holding the content.
    for (long i = 0; i < n; ++i) {
      const long at = m_pos + i;
      data[i] = at < static_cast<long>(m_prefix.size()) ? m_prefix[at] : static_cast<unsigned char>(at * 7);
    }
    m_pos += n;
    return n;
  }
  long Seek(CPDSeekType origin, long offset) override {
    m_pos = (origin == PDSeekBegin ? 0 : origin == PDSeekEnd ? m_size : m_pos) + offset;
    return m_pos;
  }
  long Tell() override { return m_pos; }
  long GetArchiveSize() override { return m_size; }

  std::vector<unsigned long> m_reads, m_writes;
  std::vector<unsigned char> m_written;

 private:
  std::vector<unsigned char> m_prefix;
  long m_pos = 0;
  long m_size;
  long m_failAt;
};

class PDLargeObjectTest : public ::testing::Test {
 protected:
  // CreateObject() needs the kind to be registered before it can make a large object, so this has
  // to run ahead of the first Read().
  static void SetUpTestSuite() { RegisterLargeObject(); }

  // Reads in two steps: CreateObject() makes the object for the record's type, then
  // SerializeFromArchive() fills it. The object is returned even when the second step fails, so a
  // test can inspect what a failed read leaves behind; the outcome itself goes to ok.
  std::unique_ptr<CPDLargeObject> Read(CPDArchive& ar, bool* ok = nullptr) {
    std::unique_ptr<CPDIDObject> o = CPDIDObject::CreateObject(ar, doc, PDSER_BY_DOCUMENT, nullptr);
    EXPECT_NE(o, nullptr);
    if (!o) return nullptr;
    const bool read = o->SerializeFromArchive(ar, PDSER_BY_DOCUMENT, nullptr);
    if (ok != nullptr) *ok = read;
    return std::unique_ptr<CPDLargeObject>(dynamic_cast<CPDLargeObject*>(o.release()));
  }
  std::wstring MakeFile(const std::string& name, const std::string& content) {
    const std::string path = tmp.Base() + "/" + name;
    // The temporary stream is closed at the end of this statement, so the content is on disk
    // before the path is handed out. The file lies in the base folder, outside the private one
    // that ObjectFiles() lists.
    std::ofstream(path, std::ios::binary) << content;
    return PDUTF16String(path, 1);
  }
  // Files the objects made in the private folder, the document's own aside.
  std::set<std::string> ObjectFiles() {
    std::set<std::string> files;
    for (const std::string& f : tmp.Files()) {
      if (f.rfind("lhmf", 0) == 0) files.insert(f);
    }
    return files;
  }

  PDTempFolderScope tmp;
  CPDDocument doc;
};

TEST_F(PDLargeObjectTest, HandWrittenRecordGivesItsTemporaryFile) {
  const std::vector<unsigned char> bytes = Record(3, 0x08, "txt", {'A', 'B', 'C'});
  CPDMemArchive ar(const_cast<unsigned char*>(bytes.data()), bytes.size(), 0);
  bool ok = false;
  std::unique_ptr<CPDLargeObject> o = Read(ar, &ok);
  ASSERT_TRUE(ok);
  // The record was consumed to its last byte: 11 + 14 + 3 = 28.
  EXPECT_EQ(ar.Tell(), static_cast<long>(bytes.size()));
  EXPECT_EQ(o->GetLargeObjectType(), 8);
  // One byte holds both values: 0x08 is type 8 with store type 0, while 0x88 in the tests below is
  // type 8 with store type 0x80.
  EXPECT_EQ(o->GetStoreType(), 0);
  EXPECT_EQ(o->GetPDLargeObjectStru().dwSize, 3u);
  EXPECT_EQ(o->GetPDLargeObjectStru().byCarried, 0x5A);
  EXPECT_EQ(o->GetPDLargeObjectStru().dwCarried, 0x12345678u);
  EXPECT_EQ(o->GetOrgDocType(), PDUTF16String(L"txt"));
  EXPECT_EQ(o->GetSerializeSize(), 23u);
  EXPECT_TRUE(o->OwnsFile());
  const std::wstring path = o->GetFilename();
  const std::string utf8 = PDUtf8(path);
  EXPECT_EQ(utf8.rfind(tmp.Folder() + "/lhmf", 0), 0u);
  EXPECT_EQ(utf8.substr(utf8.size() - 4), ".txt");
  EXPECT_EQ(PDReadFileBytes(path), (std::vector<unsigned char>{'A', 'B', 'C'}));
  EXPECT_EQ(PDFileMode(path), 0600u);

  // Written to a stream the content goes with the record: the same bytes.
  const std::wstring out = MakeFile("out.bin", "");
  {
    // The inner scope closes the file before it is read back.
    CPDFileArchive file;
    ASSERT_TRUE(file.OpenFile(out.c_str(), 5, 3));
    ASSERT_TRUE(o->SerializeToArchive(file, PDSER_BY_DOCUMENT));
  }
  EXPECT_EQ(PDReadFileBytes(out), bytes);
  o.reset();
  EXPECT_FALSE(PDFileExists(path));
}

TEST_F(PDLargeObjectTest, FileTypeFromARecordStaysInsideTheFolder) {
  const struct {
    char type[5];
    const char* suffix;
  } cases[] = {{"../x", ".x"}, {"JPEG", ".JPEG"}, {"a/b.", ".ab"}, {"\0abc", ""}, {"p\\n%", ".pn"}};
  for (const auto& c : cases) {
    // The explicit length keeps the zero at the start of "\0abc"; without it the string would end
    // there and be empty.
    const std::vector<unsigned char> bytes = Record(2, 0x08, std::string(c.type, 4), {1, 2});
    CPDMemArchive ar(const_cast<unsigned char*>(bytes.data()), bytes.size(), 0);
    bool ok = false;
    std::unique_ptr<CPDLargeObject> o = Read(ar, &ok);
    ASSERT_TRUE(ok) << c.suffix;
    const std::string utf8 = PDUtf8(o->GetFilename());
    const std::string name = utf8.substr(tmp.Folder().size() + 1);
    EXPECT_EQ(utf8.rfind(tmp.Folder() + "/lhmf", 0), 0u) << utf8;
    EXPECT_EQ(name.find('/'), std::string::npos) << utf8;
    // The fixed part of the name is ten characters, "lhmf" and six more. Separators and other
    // punctuation are dropped from the type: "p\n%" leaves "pn", so that name has 10 + 3
    // characters. A type that starts with a zero gives no extension.
    EXPECT_EQ(name.size(), 10 + std::strlen(c.suffix)) << utf8;
    EXPECT_EQ(name.substr(10), c.suffix);
    EXPECT_EQ(PDReadFileBytes(o->GetFilename()).size(), 2u);
  }
  EXPECT_TRUE(ObjectFiles().empty());
}

TEST_F(PDLargeObjectTest, RecordsThatCannotBeReadMakeNoFile) {
  // Each record contradicts itself. A content size of 4 meets 28 - 25 = 3 remaining bytes; the
  // last record is 18 bytes long, which leaves 7 of the 14 the fixed part needs. Bytes behind a
  // content size of 0 are refused here with type byte 0x08, but accepted as a tail in a record
  // marked 0x88.
  const struct {
    std::vector<unsigned char> bytes;
    const char* what;
  } cases[] = {
      {Record(3, 0x88, "txt", {'A', 'B', 'C'}), "content announced but not present"},
      {Record(4, 0x08, "txt", {'A', 'B', 'C'}), "size past the record"},
      {Record(0xFFFFFFFF, 0x08, "txt", {'A'}), "huge size"},
      {Record(0, 0x08, "swf", {'F', 'W', 'S'}), "size 0 with content after it"},
      {std::vector<unsigned char>{0x0B, 0x0F, 0xBF, 0x12, 0, 0, 0, 1, 0, 0, 0xC0, 0x08, 3, 0, 0, 0, 0, 0},
       "fixed part cut short"},
  };
  for (const auto& c : cases) {
    CPDMemArchive ar(const_cast<unsigned char*>(c.bytes.data()), c.bytes.size(), 0);
    bool ok = true;
    std::unique_ptr<CPDLargeObject> o = Read(ar, &ok);
    EXPECT_FALSE(ok) << c.what;
    // Checked while the object is still alive, so it is the failed read that leaves no file and
    // not the destructor.
    EXPECT_TRUE(ObjectFiles().empty()) << c.what;
  }
  // Size 0: no content, no file, read fine.
  const std::vector<unsigned char> empty = Record(0, 0x08, "txt", {});
  CPDMemArchive ar(const_cast<unsigned char*>(empty.data()), empty.size(), 0);
  bool ok = false;
  std::unique_ptr<CPDLargeObject> o = Read(ar, &ok);
  EXPECT_TRUE(ok);
  EXPECT_TRUE(o->GetFilename().empty());
}

TEST_F(PDLargeObjectTest, WrittenToMemoryTheContentStaysOut) {
  const std::vector<unsigned char> bytes = Record(3, 0x08, "txt", {'A', 'B', 'C'});
  CPDMemArchive in(const_cast<unsigned char*>(bytes.data()), bytes.size(), 0);
  std::unique_ptr<CPDLargeObject> o = Read(in);
  const std::wstring path = o->GetFilename();
  CPDMemArchive ar;
  ASSERT_TRUE(o->SerializeToArchive(ar, PDSER_BY_DOCUMENT));
  const std::vector<unsigned char> written(ar.GetBuffer(), ar.GetBuffer() + ar.GetArchiveSize());
  // The content stays in the object's file: the record shrinks to 25 bytes, the type byte gains
  // 0x80 and the content size becomes 0.
  EXPECT_EQ(written, Record(0, 0x88, "txt", {}));
  // Read back, that record is an object without a file.
  ar.Seek(CPDArchive::PDSeekBegin, 0);
  bool ok = true;
  EXPECT_FALSE(Read(ar, &ok) == nullptr);
  EXPECT_TRUE(ok);
  // The object read back had no file and is already gone; the file still belongs to the first
  // object alone.
  EXPECT_TRUE(PDFileExists(path));
  o.reset();
  EXPECT_FALSE(PDFileExists(path));
}

// A record of 32 bytes: header, fixed part, 4 bytes of content and a 3-byte
// tail the reader does not know. Written to memory the content stays out
// (content elsewhere, size 0) and the tail follows the fixed part; that
// record reads back and writes the same bytes again.
TEST_F(PDLargeObjectTest, ARecordWithATailReadsBackWrittenToMemory) {
  const std::vector<unsigned char> bytes = {
      0x0B, 0x0F, 0xBF, 0x20, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0xC0,  // header: 32 bytes, id 0xC0000001
      0x08, 0x04, 0x00, 0x00, 0x00, 0x5A, 0x78, 0x56, 0x34, 0x12,        // type 8, size 4, carried
      't',  'x',  't',  0x00,                                            // file type
      'W',  'X',  'Y',  'Z',                                             // content
      0xE1, 0xE2, 0xE3};                                                 // tail
  // 11 for the header, 14 for the fixed part, 4 of content and 3 of tail. Without the content, 28
  // are left for the memory record below.
  ASSERT_EQ(bytes.size(), 32u);
  CPDMemArchive in(const_cast<unsigned char*>(bytes.data()), bytes.size(), 0);
  bool ok = false;
  std::unique_ptr<CPDLargeObject> o = Read(in, &ok);
  ASSERT_TRUE(ok);
  EXPECT_EQ(in.Tell(), 32);
  EXPECT_EQ(PDReadFileBytes(o->GetFilename()), (std::vector<unsigned char>{'W', 'X', 'Y', 'Z'}));

  CPDMemArchive mem;
  ASSERT_TRUE(o->SerializeToArchive(mem, PDSER_BY_DOCUMENT));
  const std::vector<unsigned char> written(mem.GetBuffer(), mem.GetBuffer() + mem.GetArchiveSize());
  const std::vector<unsigned char> expected = {
      0x0B, 0x0F, 0xBF, 0x1C, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0xC0,  // 28 bytes
      0x88, 0x00, 0x00, 0x00, 0x00, 0x5A, 0x78, 0x56, 0x34, 0x12,        // content elsewhere, size 0
      't',  'x',  't',  0x00, 0xE1, 0xE2, 0xE3};
  EXPECT_EQ(written, expected);

  mem.Seek(CPDArchive::PDSeekBegin, 0);
  std::unique_ptr<CPDLargeObject> back = Read(mem, &ok);
  ASSERT_TRUE(ok);
  EXPECT_EQ(mem.Tell(), 28);
  EXPECT_EQ(back->GetStoreType(), 0x80);
  EXPECT_EQ(back->GetLargeObjectType(), 8);
  EXPECT_EQ(back->GetPDLargeObjectStru().dwSize, 0u);
  EXPECT_TRUE(back->GetFilename().empty());
  CPDMemArchive again;
  ASSERT_TRUE(back->SerializeToArchive(again, PDSER_BY_DOCUMENT));
  // Writing the object that was read back gives the same 28 bytes, so repeated trips through
  // memory neither lose the tail nor change the marking.
  EXPECT_EQ(std::vector<unsigned char>(again.GetBuffer(), again.GetBuffer() + again.GetArchiveSize()), expected);

  // To a stream the first object writes its 32 bytes as they came.
  const std::wstring out = MakeFile("tail.bin", "");
  {
    CPDFileArchive file;
    ASSERT_TRUE(file.OpenFile(out.c_str(), 5, 3));
    ASSERT_TRUE(o->SerializeToArchive(file, PDSER_BY_DOCUMENT));
  }
  EXPECT_EQ(PDReadFileBytes(out), bytes);
}

TEST_F(PDLargeObjectTest, BorrowedFileStaysAndKeepsItsExtension) {
  // The name ends in a space. It belongs to the path, so the file is found, but it is left out of
  // the file type.
  const std::wstring path = MakeFile("slides.jpeg ", "12345");
  {
    CPDLargeObject o(path.c_str());
    EXPECT_FALSE(o.OwnsFile());
    EXPECT_EQ(o.GetPDLargeObjectStru().dwSize, 5u);
    EXPECT_EQ(o.GetOrgDocType(), PDUTF16String(L"jpeg"));
    // Four letters fill the field with no room for a closing zero, so it has to be compared by
    // length and not as a string.
    EXPECT_EQ(std::memcmp(o.GetPDLargeObjectStru().szFileType, "jpeg", 4), 0);
  }
  EXPECT_TRUE(PDFileExists(path));
  CPDLargeObject missing;
  EXPECT_FALSE(missing.SetFilename((PDUTF16String(tmp.Base(), 1) + L"/none.txt").c_str()));
  EXPECT_TRUE(missing.GetFilename().empty());
}

TEST_F(PDLargeObjectTest, FortyMebibytesGoInChunksOfAtMostSixteen) {
  // 40 MiB is two full chunks of 16 and a rest of 8.
  const std::vector<unsigned long> chunks = {16 * kMiB, 16 * kMiB, 8 * kMiB};
  const uint32_t size = 40 * kMiB;
  // Reading: the content is copied from the stream in three chunks.
  ChunkArchive source(Record(size, 0x08, "bin", {}, true), 25 + size);
  bool ok = false;
  std::unique_ptr<CPDLargeObject> o = Read(source, &ok);
  ASSERT_TRUE(ok);
  EXPECT_EQ(source.m_reads, chunks);
  const std::wstring path = o->GetFilename();
  {
    CPDFileArchive file;
    ASSERT_TRUE(file.OpenFile(path.c_str(), 3, 1));
    EXPECT_EQ(file.GetArchiveSize(), static_cast<long>(size));
    unsigned char tail[2];
    file.Seek(CPDArchive::PDSeekEnd, -2);
    ASSERT_EQ(file.Read(tail, 2), 2);
    // The content starts at offset 25 of the record, so the file's byte at size - 2 was at 25 +
    // size - 2 in the source, and the pattern follows that source position.
    EXPECT_EQ(tail[0], static_cast<unsigned char>((25 + size - 2) * 7));
  }
  // Writing: the same chunks, and the stored size is what was copied.
  ChunkArchive target({}, 0);
  ASSERT_TRUE(o->SerializeToArchive(target, PDSER_BY_DOCUMENT));
  EXPECT_EQ(target.m_writes, chunks);
  EXPECT_EQ(target.GetArchiveSize(), static_cast<long>(25 + size));
  // The content size sits at offset 12, behind the 11-byte header and the type byte at offset 11.
  EXPECT_EQ(PDLe32(target.m_written, 12), size);
  EXPECT_EQ(target.m_written[11], 0x08);
}

TEST_F(PDLargeObjectTest, CopyCutShortFailsAndLeavesNoFile) {
  const uint32_t size = 20 * kMiB;
  // The first 16 MiB chunk ends at 25 + 16 MiB and succeeds. The remaining 4 MiB would end at 25 +
  // 20 MiB, past the limit of 25 + 17 MiB, so the copy fails with part of the content already
  // read.
  ChunkArchive source(Record(size, 0x08, "bin", {}, true), 25 + size, 25 + 17 * kMiB);
  bool ok = true;
  std::unique_ptr<CPDLargeObject> o = Read(source, &ok);
  EXPECT_FALSE(ok);
  EXPECT_TRUE(o->GetFilename().empty());
  EXPECT_TRUE(ObjectFiles().empty());
}

TEST_F(PDLargeObjectTest, ContentTheSizeFieldCannotHoldIsRefused) {
  const std::wstring path = MakeFile("big.bin", "x");
  CPDLargeObject o(path.c_str());
  o.SetPDDocument(&doc);
  // The file grows (sparse) past what a 32-bit record size holds.
  ASSERT_EQ(truncate(PDUtf8(path).c_str(), static_cast<off_t>(CPDLargeObject::kMaxContent + 1)), 0);
  ChunkArchive target({}, 0);
  // The file had one byte when the object took its name, so the size has to be checked again at
  // writing time. The empty log shows that no chunk of content was sent.
  EXPECT_FALSE(o.SerializeToArchive(target, PDSER_BY_DOCUMENT));
  EXPECT_TRUE(target.m_writes.empty());
  CPDLargeObject again;
  // A file that is already too large is refused as soon as it is named.
  EXPECT_FALSE(again.SetFilename(path.c_str()));
}

TEST_F(PDLargeObjectTest, AppendFileCopiesWholeBlocksThenTheRest) {
  const struct {
    unsigned long size;
    std::vector<unsigned long> reads;
  } cases[] = {{16384, {16384}}, {16385, {16384, 1}}, {5, {5}}, {0, {}}, {3 * 16384 + 2, {16384, 16384, 16384, 2}}};
  for (const auto& c : cases) {
    std::vector<unsigned char> data(c.size);
    data.reserve(1);  // a buffer even for no bytes
    for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<unsigned char>(i * 13);
    // Logs the length of each request before passing it on. An exact multiple such as 16384 must
    // not cause an extra empty read, an empty source must cause none, and 3 * 16384 + 2 gives
    // three blocks and a read of 2.
    struct Counting : CPDMemArchive {
      using CPDMemArchive::CPDMemArchive;
      long Read(unsigned char* d, unsigned long n) override {
        sizes.push_back(n);
        return CPDMemArchive::Read(d, n);
      }
      std::vector<unsigned long> sizes;
    } source(data.empty() ? nullptr : data.data(), data.size(), 0);
    CPDMemArchive target;
    ASSERT_TRUE(CPDLargeObject::AppendFile(source, target)) << c.size;
    EXPECT_EQ(source.sizes, c.reads) << c.size;
    EXPECT_EQ(std::vector<unsigned char>(target.GetBuffer(), target.GetBuffer() + target.GetArchiveSize()), data);
  }
}

}  // namespace
