// The open pipeline: refusals and their alerts, pictures and PDF files
// loaded into a new document, media files and web content as embedded
// objects, a close during the load, and the list of files received
// before the meeting.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "documentshare/HMF-SDK/HMFRuntime/pd_node_hmf.h"
#include "documentshare/dvsrc/dv_app.h"
#include "documentshare/dvsrc/dv_remote_view.h"
#include "documentshare/image/img_codec.h"
#include "documentshare/include/hmf/kq/pd_archive.h"
#include "documentshare/zpdf/pdcore/pddoc/pd_document.h"
#include "documentshare/zpdf/pdcore/model/pd_document_header.h"
#include "documentshare/zpdf/pdcore/pdpage/pd_object_table.h"
#include "documentshare/zpdf/pdcore/pdpage/pd_wb_page.h"
#include "documentshare/zpdf/pdcore/pdpage/pd_page_kinds.h"
#include "documentshare/zpdf/pdcore/pdshape/pd_shape_group.h"
#include "documentshare/zpdf/pdcore/tests/pd_doc_test_util.h"
#include "platform/base/encoding.h"
#include "platform/gfx/pdf.h"

namespace {

namespace gfx = platform::gfx;

// Notes alerts (their texts), status messages and progress steps.
class OpenApp : public CDvApp {
 public:
  // Alert texts arrive in data as UTF-8, for 6021 and 6040 alike, and for 6040 value2 is the modal
  // type. For 1516 the pair kept is the document id, then the status. The base still gets the
  // message afterwards, so recording does not change what the app does.
  int SendUiMessage(int code, long value1, long value2, void* data) override {
    if (code == 6021 || code == 6040) {
      std::wstring text;
      EXPECT_TRUE(platform::text::Utf8ToWide(static_cast<const char*>(data), text));
      alerts.push_back(text);
    }
    if (code == 6040) modalTypes.push_back(value2);
    if (code == 1516) statuses.emplace_back(value1, value2);
    // The hook runs inside the load, which lets a test close the document or leave the meeting
    // halfway through. Steps are counted only while a hook is set; without one, steps stays where
    // it was.
    if (code == 6084 && onStep) onStep(++steps);
    return CDvApp::SendUiMessage(code, value1, value2, data);
  }
  std::vector<std::wstring> alerts;
  std::vector<long> modalTypes;
  std::vector<std::pair<long, long>> statuses;
  int steps = 0;
  std::function<void(int)> onStep;
};

// Builds the PDF in memory, two pages of 100 by 80, so the tests need no sample file. Should the
// writer fail, the result is empty and the test that imports it fails.
std::vector<uint8_t> TwoPagePdf() {
  gfx::PdfWriter writer;
  for (int i = 0; i < 2; ++i) {
    gfx::Context* page = writer.BeginPage(100, 80);
    page->SetFillColor(gfx::Color{0, 0, 1, 1});
    page->FillRect(gfx::Rect(5, 5, 20, 20));
  }
  return writer.Finish().value_or(std::vector<uint8_t>{});
}

class DvAppOpenTest : public ::testing::Test {
 protected:
  // A stored document of the two-page PDF's pages, saved by our writer.
  std::wstring SavedDocument(const std::string& name, bool embeddedMedia) {
    const std::string p = tmp.Base() + "/" + name;
    const std::wstring path(p.begin(), p.end());
    // A separate app does the import, so its messages and state do not mix with those of the app
    // under test.
    CDvApp maker;
    CPDDocument source(&maker);
    source.BeginImportFile();
    EXPECT_EQ(maker.ImportPDFFile(Write("src-" + name + ".pdf", TwoPagePdf()).c_str(), &source), 1);
    source.EndImportFile();
    // The flag is set after the import and before Save, so it goes into the stored header. No
    // media object is added; the flag alone marks the file as holding media.
    source.GetPDDocumentHeader()->SetHMFObjectFlag(embeddedMedia);
    // EXPECT is used because the function returns a value, and the ASSERT macros work only in
    // functions that return void.
    EXPECT_TRUE(source.Save(path.c_str(), 0, nullptr));
    return path;
  }

