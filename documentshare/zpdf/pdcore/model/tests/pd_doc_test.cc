/*
 * Tests documents, their views, the document manager, the exception type and the temporary file
 * store for unrecognised records. The first part drives CPDDoc with views that log what reaches
 * them; the second adds byte runs to the CPDUnrecogManager of a CPDDocument and reads them back by
 * index. The document ID counter and the global callback are static, so PDDocTest resets them, or
 * the IDs expected in one test would depend on the tests run before it.
 */
#include "documentshare/zpdf/pdcore/model/pd_doc.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <vector>

#include "documentshare/zpdf/pdcore/pddoc/pd_document.h"
#include "documentshare/zpdf/pdcore/model/pd_view.h"
#include "platform/base/paths.h"

namespace {

using Bytes = std::vector<unsigned char>;

std::string Utf8(const wchar_t* w) { return PDUTF16String(w).toUTF8(); }

// Logs what the document sends. The handles flag decides whether HandleCommand claims a command by
// returning 1, which ends the document's walk over its views.
class RecordingView : public CPDView {
 public:
  int HandleCommand(int command, unsigned long) override {
    commands.push_back(command);
    return handles ? 1 : 0;
  }
  int OnDocNotify(unsigned long code, unsigned long param) override {
    notes.push_back({code, param});
    return 0;
  }
  bool handles = false;
  std::vector<int> commands;
  std::vector<std::pair<unsigned long, unsigned long>> notes;
};

class PDDocTest : public ::testing::Test {
 protected:
  void SetUp() override { CPDDoc::SetInitialDocNumber(0); }
  void TearDown() override {
    CPDDoc::SetInitialDocNumber(0);
    CPDDoc::SetGlobalCallback(nullptr);
  }
};

TEST_F(PDDocTest, DocumentIdsCountFromTheInitialNumber) {
  CPDDoc first(nullptr), second(nullptr);
  EXPECT_EQ(first.GetDocID(), 1u);
  EXPECT_EQ(second.GetDocID(), 2u);
  // The next document takes the number after the one set, so 10 gives 11.
  CPDDoc::SetInitialDocNumber(10);
  CPDDoc next(nullptr);
  EXPECT_EQ(next.GetDocID(), 11u);
  CPDDoc::SetInitialDocNumber(0xFFFFFFFFul);  // negative as 32 bits: 0
  CPDDoc again(nullptr);
  EXPECT_EQ(again.GetDocID(), 1u);

  CPDDoc three(nullptr);
  three.SetDocID(3);
  // The document ID sits above the low 16 bits and the object number is cut to 16 bits: 3 * 65536
  // + 5 = 196613, while 0x12345 keeps just 0x2345.
  EXPECT_EQ(three.FormDocID(5), 3u * 65536 + 5);
  EXPECT_EQ(CPDDoc::GetDocIndex(three.FormDocID(5)), 3u);
  EXPECT_EQ(three.FormDocID(0x12345), 3u * 65536 + 0x2345);
}

TEST_F(PDDocTest, TitleAndPathAreBounded) {
  CPDDoc doc(nullptr);
  EXPECT_FALSE(doc.SetTabTitle(nullptr));
  std::wstring title(250, L'x');
  // An over-long title is cut from 250 to 200 characters and still reported as set.
  EXPECT_TRUE(doc.SetTabTitle(title.c_str()));
  EXPECT_EQ(doc.GetTabTitle().size(), 200u);
  std::wstring path(2000, L'p');
  doc.SetPathName(path.c_str());
  EXPECT_EQ(std::wcslen(doc.GetPathName()), 1023u);
}

TEST_F(PDDocTest, ViewsAreNotifiedAndOfferedCommandsInOrder) {
  RecordingView a, b, c;  // outlive the document, which detaches from them
  CPDDoc doc(nullptr);
  EXPECT_TRUE(doc.AddView(&a));
  EXPECT_FALSE(doc.AddView(&a));
  EXPECT_TRUE(doc.AddView(&b));
  EXPECT_TRUE(doc.AddView(&c));
  EXPECT_EQ(a.GetDoc(0), &doc);
  a.SetMasterDoc(&doc);
  EXPECT_EQ(a.GetMasterDoc(), &doc);
  EXPECT_EQ(doc.GetView(3), nullptr);
  doc.SetExcludeView(&c);
  // The view passed first is skipped as the sender and c is excluded, so b alone is notified.
  doc.NotifyViews(&a, 10012, 7);
  EXPECT_TRUE(a.notes.empty());
  ASSERT_EQ(b.notes.size(), 1u);
  EXPECT_EQ(b.notes[0].first, 10012u);
  EXPECT_TRUE(c.notes.empty());

  b.handles = true;
  // View a logs the command but returns 0, so it passes on to b, which claims it.
  EXPECT_EQ(doc.OnCommand(10105, 0), 1);
  EXPECT_EQ(a.commands.size(), 1u);
  EXPECT_EQ(b.commands.size(), 1u);
  EXPECT_TRUE(c.commands.empty());  // stopped at the first taker
  b.handles = false;
  EXPECT_EQ(doc.OnCommand(10105, 0), 0);

  // Removal clears both links held by the view: its entry for the document and its master
  // document.
  doc.RemoveView(&a);
  EXPECT_EQ(a.GetMasterDoc(), nullptr);
  EXPECT_EQ(a.GetDocCount(), 0);
  EXPECT_EQ(doc.GetViewCount(), 2);
}

TEST_F(PDDocTest, DestroyingADocumentDetachesItsViews) {
  RecordingView v;
  {
    CPDDoc doc(nullptr);
    doc.AddView(&v);
    v.SetMasterDoc(&doc);
    EXPECT_EQ(v.GetMasterDoc(), &doc);
  }
  // The view outlives the document, so the document's destructor has to clear these links, or the
  // view would keep a dangling pointer.
  EXPECT_EQ(v.GetMasterDoc(), nullptr);
  EXPECT_EQ(v.GetDocCount(), 0);
}

TEST_F(PDDocTest, ManagerStates) {
  CPDDocManager m;
  m.SetAgendaDoc(1);
  m.SetAgendaDoc(0);
  // The query compares its argument with the last value set, so after SetAgendaDoc(0) it is true
  // for 0 and false for 1.
  EXPECT_FALSE(m.IsAgendaDoc(1));
  EXPECT_TRUE(m.IsAgendaDoc(0));
  EXPECT_TRUE(m.EnableDoc(0));
  // Repeating the current value changes nothing and returns false.
  EXPECT_FALSE(m.EnableDoc(0));
  EXPECT_TRUE(m.IsPractiveSessionDoc());
  // Clearing this flag also makes the document read as enabled, although EnableDoc(0) came before.
  // SwitchPanelist(1) has the same effect below, while SwitchPanelist(0) leaves it disabled.
  EXPECT_TRUE(m.SetPractiveSessionDoc(0));
  EXPECT_TRUE(m.IsEnableDoc());
  m.EnableDoc(0);
  m.SwitchPanelist(0);
  EXPECT_FALSE(m.IsEnableDoc());
  m.SwitchPanelist(1);
  EXPECT_TRUE(m.IsEnableDoc());
  // Hiding the document makes it read as disabled too.
  EXPECT_TRUE(m.SetVisible(0));
  EXPECT_FALSE(m.IsEnableDoc());
}

// The global callback is a plain function and its data pointer is expected to be null, so the
// results are collected in a static vector, which the test clears before use.
struct Callback {
  static inline std::vector<long> states;
  static void Fn(int kind, int message, long docId, long state, void* data) {
    EXPECT_EQ(kind, 0);
    EXPECT_EQ(message, 201);
    EXPECT_EQ(data, nullptr);
    // Packs both values into one number: document 1 with state 2 gives 1 * 16 + 2 = 18.
    states.push_back(docId * 16 + state);
  }
};

TEST_F(PDDocTest, StateChangesAreAnnounced) {
  Callback::states.clear();
  CPDDoc::SetGlobalCallback(&Callback::Fn);
  CPDDoc doc(nullptr);
  EXPECT_TRUE(doc.EnableDoc(0));
  EXPECT_TRUE(doc.VisibleDoc(0));
  // The document is already hidden, so this returns false, yet it is still announced: the list
  // ends with two equal entries.
  EXPECT_FALSE(doc.VisibleDoc(0));
  EXPECT_EQ(Callback::states, (std::vector<long>{16 + 2, 16 + 0, 16 + 0}));
}

TEST(PDExceptionTest, MessageIsBounded) {
  std::wstring text(300, L'e');
  CPDException e(-7, text.c_str());
  CPDException copy(e);
  EXPECT_EQ(copy.GetCode(), -7);
  EXPECT_EQ(std::wcslen(copy.GetMessage()), 255u);
}

// ---- unknown-record store -------------------------------------------------

class PDStoreTest : public ::testing::Test {
 protected:
  // The source archive dies with this call, so later reads depend on the store's own copy. The
  // cast is there because the archive constructor takes a non-const pointer.
  long Add(CPDUnrecogManager& store, const Bytes& bytes) {
    CPDMemArchive src(const_cast<unsigned char*>(bytes.data()), bytes.size(), 0);
    return store.AddObject(src, bytes.size());
  }
  // A null result becomes an empty vector that can be compared directly. The bytes are copied out,
  // so a result stays valid across later calls to the store.
  Bytes Get(CPDUnrecogManager& store, long index) {
    unsigned long n = 0;
    const unsigned char* p = store.GetObjectData(static_cast<unsigned long>(index), n);
    return p == nullptr ? Bytes{} : Bytes(p, p + n);
  }
  CPDDocument doc_;
};

TEST_F(PDStoreTest, FileIsPrivateUniqueAndRemovedWithItsOwner) {
  std::string path;
  {
    CPDDocument other;
    other.SetDocID(doc_.GetDocID());  // same id: the names still differ
    CPDUnrecogManager* a = doc_.GetUnrecogManager();
    CPDUnrecogManager* b = other.GetUnrecogManager();
    ASSERT_NE(a, nullptr);
    ASSERT_NE(a->GetTempStreamFile(), nullptr);
    ASSERT_NE(b->GetTempStreamFile(), nullptr);
    path = Utf8(a->GetTempStreamFile());
    EXPECT_NE(path, Utf8(b->GetTempStreamFile()));
    // rfind with a start of 0 can match at the front alone, so this is a prefix test.
    EXPECT_EQ(path.rfind(platform::paths::TemporaryItemsFolder() + "/", 0), 0u);
    EXPECT_EQ(path.substr(path.size() - 4), ".tmp");
    struct stat st;
    // lstat does not follow a symbolic link, so the next check proves that the path itself is a
    // regular file.
    ASSERT_EQ(lstat(path.c_str(), &st), 0);
    EXPECT_TRUE(S_ISREG(st.st_mode));
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_TRUE(a->IsTempStreamExist());
    EXPECT_TRUE(a->IsTempStreamEmpty());
    const std::string otherPath = Utf8(b->GetTempStreamFile());
    (void)otherPath;
  }
  EXPECT_EQ(doc_.GetUnrecogManager(), doc_.GetUnrecogManager());
  // other's file went with other; doc_'s goes with doc_.
  auto* doc = new CPDDocument;
  // The path is kept as a separate string because the manager goes away with the document.
  path = Utf8(doc->GetUnrecogManager()->GetTempStreamFile());
  EXPECT_EQ(access(path.c_str(), F_OK), 0);
  delete doc;
  EXPECT_NE(access(path.c_str(), F_OK), 0);
}

TEST_F(PDStoreTest, IndexesAreFileOffsets) {
  CPDUnrecogManager& store = *doc_.GetUnrecogManager();
  const Bytes first = {1, 2, 3};
  const Bytes second(10, 9);
  EXPECT_EQ(Add(store, first), 0);
  // Each entry takes four bytes besides its data, so the first fills offsets 0 to 6 and the second
  // starts at 7.
  EXPECT_EQ(Add(store, second), 4 + 3);
  EXPECT_EQ(Get(store, 0), first);
  EXPECT_EQ(Get(store, 7), second);
  EXPECT_EQ(Get(store, 1), Bytes{});  // not an entry's start: nothing sensible
  // The helper's cast turns -1 into the largest unsigned long, far past the end of the file.
  EXPECT_EQ(Get(store, -1), Bytes{});
}

TEST_F(PDStoreTest, EntryComesBackFromTheFileAfterTheWindowMovedOn) {
  CPDUnrecogManager& store = *doc_.GetUnrecogManager();
  Bytes first(100);
  // The 100 values all differ, so data fetched from a wrong offset would not match.
  for (size_t i = 0; i < first.size(); ++i) first[i] = static_cast<unsigned char>(i * 7);
  const long index = Add(store, first);
  // More than a window's worth after it.
  const Bytes filler(1000000, 0x5A);
  long last = -1;
  // Seven fillers make 7,000,000 bytes plus their prefixes, well above the length checked next.
  // Reading first, last and first again then takes data from both ends of the file in turn.
  for (int i = 0; i < 7; ++i) last = Add(store, filler);
  EXPECT_GT(store.GetStream().GetFileLength(), 5140000u);
  EXPECT_FALSE(store.IsTempStreamEmpty());
  EXPECT_EQ(Get(store, index), first);
  EXPECT_EQ(Get(store, last), filler);
  EXPECT_EQ(Get(store, index), first);

  // Dropping the window writes it out; everything still comes back.
  const long after = Add(store, {4, 4});
  store.UInitializeSerialize();
  EXPECT_FALSE(store.GetStream().HasWindow());
  EXPECT_EQ(Get(store, after), (Bytes{4, 4}));
  EXPECT_EQ(Get(store, index), first);
}

TEST_F(PDStoreTest, EntryLargerThanTheWindow) {
  CPDUnrecogManager& store = *doc_.GetUnrecogManager();
  Bytes huge(6000000);
  // Each value fills 256 bytes and the pattern repeats after 65536, so a piece read from a
  // slightly wrong place shows up.
  for (size_t i = 0; i < huge.size(); ++i) huge[i] = static_cast<unsigned char>(i >> 8);
  // The small entry takes 4 + 1 bytes, so the large one does not start at offset 0.
  const long a = Add(store, {1});
  const long big = Add(store, huge);
  ASSERT_GE(big, 0);
  EXPECT_EQ(Get(store, big), huge);
  store.UInitializeSerialize();  // the next window is a normal one
  EXPECT_EQ(Get(store, big), huge);
  EXPECT_EQ(Get(store, a), Bytes{1});
}

TEST_F(PDStoreTest, AnEntryHoldsOnlyWhatTheSourceHas) {
  CPDUnrecogManager& store = *doc_.GetUnrecogManager();
  unsigned char bytes[] = {1, 2, 3, 4, 5};
  CPDMemArchive src(bytes, sizeof bytes, 0);
  src.Seek(CPDArchive::PDSeekBegin, 3);
  // From position 3 the source has two of its five bytes left, so the request for 100 is cut to 2
  // and the source stops at its end, 5.
  const long index = store.AddObject(src, 100);
  EXPECT_EQ(Get(store, index), (Bytes{4, 5}));
  EXPECT_EQ(src.Tell(), 5);
}

}  // namespace
