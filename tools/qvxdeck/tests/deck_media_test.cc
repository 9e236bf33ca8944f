// Media lines of a deck script: each clip is carried whole in a large
// object of the stored document, and its page holds the embedded-media
// player's object (a movie or a sound clip) in the script's frame, named by
// the file and pointing at that large object; read back through the
// document's own load. Lines and inputs that cannot make one fail the
// build.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "documentshare/HMF-SDK/HMFRuntime/pd_node_hmf.h"
#include "documentshare/include/hmf/kq/pd_utf16_string.h"
#include "documentshare/zpdf/pdcore/pddoc/pd_document.h"
#include "documentshare/zpdf/pdcore/model/pd_document_header.h"
#include "documentshare/zpdf/pdcore/pddoc/pd_large_object.h"
#include "documentshare/zpdf/pdcore/pdpage/pd_object_table.h"
#include "documentshare/zpdf/pdcore/pdpage/pd_wb_page.h"
#include "platform/base/file_io.h"
#include "platform/media/movie_file.h"
#include "tools/mkclip/clip_writer.h"
#include "tools/mkswf/swf_writer.h"
#include "tools/qvxdeck/deck_builder.h"
#include "tools/qvxdeck/deck_script.h"

namespace {

std::wstring Wide(const std::string& s) { return PDUTF16String(s.c_str(), 1); }

std::vector<CPDNodeHMF*> MediaObjects(CPDWbPage* page) {
  std::vector<CPDNodeHMF*> out;
  for (unsigned short i = 0; i < page->GetObjectTableCount(); ++i) {
    CPDObjectTable* t = page->GetObjectTableAt(i);
    for (unsigned long k = 0; t != nullptr && k < t->GetItemCount(); ++k) {
      if (auto* n = dynamic_cast<CPDNodeHMF*>(t->GetItemAt(k)->pObject)) out.push_back(n);
    }
  }
  return out;
}

class DeckMedia : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    qvxdeck::RegisterEngine();
    RegisterNodeHMFObjects();
  }
  void SetUp() override {
    char pattern[] = "/tmp/qvxdeck-media-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    folder = pattern;
    mkclip::ClipOptions movie;
    movie.width = 64;
    movie.height = 48;
    movie.seconds = 1;
    std::string error;
    ASSERT_TRUE(mkclip::WriteClip(folder + "/clip.mov", movie, &error)) << error;
    mkclip::ClipOptions sound;
    sound.video = false;
    sound.seconds = 0.5;
    ASSERT_TRUE(mkclip::WriteClip(folder + "/sound.wav", sound, &error)) << error;
    ASSERT_TRUE(platform::WriteFileAtomically(folder + "/count.swf", mkswf::CountingMovie(4), 0600));
  }
  void TearDown() override {
    for (const char* f : {"clip.mov", "sound.wav", "count.swf", "out.hmf"}) ::unlink((folder + "/" + f).c_str());
    ::rmdir(folder.c_str());
  }
  std::vector<uint8_t> Bytes(const std::string& path) {
    std::vector<uint8_t> b;
    EXPECT_TRUE(platform::ReadFile(path, uint64_t(64) << 20, b)) << path;
    return b;
  }
  std::string folder;
};