  // The page, shape and embedded node kinds are registered once for the suite, before a test
  // builds or loads pages.
  static void SetUpTestSuite() {
    PDPageRegisterKinds();
    RegisterShapeObjects();
    RegisterNodeHMFObjects();
  }
  void SetUp() override {
    ASSERT_EQ(InitImageEngine(0), 0);
    // The flag is reached through a static function and so outlives a single app. It is set before
    // each test, and again where a test calls Reset between its own cases.
    CDvApp::OpenPendingDocTimerValid() = true;
  }
  void TearDown() override { CDvApp::Reset(); }

  // An empty vector still creates the file, which the test with the empty text file relies on;
  // fwrite is skipped then because data() may be null. The path is widened byte by byte, which is
  // right for plain ASCII names only.
  std::wstring Write(const std::string& name, const std::vector<uint8_t>& bytes) {
    const std::string path = tmp.Base() + "/" + name;
    FILE* f = std::fopen(path.c_str(), "wb");
    EXPECT_NE(f, nullptr);
    if (f != nullptr) {
      if (!bytes.empty()) std::fwrite(bytes.data(), 1, bytes.size(), f);
      std::fclose(f);
    }
    return std::wstring(path.begin(), path.end());
  }
  // Opens to share, with no display name. The order differs from OpenDocument: type comes third
  // here but last there, after style and the given id.
  int Open(const std::wstring& path, unsigned long* id = nullptr, int type = 0, unsigned long style = 0,
           unsigned long given = 0) {
    return app.OpenDocument(path.c_str(), id, nullptr, 1, style, given, type);
  }

  PDTempFolderScope tmp;
  OpenApp app;
};

constexpr const wchar_t* kUnknown =
    L"Unable to share this document, because either the file is damaged or the file format is not recognized.";

// Besides the pages, this checks that the open has cleaned up after itself: no import is left
// running, the importing document is null and the opening status is 0, without which the next open
// would be refused. The file name is kept in two parts, the name and the extension without its
// dot.
TEST_F(DvAppOpenTest, PdfFileBecomesANewDocumentOfItsPages) {
  const std::wstring path = Write("Quarterly Plan.pdf", TwoPagePdf());
  unsigned long id = 0;
  EXPECT_EQ(Open(path, &id), 1);
  ASSERT_EQ(app.GetDocumentCount(), 1);
  CPDDocument* doc = app.GetDocumentAt(0);
  EXPECT_EQ(doc->GetDocID(), id);
  EXPECT_EQ(doc->GetPageCount(), 2u);
  EXPECT_FALSE(doc->IsImporting());
  EXPECT_EQ(app.GetOpeningFileName(), L"Quarterly Plan");
  EXPECT_EQ(app.GetOpeningFileExt(), L"pdf");
  EXPECT_EQ(app.statuses, (std::vector<std::pair<long, long>>{{0, 2}}));
  EXPECT_EQ(app.GetOpeningDocStatus(), 0);
  EXPECT_EQ(app.GetImportingDoc(), nullptr);
  EXPECT_TRUE(app.alerts.empty());
}

// The title loses its folder and only the last extension, so report.final.pdf becomes
// report.final. A display name takes the place of the file's own name: plain.pdf is tabbed as
// Budget 2027.
TEST_F(DvAppOpenTest, AnOpenedFileIsTabbedByItsNameAndNumberedByTheNode) {
  const struct {
    const char* file;
    const wchar_t* display;
    const wchar_t* title;
  } cases[] = {
      {"report.final.pdf", nullptr, L"report.final"},
      {"plain.pdf", L"/shown/Budget 2027.pdf", L"Budget 2027"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    const std::wstring path = Write(c.file, TwoPagePdf());
    unsigned long id = 0;
    ASSERT_EQ(app.OpenDocument(path.c_str(), &id, c.display, 1, 0, 0, 0), 1);
    CPDDocument* doc = app.GetDocByDocID(id);
    ASSERT_NE(doc, nullptr);
    EXPECT_EQ(std::wstring(doc->GetTabTitle()), c.title);
    // Comparing four bytes takes in the closing zero, so a longer type that begins with PDF would
    // fail.
    EXPECT_EQ(std::memcmp(doc->GetPDDocumentHeader()->GetDocHeader().originalType, "PDF", 4), 0);
    // The low 16 bits of a new id are those of the session view's node id.
    EXPECT_EQ(id & 0xFFFF, app.GetRemoteView()->GetNodeID() & 0xFFFF);
  }
}

// With style 4 the given id is used as it stands instead of one made from the node id, and it
// comes back through the id argument too.
TEST_F(DvAppOpenTest, GivenIdWithOpenStyleFour) {
  const std::wstring path = Write("deck.pdf", TwoPagePdf());
  unsigned long id = 0;
  EXPECT_EQ(Open(path, &id, 0, 4, 0x12345), 1);
  EXPECT_EQ(id, 0x12345u);
  ASSERT_NE(app.GetDocByDocID(0x12345), nullptr);
}

// An open to share keeps the session view among the document's views; an
// open for this participant alone leaves it out. The open style goes into
// the document's flags.
TEST_F(DvAppOpenTest, TheShareFlagAndOpenStyleReachTheNewDocument) {
  const struct {
    int share;
    unsigned long style;
    bool sessionViewLeftOut;
  } cases[] = {{1, 0, false}, {0, 0, true}, {0, 2, true}, {1, 2, false}};
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << "share " << c.share << " style " << c.style);
    const std::wstring path = Write("doc" + std::to_string(n++) + ".pdf", TwoPagePdf());
    unsigned long id = 0;
    ASSERT_EQ(app.OpenDocument(path.c_str(), &id, nullptr, c.share, c.style, 0, 0), 1);
    CPDDocument* doc = app.GetDocByDocID(id);
    ASSERT_NE(doc, nullptr);
    EXPECT_EQ(doc->GetExcludeView() == app.GetRemoteView(), c.sessionViewLeftOut);
    // Asks that the style's bits are present, not that the flags equal the style, so other flags
    // may be set as well. For style 0 this holds for any value; those rows test the view.
    EXPECT_EQ(doc->GetCourseMaterialData() & c.style, c.style);
  }
}

