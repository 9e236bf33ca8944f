// A document with its importing page and a general shape, as the viewer
// sets them up before importing a picture, with lookups of what an import
// left behind.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "documentshare/image/img_codec.h"
#include "documentshare/zpdf/pdcore/pdshape/pd_shape_general.h"
#include "documentshare/zpdf/pdcore/pddoc/pd_document.h"
#include "documentshare/zpdf/pdcore/pdobj/pd_drawing_records.h"
#include "documentshare/zpdf/pdcore/pdobj/pd_drawing_resources.h"
#include "documentshare/zpdf/pdcore/pdpage/pd_object_table.h"
#include "documentshare/zpdf/pdcore/pdpage/pd_wb_page.h"
#include "documentshare/zpdf/pdcore/tests/pd_doc_test_util.h"

// The private temporary folder the document's files go to; made before
// and removed after the scene.
struct PDImportTempFolder {
  PDTempFolderScope tmp;
};

class PDImportScene {
 public:
  PDImportScene() {
    EXPECT_EQ(InitImageEngine(0), 0);
    doc = std::make_unique<CPDDocument>();
    page = doc->NewPage();
    shape.SetPDDocument(doc.get());
  }

  // The page frame as the header and the document's entry keep it.
  struct Frame {
    unsigned w, h, entryW, entryH;
  };
  Frame PageFrame() const {
    const tagUPDRect16 f = page->GetPageFrame();
    const tagPDPageOffsetItem* item = doc->GetPageOffsetItem(page->GetPageNo());
    return Frame{unsigned(f.right - f.left), unsigned(f.bottom - f.top),
                 item ? unsigned(item->rcFrame.right - item->rcFrame.left) : 0u,
                 item ? unsigned(item->rcFrame.bottom - item->rcFrame.top) : 0u};
  }
  void ExpectFrame(unsigned w, unsigned h) const {
    const Frame f = PageFrame();
    EXPECT_EQ(f.w, w);
    EXPECT_EQ(f.h, h);
    EXPECT_EQ(f.entryW, w);
    EXPECT_EQ(f.entryH, h);
  }
  // A fresh page's frame: nothing was imported.
  void ExpectUntouched() const {
    ExpectFrame(12240, 15840);
    EXPECT_EQ(shape.GetDrawingObjectTableCount(), 0);
    EXPECT_TRUE(Resources(-1).empty());
  }

  template <class T>
  T* Drawing(unsigned long id) const {
    return dynamic_cast<T*>(shape.GetDrawingObjectByID(id));
  }
  // Resources filed by imports, on the page and in the document's sharing
  // table; type -1 for all.
  std::vector<CPDIDObject*> Resources(long type) const {
    std::vector<CPDIDObject*> out;
    auto scan = [&](CPDObjectTable* t) {
      if (t == nullptr) return;
      for (unsigned long i = 0; i < t->GetItemCount(); ++i) {
        CPDIDObject* o = t->GetItemAt(i)->pObject;
        if (o != nullptr && (type < 0 || o->GetObjectType() == type)) out.push_back(o);
      }
    };
    for (unsigned short i = 0; i < page->GetObjectTableCount(); ++i) scan(page->GetObjectTableAt(i));
    scan(doc->GetObjectTableAvailable());
    return out;
  }
  CPDIDObject* Resource(unsigned long id) const {
    for (CPDIDObject* o : Resources(-1))
      if (o->GetObjectID() == id) return o;
    return nullptr;
  }
  CPDBitmap* StoredBitmap(unsigned long id) const { return dynamic_cast<CPDBitmap*>(Resource(id)); }

  // The rows and palette a stored bitmap decodes to.
  struct Decoded {
    std::vector<uint8_t> rows;
    std::vector<tagRGBQUAD> palette;
    int32_t width = 0, height = 0;
    unsigned bits = 0;
  };
  static Decoded Decode(CPDBitmap& b) {
    Decoded out;
    const tagPDBitmap& s = b.GetPDBitmapStru();
    tagBITMAPINFO* info = nullptr;
    uint8_t* rows = nullptr;
    if (!DecompressWindowsDIB(s.width, s.height, s.bitsPerPixel, b.GetBitmapColorTableBuffer(),
                              uint32_t(b.GetBitmapColorTableBufferSize()), b.GetBitmapBitsBuffer(),
                              uint32_t(b.GetBitmapBitsBufferSize()), s.compression, &info, &rows))
      return out;
    out.width = info->bmiHeader.biWidth;
    out.height = info->bmiHeader.biHeight;
    out.bits = info->bmiHeader.biBitCount;
    const size_t rowBytes = DibRowBytes(out.width, out.bits);
    out.rows.assign(rows, rows + rowBytes * size_t(out.height));
    if (out.bits <= 8) out.palette.assign(info->bmiColors, info->bmiColors + (1u << out.bits));
    std::free(info);
    std::free(rows);
    return out;
  }

  std::unique_ptr<CPDDocument> doc;
  CPDWbPage* page = nullptr;
  CPDShapeGeneral shape;
};

class PDImportTest : public ::testing::Test, protected PDImportTempFolder, public PDImportScene {};
