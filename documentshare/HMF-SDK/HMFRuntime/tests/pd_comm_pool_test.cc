#include "documentshare/zpdf/pdcore/pdnode/pd_comm_pool.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>

#include "documentshare/HMF-SDK/HMFRuntime/tests/hmf_comm_fakes.h"
#include "documentshare/zpdf/pdcore/pdnode/pd_data_info_bag.h"
#include "documentshare/zpdf/pdcore/tests/pd_doc_test_util.h"
#include "platform/base/run_loop.h"

namespace {

using namespace hmftest;

// The hand-written packed information of "a.b", 128001 bytes, added "XY",
// ids 100 to 103.
const char kPackedAB[] =
    "01F40100 30000000 0061 002E 0062"
    "0000 0000 0000 0000 0000 0000 0000 0000 0000 0000 0000 0000 0000 0000 0000 0000 0000"
    "0000 0000 0000 0000"
    "02000000 5859 64000000 67000000";

B Pack(const PDFileInfo& info) {
  CPDUWriteArchive ar;
  info.Pack(ar);
  return B(ar.GetFirst(), ar.GetFirst() + ar.GetSize());
}

B Content(size_t n) {
  B b(n);
  for (size_t i = 0; i < n; ++i) b[i] = static_cast<unsigned char>(i * 7 + i / 251);
  return b;
}

std::string WriteFile(const std::string& folder, const std::string& name, const B& bytes) {
  const std::string path = folder + "/" + name;
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  return path;
}

B ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return B(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

uint32_t Be32(const B& b, size_t at) {
  return uint32_t(b[at]) << 24 | uint32_t(b[at + 1]) << 16 | uint32_t(b[at + 2]) << 8 | b[at + 3];
}

class PoolTest : public ::testing::Test {
 protected:
  void SetUp() override { platform::RunLoop::Current().SetClock(&clock); }
  void TearDown() override { platform::RunLoop::Current().SetClock(nullptr); }
  void Tick() { platform::RunLoop::Current().RunFor(std::chrono::milliseconds(50)); }
  static bool TimerOn() { return static_cast<bool>(CPDCommPool::Timer::s_TimerDef); }

  platform::ManualClock clock;
  PDTempFolderScope temp;
  Session s;
};

TEST_F(PoolTest, HandWrittenPackedInformationUnpacksAndPacksTheSame) {
  const B packed = Hex(kPackedAB);
  PDFileInfo* info = new PDFileInfo(4, packed.data(), packed.data() + packed.size());
  ASSERT_TRUE(info->Valid());
  EXPECT_EQ(info->m_dwSize, 128001u);
  EXPECT_EQ(info->m_strFileName, L"a.b");
  EXPECT_EQ(info->m_added, B({'X', 'Y'}));
  EXPECT_EQ(info->m_dwFirstID, 100u);
  EXPECT_EQ(info->m_dwEndID, 103u);
  EXPECT_EQ(info->m_nOrigin, 0);
  EXPECT_EQ(Pack(*info), packed);
  // Its temporary file: ours alone, in the private folder, the sender's extension kept.
  const std::string tmp = info->m_oTempName.GetPath();
  EXPECT_EQ(tmp.rfind(temp.Folder() + "/KQ", 0), 0u) << tmp;
  EXPECT_EQ(tmp.substr(tmp.size() - 2), ".b");
  struct stat st {};
  ASSERT_EQ(::stat(tmp.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  info->Release(0);
  EXPECT_NE(::stat(tmp.c_str(), &st), 0);  // removed with the record
}

// The others are told the file's name, not the sender's folder: a file sent
// from any folder packs as the hand-written "a.b".
TEST_F(PoolTest, APackedNameLeavesTheSendersFolderOut) {
  const B packed = Hex(kPackedAB);
  const unsigned char xy[] = {'X', 'Y'};
  for (const wchar_t* path : {L"a.b", L"/a.b", L"/tmp/qvxplayer-0/a.b", L"/home/someone/a long folder/x.y/a.b"}) {
    PDFileInfo sender(4, path, xy, sizeof xy);
    sender.m_dwSize = 128001;
    sender.m_dwFirstID = 100;
    sender.m_dwEndID = 103;
    EXPECT_EQ(Pack(sender), packed) << PDUtf8(path);
    EXPECT_EQ(sender.m_strFileName, path);  // the sender still opens its own path
  }
}

TEST_F(PoolTest, PackedInformationThatDoesNotHoldTogetherIsRefused) {
  const B good = Hex(kPackedAB);
  for (size_t n = 0; n < good.size(); ++n) {
    PDFileInfo info;
    EXPECT_FALSE(info.Unpack(good.data(), good.data() + n)) << n;
  }
  const struct {
    const char* name;
    const char* hex;
  } cases[] = {
      {"odd name length", "01000000 03000000 006100 00000000 01000000 02000000"},
      {"name past the end", "01000000 FFFFFF7F 0061 00000000 01000000 02000000"},
      {"added past the end", "01000000 02000000 0061 FFFFFFFF 01000000 02000000"},
  };
  for (const auto& c : cases) {
    const B b = Hex(c.hex);
    PDFileInfo info;
    EXPECT_FALSE(info.Unpack(b.data(), b.data() + b.size())) << c.name;
  }
}

TEST_F(PoolTest, TemporaryNamesKeepOnlyPlainShortExtensions) {
  const struct {
    const wchar_t* ext;
    const char* kept;
  } cases[] = {{L"b", "b"},       {L"mp3", "mp3"},  {L"ABCdef12", "ABCdef12"},
               {L"abcdefghi", ""}, {L"", ""},        {L"%d%n", ""},
               {L"a/b", ""},       {L"x y", ""},     {L"\u00e9", ""}};
  for (const auto& c : cases) {
    EXPECT_EQ(CPDPoolTempFile::SafeExtension(c.ext), c.kept);
  }
  // A name with format characters and a path in its extension.
  PDFileInfo sender(1, L"/home/u/clip.%n%s/../../x", nullptr, 0);
  sender.m_dwSize = 5;
  const B packed = Pack(sender);
  PDFileInfo* got = new PDFileInfo(1, packed.data(), packed.data() + packed.size());
  ASSERT_TRUE(got->Valid());
  const std::string tmp = got->m_oTempName.GetPath();
  EXPECT_EQ(tmp.find('%'), std::string::npos);
  EXPECT_EQ(tmp.rfind('/'), temp.Folder().size());
  got->Release(0);
}

TEST_F(PoolTest, AFileOf128001BytesCrossesAsThreeBlocks) {
  const B content = Content(128001);
  const std::string path = WriteFile(temp.Base(), "a.b", content);
  Tree a, b;
  const unsigned char added[] = {'X', 'Y'};
  EXPECT_FALSE(TimerOn());
  ASSERT_TRUE(a.obj->GetDataTranser().SendFile(4, PDUTF16String(path.c_str(), 65001).c_str(),
                                               added, 2));
  EXPECT_TRUE(TimerOn());
  EXPECT_FALSE(a.obj->GetDataTranser().SendFile(4, L"/nonexistent", nullptr, 0));
  ASSERT_EQ(s.engine.asyncRequests.size(), 1u);
  EXPECT_EQ(s.engine.asyncRequests[0].first, 3u);

  // Nothing goes out before the ids come.
  Tick();
  EXPECT_TRUE(s.engine.store.empty());
  CPDComm::GetAllocHandleSinkMap().AllocHandleConfirm(0, 3, 0, 100);
  ASSERT_EQ(s.engine.sent.size(), 1u);  // the file information, room 3
  EXPECT_EQ(Deliver(b.root, s.engine.sent[0].bytes), 1);
  CPDCommPool* rxPool = b.obj->GetDataTranser().GetCommPool(0);
  ASSERT_NE(rxPool, nullptr);
  ASSERT_EQ(rxPool->ReceiverCount(), 1u);

  Tick();
  ASSERT_EQ(s.engine.store.size(), 3u);
  const size_t sizes[] = {64000, 64000, 1};
  for (unsigned long i = 0; i < 3; ++i) {
    const B& block = s.engine.store[100 + i];
    ASSERT_EQ(block.size(), 4 + sizes[i]) << i;
    EXPECT_EQ(Be32(block, 0), i * 64000) << i;
  }
  EXPECT_EQ(s.engine.sharedGroups, std::vector<unsigned long>({0x10, 0x10, 0x10}));
  // The sender is done and its pool went; the receiving one keeps the timer.
  EXPECT_EQ(a.obj->GetDataTranser().GetCommPool(0), nullptr);
  EXPECT_TRUE(TimerOn());
  ASSERT_EQ(s.engine.sent.size(), 2u);  // the progress, room 5
  EXPECT_EQ(Deliver(b.root, s.engine.sent[1].bytes), 1);
  s.engine.DeliverAll();

  CPDDataInfoBag* bag = b.obj->GetDataInfoBag(0);
  ASSERT_NE(bag, nullptr);
  PDFileInfo* info = bag->GetFileInfoRec().find(FindByID(4));
  ASSERT_NE(info, nullptr);
  EXPECT_EQ(info->m_dwTransferred, 128001u);
  EXPECT_EQ(info->m_added, B({'X', 'Y'}));
  EXPECT_EQ(ReadFile(info->m_oTempName.GetPath()), content);
  EXPECT_EQ(b.obj->fileProgress, 3);
  EXPECT_TRUE(rxPool->FindReceiver(4)->IsClosed());

  // The last pool takes the timer with it.
  b.obj->GetDataTranser().DestroyCommPool();
  EXPECT_FALSE(TimerOn());
  ASSERT_TRUE(a.obj->GetDataTranser().SendFile(5, PDUTF16String(path.c_str(), 65001).c_str(),
                                               nullptr, 0));
  EXPECT_TRUE(TimerOn());
}

TEST_F(PoolTest, BlockCountsAndTheEnginesQueue) {
  const struct {
    size_t size;
    unsigned long ids;
    std::vector<size_t> blocks;
  } cases[] = {{0, 1, {0}}, {64000, 2, {64000}}, {63999, 1, {63999}}, {128000, 3, {64000, 64000}}};
  for (const auto& c : cases) {
    s.engine.store.clear();
    s.engine.asyncRequests.clear();
    const std::string path = WriteFile(temp.Base(), "f", Content(c.size));
    Tree a;
    ASSERT_TRUE(a.obj->GetDataTranser().SendFile(1, PDUTF16String(path.c_str(), 65001).c_str(),
                                                 nullptr, 0));
    ASSERT_EQ(s.engine.asyncRequests.at(0).first, c.ids) << c.size;
    CPDComm::GetAllocHandleSinkMap().AllocHandleConfirm(0, c.ids, 0, 500);
    Tick();
    ASSERT_EQ(s.engine.store.size(), c.blocks.size()) << c.size;
    for (size_t i = 0; i < c.blocks.size(); ++i) {
      EXPECT_EQ(s.engine.store[500 + i].size(), 4 + c.blocks[i]) << c.size;
    }
  }
  // With 16 blocks in flight nothing goes out and nothing is announced.
  s.engine.store.clear();
  s.engine.inFlight = 16;
  const std::string path = WriteFile(temp.Base(), "f", Content(10));
  Tree a;
  ASSERT_TRUE(a.obj->GetDataTranser().SendFile(1, PDUTF16String(path.c_str(), 65001).c_str(),
                                               nullptr, 0));
  CPDComm::GetAllocHandleSinkMap().AllocHandleConfirm(0, 1, 0, 600);
  const size_t sent = s.engine.sent.size();
  Tick();
  EXPECT_TRUE(s.engine.store.empty());
  EXPECT_EQ(s.engine.sent.size(), sent);
  s.engine.inFlight = 15;
  Tick();
  EXPECT_EQ(s.engine.store.size(), 1u);
}

TEST_F(PoolTest, AShrunkFileSendsNoMoreBlocksThanIds) {
  const std::string path = WriteFile(temp.Base(), "f", Content(128001));
  Tree a;
  ASSERT_TRUE(a.obj->GetDataTranser().SendFile(1, PDUTF16String(path.c_str(), 65001).c_str(),
                                               nullptr, 0));
  ASSERT_EQ(::truncate(path.c_str(), 10), 0);
  CPDComm::GetAllocHandleSinkMap().AllocHandleConfirm(0, 3, 0, 700);
  Tick();
  Tick();
  EXPECT_EQ(s.engine.store.size(), 3u);
  EXPECT_EQ(s.engine.store.count(703), 0u);
  EXPECT_EQ(a.obj->GetDataTranser().GetCommPool(0), nullptr);
}

TEST_F(PoolTest, RefusedGrantAndWithdrawnRequest) {
  const std::string path = WriteFile(temp.Base(), "f", Content(10));
  Tree a;
  CPDDataTrans& trans = a.obj->GetDataTranser();
  ASSERT_TRUE(trans.SendFile(1, PDUTF16String(path.c_str(), 65001).c_str(), nullptr, 0));
  CPDComm::GetAllocHandleSinkMap().AllocHandleConfirm(0, 1, 5, 0);  // failed grant
  Tick();
  EXPECT_TRUE(s.engine.store.empty());
  EXPECT_EQ(trans.GetCommPool(0), nullptr);  // the send failed and went

  // Deleted while waiting: a later grant for that count is given back.
  ASSERT_TRUE(trans.SendFile(2, PDUTF16String(path.c_str(), 65001).c_str(), nullptr, 0));
  EXPECT_TRUE(trans.DeleteFile(2, 0));
  EXPECT_EQ(CPDComm::GetAllocHandleSinkMap().GetCount(), 0u);
  CPDComm::GetAllocHandleSinkMap().AllocHandleConfirm(0, 1, 0, 800);
  EXPECT_EQ(s.engine.freed, std::vector<unsigned long>({800}));
}

// A receiver for the "a.b" fixture (ids 100 to 103) under a node.
struct Receiving {
  explicit Receiving(Tree& t) : pool(t.obj->GetDataTranser().GetCommPool(1)) {
    const B packed = Hex(kPackedAB);
    ok = pool->ReceiveFile(4, packed.data(), packed.data() + packed.size());
    rx = pool->FindReceiver(4);
  }
  void Announce(unsigned long first, unsigned long end) {
    PDFileInfo a;
    a.m_strFileName = L"a.b";
    a.m_dwSize = 128001;
    a.m_dwFirstID = first;
    a.m_dwEndID = end;
    const B packed = Pack(a);
    pool->ReceiveFileDataIDs(4, packed.data(), packed.data() + packed.size());
  }
  CPDCommPool* pool;
  bool ok = false;
  CFileReceiving* rx = nullptr;
};

std::vector<unsigned long> RequestedIds(const FakeEngine& e) {
  std::vector<unsigned long> ids;
  for (const auto& r : e.requested) ids.push_back(r.first);
  return ids;
}

// Ticks that would find nothing to do do not wake the loop: a pool that
// only receives keeps the timer installed, firing again once a file is sent
// (its blocks go out on the ticks) or deleted (the emptied pool goes with the
// next tick, and the timer with it).
TEST_F(PoolTest, APoolThatOnlyReceivesDoesNotWakeTheLoopUntilAFileIsSentOrDeleted) {
  platform::RunLoop& loop = platform::RunLoop::Current();
  const auto anyTimer = [&loop] { return loop.HasTimerDueWithin(std::chrono::hours(1)); };
  Tree t;
  Receiving r(t);
  ASSERT_TRUE(r.ok);
  ASSERT_TRUE(anyTimer());
  Tick();
  EXPECT_TRUE(TimerOn());
  EXPECT_FALSE(anyTimer());
  loop.RunFor(std::chrono::seconds(10));
  EXPECT_EQ(t.obj->GetDataTranser().GetCommPool(0), r.pool);

  // A file sent by the same node, through its resting pool: the ticks come
  // again and carry it, and stop once it is out.
  const std::string path = WriteFile(temp.Base(), "c.d", Content(100));
  ASSERT_TRUE(t.obj->GetDataTranser().SendFile(6, PDUTF16String(path.c_str(), 65001).c_str(), nullptr, 0));
  EXPECT_EQ(r.pool->SenderCount(), 1u);
  EXPECT_TRUE(anyTimer());
  CPDComm::GetAllocHandleSinkMap().AllocHandleConfirm(0, 1, 0, 300);
  Tick();
  EXPECT_EQ(s.engine.store.count(300), 1u);
  EXPECT_EQ(r.pool->SenderCount(), 0u);
  Tick();
  EXPECT_FALSE(anyTimer());
  EXPECT_EQ(t.obj->GetDataTranser().GetCommPool(0), r.pool);

  // The receiver deleted: its pool has nothing left and goes on the next tick.
  r.pool->DeleteFile(4);
  EXPECT_TRUE(anyTimer());
  Tick();
  EXPECT_EQ(t.obj->GetDataTranser().GetCommPool(0), nullptr);
  EXPECT_FALSE(TimerOn());
}

TEST_F(PoolTest, AnnouncementsQueueEachIdOnceWithinTheFilesRange) {
  Tree t;
  Receiving r(t);
  ASSERT_TRUE(r.ok);
  r.Announce(50, 101);  // starts before the file's own ids
  EXPECT_EQ(RequestedIds(s.engine), std::vector<unsigned long>({100}));
  r.Announce(100, 101);  // the same again
  r.Announce(100, 500);  // extends past the file's end
  s.engine.store[100] = Hex("00000000 01");
  s.engine.store[101] = Hex("0000FA00 02");
  s.engine.store[102] = Hex("0001F400 03");
  std::vector<unsigned long> all;
  while (!s.engine.requested.empty()) {
    for (unsigned long id : RequestedIds(s.engine)) all.push_back(id);
    auto req = s.engine.requested;
    s.engine.requested.clear();
    for (auto [id, sink] : req) {
      ZU::CMemory m(s.engine.store[id].data(), static_cast<uint32_t>(s.engine.store[id].size()));
      sink->SharedDataReceived(0, id, static_cast<unsigned long>(*m.GetHandle()), 0);
    }
  }
  EXPECT_EQ(all, std::vector<unsigned long>({100, 101, 102}));
  EXPECT_EQ(r.rx->GetWritten(), 3u);
}

TEST_F(PoolTest, BlocksOutsideTheFileAreRefused) {
  Tree t;
  Receiving r(t);
  ASSERT_TRUE(r.ok);
  CDataRequest request(nullptr);
  const struct {
    const char* name;
    const char* hex;
    unsigned long written;
  } cases[] = {
      {"three bytes", "000000", 0},
      {"offset only", "00000000", 0},
      {"past the size", "0001F400 0102", 0},
      {"offset past the size", "FFFFFFFF 01", 0},
      {"last byte", "0001F400 01", 1},
      {"first bytes", "00000000 0102", 3},
  };
  for (const auto& c : cases) {
    const B bytes = Hex(c.hex);
    ZU::CMemory m(bytes.data(), static_cast<uint32_t>(bytes.size()));
    r.rx->OnSharedData(request, 100, static_cast<unsigned long>(*m.GetHandle()));
    EXPECT_EQ(r.rx->GetWritten(), c.written) << c.name;
  }
}

// A record that gives its file 0 bytes while a block brings bytes at
// offset 0: the record's size is damaged. The block is refused, the record
// marked so, and its owner told once.
TEST_F(PoolTest, ABlockPastTheSizeOfItsRecordMarksTheRecordDamaged) {
  Tree t;
  CPDCommPool* pool = t.obj->GetDataTranser().GetCommPool(1);
  // Size 0, the name "a.b" (12 bytes), nothing added, ids 100 to 101.
  const B packed = Hex("00000000 0C000000 0061 002E 0062 0000 0000 0000 00000000 64000000 65000000");
  ASSERT_TRUE(pool->ReceiveFile(4, packed.data(), packed.data() + packed.size()));
  CFileReceiving* rx = pool->FindReceiver(4);
  ASSERT_NE(rx, nullptr);
  PDFileInfo* info = t.obj->GetDataInfoBag(1)->GetFileInfoRec().find(FindByID(4));
  ASSERT_NE(info, nullptr);
  EXPECT_EQ(info->m_dwSize, 0u);
  EXPECT_FALSE(info->m_bOverrun);
  CDataRequest request(nullptr);
  for (int i = 0; i < 2; ++i) {
    const B bytes = Hex("00000000 0102");
    ZU::CMemory m(bytes.data(), static_cast<uint32_t>(bytes.size()));
    rx->OnSharedData(request, 100, static_cast<unsigned long>(*m.GetHandle()));
  }
  EXPECT_EQ(rx->GetWritten(), 0u);
  EXPECT_TRUE(info->m_bOverrun);
  EXPECT_EQ(t.obj->fileProgress, 1);
}

TEST_F(PoolTest, ABlockWithoutMemoryIsAskedForThreeTimesMore) {
  Tree t;
  Receiving r(t);
  r.Announce(100, 103);
  s.engine.store[101] = Hex("0000FA00 02");
  s.engine.store[102] = Hex("0001F400 03");
  s.engine.DeliverAll();  // 100 is not in the store: no memory, each time
  // 100, 101, 102, then 100 three times more, and the transfer has failed.
  EXPECT_EQ(s.engine.requestCalls, 6);
  EXPECT_TRUE(s.engine.requested.empty());
  EXPECT_EQ(r.rx->GetWritten(), 2u);
}

// Answers inside the request, as the playback engine does for cached blocks.
struct PlaybackEngine : FakeEngine {
  int ApeRequestSharedData(unsigned long, unsigned long id, IArmSharedDataSink* sink) override {
    ++depth;
    maxDepth = std::max(maxDepth, depth);
    ++requests;
    auto it = store.find(id);
    if (it == store.end()) {
      sink->SharedDataReceived(0, id, 0, 0);
    } else {
      ZU::CMemory m(it->second.data(), static_cast<uint32_t>(it->second.size()));
      sink->SharedDataReceived(0, id, static_cast<unsigned long>(*m.GetHandle()), 0);
    }
    --depth;
    return 0;
  }
  int depth = 0, maxDepth = 0, requests = 0;
};

TEST_F(PoolTest, PlaybackAnswersRunInALoopAndCloseAtTheSize) {
  PlaybackEngine engine;
  s.view.SetArmEngine(&engine);
  s.recorder.SetPlayMode(true);
  Tree t;
  Receiving r(t);
  ASSERT_TRUE(r.ok);
  const B content = Content(128001);
  for (unsigned long i = 0; i < 3; ++i) {
    const size_t at = i * 64000, n = std::min<size_t>(64000, content.size() - at);
    B block = {static_cast<unsigned char>(at >> 24), static_cast<unsigned char>(at >> 16),
               static_cast<unsigned char>(at >> 8), static_cast<unsigned char>(at)};
    block.insert(block.end(), content.begin() + at, content.begin() + at + n);
    engine.store[100 + i] = block;
  }
  r.Announce(100, 103);
  EXPECT_EQ(engine.maxDepth, 1);
  EXPECT_EQ(engine.requests, 3);
  EXPECT_TRUE(r.rx->IsClosed());
  EXPECT_EQ(r.rx->GetWritten(), 128001u);

  // Missing blocks in playback: asked again three times, from the loop.
  Tree t2;
  t2.obj->m_id = 8;
  CPDCommPool* pool = t2.obj->GetDataTranser().GetCommPool(1);
  B packed = Hex(kPackedAB);
  packed[packed.size() - 8] = 0x10;  // ids 16 to 103
  ASSERT_TRUE(pool->ReceiveFile(4, packed.data(), packed.data() + packed.size()));
  engine.maxDepth = 0;
  engine.requests = 0;
  PDFileInfo a;
  a.m_dwFirstID = 16;
  a.m_dwEndID = 17;
  const B ann = Pack(a);
  pool->ReceiveFileDataIDs(4, ann.data(), ann.data() + ann.size());
  EXPECT_EQ(engine.requests, 4);
  EXPECT_EQ(engine.maxDepth, 1);
}

}  // namespace