// The second file holds a good PDF but its name is nothing except an extension, and that alone
// gets it refused. An unknown extension and a missing file give the same alert.
TEST_F(DvAppOpenTest, RefusalsAndTheirAlerts) {
  const std::wstring unknown = Write("notes.xyz", {'a'});
  const std::wstring onlyExtension = Write(".pdf", TwoPagePdf());
  struct Case {
    std::wstring path;
    std::vector<std::wstring> alerts;
  } cases[] = {
      {unknown, {kUnknown}},
      {onlyExtension, {kUnknown}},
      {L"/nonexistent/file.pdf", {kUnknown}},
  };
  for (const Case& c : cases) {
    app.alerts.clear();
    EXPECT_EQ(Open(c.path), 0);
    EXPECT_EQ(app.alerts, c.alerts);
    EXPECT_EQ(app.GetDocumentCount(), 0);
    // The cases share one app, so the status has to return to 0 after each refusal: otherwise the
    // next case would be turned away as a second open, without an alert.
    EXPECT_EQ(app.GetOpeningDocStatus(), 0);
  }
}

TEST_F(DvAppOpenTest, SecondOpenWhileOneRunsChangesNothing) {
  const std::wstring path = Write("deck.pdf", TwoPagePdf());
  // Plays an open that is already running. The second one returns 0 without an alert and leaves
  // the status at 1, since ending it would end the first open's state.
  app.SetOpeningDocStatus(1);
  EXPECT_EQ(Open(path), 0);
  EXPECT_EQ(app.GetDocumentCount(), 0);
  EXPECT_TRUE(app.alerts.empty());
  EXPECT_EQ(app.GetOpeningDocStatus(), 1);
}