TEST_F(DeckMedia, ClipsTravelInTheDocumentAndTheirObjectsStandInTheirFrames) {
  std::string error;
  const auto script = qvxdeck::ParseScript(
      "page title\ntext 100 100 300 DejaVu_Sans 400 000000 | Media\n"
      "media movie clip.mov 1000 2000 6400 3600\nmedia sound sound.wav 9000 2500 1200 900\n"
      "media flash count.swf 9000 4000 3200 2400\n"
      // Streamed from the presenter's own disk: named, not carried, so no
      // such input is needed.
      "media stream away.mov 1000 6000 3200 1800\n",
      &error);
  ASSERT_TRUE(script) << error;
  ASSERT_TRUE(qvxdeck::BuildPresentation(*script, folder, folder + "/out.hmf", &error)) << error;
  // The inputs go: the document carries the clips itself.
  const std::vector<uint8_t> clip = Bytes(folder + "/clip.mov"), sound = Bytes(folder + "/sound.wav"),
                             flash = Bytes(folder + "/count.swf");
  ::unlink((folder + "/clip.mov").c_str());
  ::unlink((folder + "/sound.wav").c_str());
  ::unlink((folder + "/count.swf").c_str());

  CPDDocument doc;
  ASSERT_TRUE(doc.OpenFile(Wide(folder + "/out.hmf").c_str()));
  ASSERT_NE(doc.GetPDDocumentHeader(), nullptr);
  EXPECT_TRUE(doc.GetPDDocumentHeader()->GetHMFObjectFlag());
  CPDWbPage* page = doc.LoadPage(0, 0);
  ASSERT_NE(page, nullptr);
  doc.SetCurrentPage(page);
  EXPECT_TRUE(page->HasHMFEmbeddedObject());
  const std::vector<CPDNodeHMF*> objects = MediaObjects(page);
  ASSERT_EQ(objects.size(), 4u);
  struct Want {
    const char* name;
    const wchar_t* source;
    tagHMFRect rect;
    const std::vector<uint8_t>* bytes;
  } want[] = {{"TandorVdo", L"clip.mov", {1000, -2000, 7400, -5600}, &clip},
              {"TandorAud", L"sound.wav", {9000, -2500, 10200, -3400}, &sound},
              {"TandorFlh", L"count.swf", {9000, -4000, 12200, -6400}, &flash},
              {"TandorStm", L"away.mov", {1000, -6000, 4200, -7800}, nullptr}};
  for (const Want& w : want) {
    SCOPED_TRACE(w.name);
    CPDNodeHMF* node = nullptr;
    for (CPDNodeHMF* n : objects)
      if (std::string(n->GetName()) == w.name) node = n;
    ASSERT_NE(node, nullptr);
    // No saved source: the object plays the file its large object carries
    // and stands in its own frame on the page.
    EXPECT_FALSE(node->HasSource());
    EXPECT_EQ(node->GetSource(), w.source);
    // Vertical twips count upwards from the page's top edge.
    EXPECT_EQ(node->GetRect().left, w.rect.left);
    EXPECT_EQ(node->GetRect().top, w.rect.top);
    EXPECT_EQ(node->GetRect().right, w.rect.right);
    EXPECT_EQ(node->GetRect().bottom, w.rect.bottom);
    // Converted for the view, the frame is where the script put it: below
    // the top edge, top above bottom.
    Rect r{static_cast<int16_t>(node->GetRect().top), static_cast<int16_t>(node->GetRect().left),
           static_cast<int16_t>(node->GetRect().bottom), static_cast<int16_t>(node->GetRect().right)};
    doc.CalculateObjectRect(r);
    EXPECT_GT(r.top, 0);
    EXPECT_LT(r.top, r.bottom);
    EXPECT_LT(r.left, r.right);
    if (w.bytes == nullptr) {
      EXPECT_EQ(node->GetLargeObjectID(), 0xFFFFFFFFu);
      // The first streamed movie of the document: its stream's source id
      // is formed from this index.
      EXPECT_EQ(node->GetObjectIndex(), 1u);
      // Its media path is the file's name alone, which the presenter's
      // copy finds beside the document: no folder of the building machine.
      tagHMFVariant where;
      HMFVariantInit(&where);
      ASSERT_EQ(node->GetPersistProperty(HMF_PROP_URL, &where), 0);
      ASSERT_EQ(where.vt, HMF_VT_WSTR);
      EXPECT_EQ(PDUTF16String(where.pwszVal).toUTF8(), "away.mov");
      HMFVariantClear(&where);
      continue;
    }
    auto* large = dynamic_cast<CPDLargeObject*>(doc.GetLargeObjectByID(node->GetLargeObjectID(), nullptr));
    ASSERT_NE(large, nullptr);
    EXPECT_EQ(Bytes(large->GetFilename().toUTF8()), *w.bytes);
  }
}