// The file has a PDF header line and nothing after it, so it passes by its name and fails in the
// load. The document made for it beforehand has to go again, and no status message may announce
// it.
TEST_F(DvAppOpenTest, DamagedPdfRemovesThePreparedDocument) {
  const std::wstring path = Write("broken.pdf", {'%', 'P', 'D', 'F', '-', '1', '.', '4', '\n'});
  EXPECT_EQ(Open(path), 0);
  EXPECT_EQ(app.GetDocumentCount(), 0);
  EXPECT_EQ(app.GetOpeningDocStatus(), 0);
  EXPECT_TRUE(app.statuses.empty());
}

TEST_F(DvAppOpenTest, CloseDuringTheLoadRemovesTheDocument) {
  const std::wstring path = Write("deck.pdf", TwoPagePdf());
  app.onStep = [&](int n) {
    // The close is asked for at step 2, yet the count below reaches 4: the stop is not immediate,
    // so code that runs during a load must expect a few more steps after it.
    if (n == 2) app.SetDeleteDocStatus(1);
  };
  EXPECT_EQ(Open(path), 0);
  EXPECT_EQ(app.GetDocumentCount(), 0);
  // The open clears the close request itself; if it stayed set, it could stop the next load as
  // well.
  EXPECT_EQ(app.GetDeleteDocStatus(), 0);
  EXPECT_EQ(app.steps, 4);  // page 1 ended before the stop
}

TEST_F(DvAppOpenTest, MediaFileAsStreamOrAsObject) {
  // The 64 zero bytes are no playable film. The opens below succeed all the same, so they rest on
  // the name and the type asked for, not on the contents.
  const std::wstring movie = Write("talk.mp4", std::vector<uint8_t>(64, 0));
  // A stream asked for by an attendee.
  EXPECT_EQ(Open(movie, nullptr, 3), 0);
  EXPECT_EQ(app.alerts, std::vector<std::wstring>{L"Only the presenter can share an audio or video file."});
  EXPECT_EQ(app.modalTypes, std::vector<long>{5});
  EXPECT_EQ(app.GetDocumentCount(), 0);

  app.SetPresenter(true);
  // The same call as before, now from a presenter: the role made the difference, not the file.
  EXPECT_EQ(Open(movie, nullptr, 3), 1);
  ASSERT_EQ(app.GetDocumentCount(), 1);
  EXPECT_EQ(app.GetDocumentAt(0)->GetAppType(), 4);
  EXPECT_EQ(app.GetDocumentAt(0)->GetPageCount(), 1u);
  EXPECT_EQ(app.GetDocumentAt(0)->GetZoomContext().GetFitToWindow(), -1);
  ASSERT_NE(app.GetDocumentAt(0)->GetPDDocumentHeader(), nullptr);
  EXPECT_TRUE(app.GetDocumentAt(0)->GetPDDocumentHeader()->GetHMFObjectFlag());

  // Opening the same path again gives a second document instead of returning to the first. Type 0
  // is open to the path as an object, where type 3 made a stream.
  EXPECT_EQ(Open(movie, nullptr, 0), 1);
  ASSERT_EQ(app.GetDocumentCount(), 2);
  EXPECT_EQ(app.GetDocumentAt(1)->GetOriginalFileName(), movie);
  // Each document's one page holds the object made from the file, under
  // the page's node, known by its object id.
  const struct {
    const char* component;
    const wchar_t* file;
  } objects[] = {{"TandorStm", movie.c_str()}, {"TandorVdo", movie.c_str()}};
  // Documents come in the order they were opened, so index 0 is the stream and index 1 the object,
  // matching the rows of objects.
  for (int d = 0; d < 2; ++d) {
    SCOPED_TRACE(objects[d].component);
    CPDDocument& doc = *app.GetDocumentAt(d);
    CPDWbPage* page = doc.LoadPage(0, 0);
    ASSERT_NE(page, nullptr);
    EXPECT_TRUE(page->HasHMFEmbeddedObject());
    std::vector<CPDNodeHMF*> nodes;
    // Embedded objects lie in tables of their own set, so other tables are passed over. The cast
    // gives null for an item of another class, and the check after the loop catches that.
    for (unsigned short t = 0; t < page->GetObjectTableCount(); ++t) {
      CPDObjectTable* table = page->GetObjectTableAt(t);
      if (table->GetObjectSet() != PDOBJSET_EMBEDDED) continue;
      for (unsigned long i = 0; i < table->GetItemCount(); ++i)
        nodes.push_back(dynamic_cast<CPDNodeHMF*>(table->GetItemAt(i)->pObject));
    }
    ASSERT_EQ(nodes.size(), 1u);
    ASSERT_NE(nodes[0], nullptr);
    EXPECT_STREQ(nodes[0]->GetName(), objects[d].component);
    EXPECT_EQ(nodes[0]->GetSource(), std::wstring(objects[d].file));
    EXPECT_NE(nodes[0]->GetObjectID(), 0u);
    // The node id must equal the object id, because the lookup under the page node below finds the
    // object by its node id.
    EXPECT_EQ(nodes[0]->GetNodeID(), nodes[0]->GetObjectID());
    CPDNodeBase* pageNode = doc.FindChildNode(static_cast<unsigned long>(page->GetPageNo()));
    ASSERT_NE(pageNode, nullptr);
    CPDNodeHMF* made = node_cast(pageNode->FindChildNode(nodes[0]->GetNodeID()));
    ASSERT_NE(made, nullptr);
    EXPECT_STREQ(made->GetName(), objects[d].component);
  }
}

// The address serves as the file name and Web as the extension. A text of 3000 characters is cut
// to 1024 and still opens, while null returns 0 and adds no document, which leaves the count at 2.
TEST_F(DvAppOpenTest, WebContentNamesItsDocumentAndKeepsAtMost1024Characters) {
  EXPECT_EQ(app.ShareWebContent(L"https://example.org/a", 6), 1);
  EXPECT_EQ(app.GetOpeningFileName(), L"https://example.org/a");
  EXPECT_EQ(app.GetOpeningFileExt(), L"Web");
  const std::wstring longText(3000, L'x');
  EXPECT_EQ(app.ShareWebContent(longText.c_str(), 6), 1);
  EXPECT_EQ(app.GetOpeningFileName().size(), 1024u);
  EXPECT_EQ(app.ShareWebContent(nullptr, 6), 0);
  EXPECT_EQ(app.GetDocumentCount(), 2);
}

// A leading dot and the case of the letters do not matter, but the whole extension has to match:
// pptxx is not taken for pptx. Null and an empty text give false.
TEST_F(DvAppOpenTest, NewerPresentationFormats) {
  struct Case {
    const wchar_t* type;
    bool newer;
  } cases[] = {{L".PPTX", true}, {L"pptm", true}, {L".potx", true}, {L"PPSM", true},
               {L".PPT", false}, {L"pptxx", false}, {L"", false}, {nullptr, false}};
  for (const Case& c : cases) EXPECT_EQ(CDvApp::IsPowerPoint2007File(c.type), c.newer) << (c.type ? c.type : L"null");
}

// The ids 0x10000 and 0xFFE0000 send nothing. For another document the call takes the status first
// and the id second, while the message carries the id first.
TEST_F(DvAppOpenTest, BuiltInDocumentsGetNoStatus) {
  app.SetCFWDocStatus(2, 0x10000);
  app.SetCFWDocStatus(2, 0xFFE0000);
  EXPECT_TRUE(app.statuses.empty());
  app.SetCFWDocStatus(1, 0x30001);
  EXPECT_EQ(app.statuses, (std::vector<std::pair<long, long>>{{0x30001, 1}}));
}