TEST_F(DeckMedia, MediaThatCannotBeMadeFailsTheBuildAndWritesNothing) {
  struct Case {
    const char* script;
    const char* error;
  } cases[] = {
      {"page title\nmedia movie none.mov 0 0 100 100\n", "page 1: cannot read"},
      {"page title\nmedia movie clip.mov 30000 0 3000 100\n", "page 1: the frame of clip.mov reaches past"},
      {"page title\nmedia sound sound.wav 0 32000 100 800\n", "reaches past"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    std::string error;
    const auto script = qvxdeck::ParseScript(c.script, &error);
    ASSERT_TRUE(script) << error;
    EXPECT_FALSE(qvxdeck::BuildPresentation(*script, folder, folder + "/out.hmf", &error));
    EXPECT_NE(error.find(c.error), std::string::npos) << error;
    struct stat st {};
    EXPECT_NE(::stat((folder + "/out.hmf").c_str(), &st), 0);
  }
  for (const char* line : {"page pdf handout.pdf 1\nmedia movie clip.mov 0 0 10 10\n",
                           "page title\nmedia applet clip.mov 0 0 10 10\n", "page title\nmedia stream ../clip.mov 0 0 10 10\n", "page title\nmedia movie ../clip.mov 0 0 10 10\n",
                           "page title\nmedia movie clip.mov 0 0 0 10\n", "page title\nmedia movie clip.mov 0 0 10\n"}) {
    std::string error;
    EXPECT_FALSE(qvxdeck::ParseScript(line, &error)) << line;
  }
}

#ifdef QVXDECK_SAMPLE_PRESENTATION
// The sample's tenth page: the movie, the sound clip and the Flash movie
// in their frames, the movie's clip and the Flash movie carried whole; the
// eleventh: the streamed movie.
TEST(SampleMediaPage, HoldsTheMovieTheSoundClipAndTheFlashMovie) {
  qvxdeck::RegisterEngine();
  RegisterNodeHMFObjects();
  CPDDocument doc;
  ASSERT_TRUE(doc.OpenFile(Wide(QVXDECK_SAMPLE_PRESENTATION).c_str()));
  EXPECT_TRUE(doc.GetPDDocumentHeader()->GetHMFObjectFlag());
  CPDWbPage* page = doc.LoadPage(9, 0);
  ASSERT_NE(page, nullptr);
  doc.SetCurrentPage(page);
  std::vector<std::string> names;
  for (CPDNodeHMF* n : MediaObjects(page)) {
    names.push_back(n->GetName());
    if (names.back() == "TandorFlh") {
      EXPECT_EQ(n->GetSource(), L"count.swf");
      auto* large = dynamic_cast<CPDLargeObject*>(doc.GetLargeObjectByID(n->GetLargeObjectID(), nullptr));
      ASSERT_NE(large, nullptr);
      std::vector<uint8_t> swf;
      ASSERT_TRUE(platform::ReadFile(large->GetFilename().toUTF8(), 1 << 20, swf));
      // An uncompressed movie of 48 frames at 12 a second.
      ASSERT_GT(swf.size(), 20u);
      EXPECT_EQ(std::string(swf.begin(), swf.begin() + 3), "FWS");
      EXPECT_EQ(swf[17], 12);
      EXPECT_EQ(swf[18] | swf[19] << 8, 48);
      continue;
    }
    if (names.back() != "TandorVdo") continue;
    EXPECT_EQ(n->GetSource(), L"count.mov");
    EXPECT_EQ(n->GetRect().right - n->GetRect().left, 8000);
    auto* large = dynamic_cast<CPDLargeObject*>(doc.GetLargeObjectByID(n->GetLargeObjectID(), nullptr));
    ASSERT_NE(large, nullptr);
    auto movie = platform::media::MovieFile::Open(large->GetFilename().toUTF8());
    ASSERT_NE(movie, nullptr);
    EXPECT_EQ(movie->NaturalSize().width, 640);
    EXPECT_NEAR(movie->Duration().Seconds(), 21.0, 0.05);
  }
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"TandorAud", "TandorFlh", "TandorVdo"}));
  CPDWbPage* streamed = doc.LoadPage(10, 0);
  ASSERT_NE(streamed, nullptr);
  doc.SetCurrentPage(streamed);
  const std::vector<CPDNodeHMF*> objects = MediaObjects(streamed);
  ASSERT_EQ(objects.size(), 1u);
  EXPECT_STREQ(objects[0]->GetName(), "TandorStm");
  EXPECT_EQ(objects[0]->GetSource(), L"count.mov");
}
#endif

}  // namespace