// The list as the session hands it over, written out by hand: a count of
// 3, then "/a/x.hmf", an empty name (skipped) and "/b.hmf".
TEST_F(DvAppOpenTest, CourseMaterialListFromItsBytes) {
  const std::vector<uint8_t> list = {
      0x03, 0x00, 0x00, 0x00,                                // three files
      0x08, 0x00, 0x00, 0x00, '/', 'a', '/', 'x', '.', 'h', 'm', 'f',  // 8 bytes
      0x00, 0x00, 0x00, 0x00,                                // empty name
      0x06, 0x00, 0x00, 0x00, '/', 'b', '.', 'h', 'm', 'f',  // 6 bytes
  };
  EXPECT_EQ(app.SetCourseMaterials(list.data(), list.size()), 1);
  EXPECT_EQ(app.GetCourseMaterialSize(), 2u);
  // A length past the end refuses the list whole and keeps the old one.
  std::vector<uint8_t> cut = list;
  // Byte 20 is the low byte of the last name's length: 4 for the count, 12 for the first name and
  // 4 for the empty one come to 20. It now claims 64 bytes where 6 are left.
  cut[20] = 0x40;
  EXPECT_EQ(app.SetCourseMaterials(cut.data(), cut.size()), 0);
  EXPECT_EQ(app.GetCourseMaterialSize(), 2u);
  EXPECT_EQ(app.SetCourseMaterials(nullptr, 4), 0);
  EXPECT_EQ(app.SetCourseMaterials(list.data(), 0), 0);
  // A name longer than the record's 1023 bytes is not cut to another path.
  std::vector<uint8_t> longName = {0x01, 0x00, 0x00, 0x00, 0x00, 0x04, 0x00, 0x00};  // one name of 1024 bytes
  // The list itself is well formed, so the call returns 1, but its one name is left out. The size
  // of 0 shows that the earlier list of two has been replaced.
  longName.resize(longName.size() + 1024, 'a');
  EXPECT_EQ(app.SetCourseMaterials(longName.data(), longName.size()), 1);
  EXPECT_EQ(app.GetCourseMaterialSize(), 0u);
  ASSERT_EQ(app.SetCourseMaterials(list.data(), list.size()), 1);
  // Neither file exists: nothing opens.
  CPDDocumentHeader header;
  // Having a name in the list is not enough: no file can be read at either path, so nothing opens
  // and the id is not marked as pre-downloaded.
  EXPECT_FALSE(app.OpenCourseMaterialFile(0x50001, header));
  EXPECT_FALSE(app.IsPreDownloadDoc(0x50001));
}

// A stored document saved before the meeting, announced by its header:
// opened once under the announced id and marked pre-downloaded.
TEST_F(DvAppOpenTest, AnnouncedCourseMaterialOpensOnceUnderItsId) {
  const std::string hmfPath = tmp.Base() + "/material.hmf";
  const std::wstring hmf(hmfPath.begin(), hmfPath.end());
  {
    CPDDocument source(&app);
    // ImportPDFFile is given a document that has a header; one is made here only if the
    // constructor left none.
    if (source.GetPDDocumentHeader() == nullptr) source.SetPDDocumentHeader(new CPDDocumentHeader());
    source.BeginImportFile();
    ASSERT_EQ(app.ImportPDFFile(Write("src.pdf", TwoPagePdf()).c_str(), &source), 1);
    source.EndImportFile();
    ASSERT_TRUE(source.Save(hmf.c_str(), 0, nullptr));
  }
  CPDDocumentHeader announced;
  {
    CPDFileArchive file;
    // The header is read back from the saved file, so the announcement carries just what the file
    // holds. The block closes the archive before the app opens the same file.
    ASSERT_TRUE(file.OpenFile(hmf.c_str(), 3, 1));
    ASSERT_TRUE(announced.ReadDocHeaderFromArchive(file));
  }
  const std::string utf8(hmf.begin(), hmf.end());
  // One file, then its length in four bytes, low byte first. Only the lowest byte is filled in, so
  // the path must be no longer than 255 bytes.
  std::vector<uint8_t> list = {1, 0, 0, 0, static_cast<uint8_t>(utf8.size()), 0, 0, 0};
  list.insert(list.end(), utf8.begin(), utf8.end());
  ASSERT_EQ(app.SetCourseMaterials(list.data(), list.size()), 1);

  // The call gets an id and a header but no path: the file is found by comparing the header with
  // those of the listed files.
  EXPECT_TRUE(app.OpenCourseMaterialFile(0x40001, announced));
  CPDDocument* doc = app.GetDocByDocID(0x40001);
  ASSERT_NE(doc, nullptr);
  EXPECT_EQ(doc->GetPageCount(), 2u);
  EXPECT_TRUE(doc->GetPreDownloadFlag());
  EXPECT_TRUE(doc->IsModified());
  EXPECT_TRUE(app.IsPreDownloadDoc(0x40001));
  // Announced again: the record is opened already.
  EXPECT_FALSE(app.OpenCourseMaterialFile(0x40001, announced));
  EXPECT_EQ(app.GetDocumentCount(), 1);
}

// Found by the open fuzz target: an empty text file goes to the
// conversion, which did not start; the next open must not be refused.
TEST_F(DvAppOpenTest, ConversionThatDidNotStartEndsTheOpen) {
  const std::wstring text = Write("notes.txt", {});
  EXPECT_EQ(Open(text), 0);
  EXPECT_EQ(app.GetOpeningDocStatus(), 0);
  // The proof that matters: had the failed conversion left the status set, this good PDF would be
  // refused.
  EXPECT_EQ(Open(Write("deck.pdf", TwoPagePdf())), 1);
}

// A stored document of several pages reports one progress step a page
// after giving the page count as the maximum, and stops as soon as the
// user closes the document being opened.
TEST_F(DvAppOpenTest, OpeningAStoredDocumentReportsProgressAndStopsWhenClosed) {
  const std::string p = tmp.Base() + "/long.hmf";
  const std::wstring path(p.begin(), p.end());
  {
    CDvApp maker;
    CPDDocument source(&maker);
    // Makes six pages, each stored before the next one is begun, so the later checks have a page
    // count that differs from the step at which they stop.
    for (int i = 0; i < 6; ++i) {
      ASSERT_NE(source.NewPage(), nullptr);
      ASSERT_TRUE(source.SaveImportingPage());
    }
    ASSERT_TRUE(source.Save(path.c_str(), 0, nullptr));
  }
  std::vector<long> maxima;
  app.SetCallback([&](unsigned int id, long v1, long, void*, void*, void*, void*) {
    if (id == 6083) maxima.push_back(v1);
  });
  // An empty hook is needed because steps are counted only while one is set.
  app.onStep = [](int) {};
  CPDDocument whole(&app);
  EXPECT_TRUE(whole.OpenFile(path.c_str()));
  EXPECT_EQ(maxima, std::vector<long>{6});
  EXPECT_EQ(app.steps, 6);

  app.steps = 0;
  // Here the load ends at the very step that asked for the close, so the count is 2 and not 6, and
  // the open reports failure.
  app.onStep = [&](int step) {
    if (step == 2) app.SetDeleteDocStatus(1);
  };
  CPDDocument closed(&app);
  EXPECT_FALSE(closed.OpenFile(path.c_str()));
  EXPECT_EQ(app.steps, 2);
  // Cleared by hand, so that the next stop can come only from the exit flag.
  app.SetDeleteDocStatus(0);

  app.steps = 0;
  // Leaving the meeting stops the load in the same way as closing the document, here after the
  // first page.
  app.onStep = [&](int) { app.SetExitMeetingFlag(1); };
  CPDDocument leaving(&app);
  EXPECT_FALSE(leaving.OpenFile(path.c_str()));
  EXPECT_EQ(app.steps, 1);
  app.SetExitMeetingFlag(0);
  app.onStep = nullptr;
}

// A stored document follows the same rules as a PDF: style 4 keeps the given id, and the name is
// split from its extension.
TEST_F(DvAppOpenTest, StoredDocumentOpensUnderTheGivenId) {
  const std::wstring path = SavedDocument("deck.hmf", false);
  unsigned long id = 0;
  EXPECT_EQ(Open(path, &id, 0, 4, 0x12345), 1);
  EXPECT_EQ(id, 0x12345u);
  CPDDocument* doc = app.GetDocByDocID(0x12345);
  ASSERT_NE(doc, nullptr);
  EXPECT_EQ(doc->GetPageCount(), 2u);
  EXPECT_EQ(app.GetOpeningFileName(), L"deck");
  EXPECT_EQ(app.GetOpeningFileExt(), L"hmf");
}

// The UI refuses embedded media: alert, result 1, and no document.
class NoMediaApp : public OpenApp {
 public:
  // Code 6038 is a question whose answer is a single byte in data; 0 refuses. The rest goes
  // through OpenApp, so alerts are still recorded.
  int SendUiMessage(int code, long value1, long value2, void* data) override {
    if (code == 6038) *static_cast<unsigned char*>(data) = 0;
    return OpenApp::SendUiMessage(code, value1, value2, data);
  }
};

TEST_F(DvAppOpenTest, StoredDocumentWithRefusedMediaIsNotOpened) {
  const std::wstring withMedia = SavedDocument("media.hmf", true);
  const std::wstring plain = SavedDocument("plain.hmf", false);
  NoMediaApp strict;
  // The result is 1 although nothing was opened, so a caller cannot take 1 to mean that a document
  // exists; the count tells.
  EXPECT_EQ(strict.OpenDocument(withMedia.c_str(), nullptr, nullptr, 1, 0, 0, 0), 1);
  EXPECT_EQ(strict.alerts,
            std::vector<std::wstring>{L"The file you selected cannot be opened because it contains an unsupported media type."});
  EXPECT_EQ(strict.GetDocumentCount(), 0);
  EXPECT_EQ(strict.GetOpeningDocStatus(), 0);
  // The same app then opens a file without the media flag, which shows that the refusal depends on
  // the file's header and leaves nothing behind that blocks the next open.
  EXPECT_EQ(strict.OpenDocument(plain.c_str(), nullptr, nullptr, 1, 0, 0, 0), 1);
  EXPECT_EQ(strict.GetDocumentCount(), 1);
}

// A document opened here starts fitted to its first page: a page wider
// than tall shown whole (1), a taller one by its width (2); the page view
// lays the document out in its own mode.
TEST_F(DvAppOpenTest, AnOpenedDocumentFitsItsFirstPage) {
  const struct {
    const char* what;
    double width, height;  // the first PDF page's, in points
    bool stored;           // saved as a stored document first
    int fit;
  } cases[] = {
      {"landscape PDF", 100, 80, false, 1},
      {"portrait PDF", 80, 100, false, 2},
      {"landscape stored document", 100, 80, true, 1},
      {"portrait stored document", 80, 100, true, 2},
  };
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    gfx::PdfWriter writer;
    writer.BeginPage(c.width, c.height)->FillRect(gfx::Rect(5, 5, 20, 20));
    // The second page has its sides swapped, so a fit taken from the wrong page would give the
    // other mode and fail the row.
    writer.BeginPage(c.height, c.width)->FillRect(gfx::Rect(5, 5, 20, 20));  // the other way: not asked
    const std::string name = "first" + std::to_string(++n);
    std::wstring path = Write(name + ".pdf", writer.Finish().value_or(std::vector<uint8_t>{}));
    if (c.stored) {
      const std::string p = tmp.Base() + "/" + name + ".hmf";
      CDvApp maker;
      CPDDocument source(&maker);
      source.BeginImportFile();
      ASSERT_EQ(maker.ImportPDFFile(path.c_str(), &source), 1);
      source.EndImportFile();
      // From here path names the stored copy, so the viewer opens that one and the page shape has
      // to come through the save and the load.
      path.assign(p.begin(), p.end());
      ASSERT_TRUE(source.Save(path.c_str(), 0, nullptr));
    }
    OpenApp viewer;
    unsigned long id = 0;
    ASSERT_EQ(viewer.OpenDocument(path.c_str(), &id, nullptr, 1, 0, 0, 0), 1);
    CPDDocument* doc = viewer.GetDocByDocID(id);
    ASSERT_NE(doc, nullptr);
    EXPECT_EQ(doc->GetPageCount(), 2u);
    EXPECT_EQ(doc->GetZoomContext().GetFitToWindow(), c.fit);
    // The statics are reset between rows, and the pending timer flag is set again as SetUp does,
    // so each row starts like a fresh test.
    CDvApp::Reset();
    CDvApp::OpenPendingDocTimerValid() = true;
  }
}

}  // namespace
