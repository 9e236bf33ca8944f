// Pictures and PDF pages imported as document pages: each picture, and
// each PDF page, becomes a new page holding one general shape with the
// picture, announced to the document's views, with the loading indicator
// advanced as it goes and the loop stopped when the document is closed or
// the module shuts down.
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "documentshare/dvsrc/dv_app.h"
#include "documentshare/dvsrc/dv_file_checks.h"
#include "documentshare/dvsrc/dv_globals.h"
#include "documentshare/dvsrc/dv_wb_sort_view.h"
#include "documentshare/zpdf/pdcore/pddoc/pd_annotation_page.h"
#include "documentshare/zpdf/pdcore/gceng/pd_gceng.h"
#include "documentshare/zpdf/pdcore/pdpage/pd_wb_page_header.h"
#include "documentshare/pdcommon/pd_graphic_context.h"
#include "documentshare/include/hmf/kq/pd_compress.h"
#include "documentshare/include/hmf/kq/pd_log.h"
#include "documentshare/recordzpdf/pd_pdf_import.h"
#include "documentshare/recordzpdf/pd_picture_page.h"
#include "documentshare/zpdf/pdcore/pddoc/pd_document.h"
#include "documentshare/zpdf/pdcore/pdshape/pd_shape_general.h"
#include "documentshare/zpdf/pdcore/pdshape/pd_shape_group.h"
#include "documentshare/zpdf/pdcore/pdpage/pd_wb_page.h"
#include "platform/base/encoding.h"
#include "platform/base/file_kind.h"
#include "platform/base/file_io.h"
#include "platform/gfx/image.h"

namespace {

constexpr unsigned long kPdfPercent = 200;
constexpr int kStepsPerPdfPage = 4;
constexpr unsigned long kPageAdded = 10014;
constexpr unsigned long kShapeSet = 8;
constexpr unsigned long kGroupSet = 4;

bool ReadWholeFile(const wchar_t* path, uint64_t limit, std::vector<uint8_t>& bytes) {
  std::string utf8;
  if (path == nullptr || !platform::text::WideToUtf8(path, utf8) || utf8.empty()) return false;
  return platform::ReadFile(utf8, limit, bytes);
}

}  // namespace

// One picture page: a new page of the document, filled by build, with its
// general shape and group handed to the page and the page stored.
template <class Build>
static int AddPicturePage(CDvApp& app, CPDDocument* doc, Build build) {
  if (doc == nullptr) doc = dynamic_cast<CPDDocument*>(CDvApp::GetActiveDoc().document);
  if (doc == nullptr) return 0;
  CPDWbPage* page = doc->NewPage();
  if (page == nullptr) return 0;
  auto shape = std::make_unique<CPDShapeGeneral>();
  shape->SetPDDocument(doc);
  auto group = std::make_unique<CPDShapeGroup>();
  if (!build(doc, shape.get())) return 0;
  // The page may keep an equal object it holds already in place of the
  // shape; the group points at whichever the page keeps.
  const unsigned long shapeId = page->AddObject(shape.get(), kShapeSet, 0);
  if (shapeId == 0) return 0;
  shape.release();
  auto* kept = dynamic_cast<CPDShape*>(page->GetObjectByID(shapeId));
  group->AddShapeItem(new tagPDShapeItem{0, 0, kept});
  group->SetShapeNum(static_cast<unsigned char>(group->GetShapeNum() + 1));
  if (page->AddObject(group.get(), kGroupSet, 0) == 0) return 0;
  group.release();
  if (!doc->SaveImportingPage()) return 0;
  tagPDBackgroundPage added{static_cast<uint32_t>(doc->GetDocID()), static_cast<uint32_t>(doc->GetPageCount() - 1)};
  doc->NotifyViews(nullptr, kPageAdded, reinterpret_cast<unsigned long>(&added));
  // A shown thumbnail view lays itself out again, so the new page has a cell.
  if (CDvWbSortView* sort = app.GetSortView(); sort != nullptr && app.IsSlideSort() != 0) sort->OnSize();
  return 1;
}

int CDvApp::AddNewPageFromJpgFile(const void* data, unsigned long length, CPDDocument* doc) {
  PDLog::TraceInfo(L" Start AddNewPageFromJpgFile [direct add it to zpdf,don't print it].....");
  if (data == nullptr) return 0;
  const int added = AddPicturePage(*this, doc, [&](CPDDocument* target, CPDShapeGeneral* shape) {
    return AddJpgPageFromMemory(static_cast<const char*>(data), length, target, shape) != 0;
  });
  if (added != 0) PDLog::TraceInfo(L"AddNewPageFromJpgFile Success");
  return added;
}

int CDvApp::AddNewPageFromJpgFile(const wchar_t* path, CPDDocument* doc) {
  if (path == nullptr) return 0;
  std::vector<uint8_t> bytes;
  if (!ReadWholeFile(path, kPDMaxPictureFileBytes, bytes) || bytes.empty()) return 0;
  if (!DvVerifyJpegFile(path)) return 0;
  return AddNewPageFromJpgFile(bytes.data(), static_cast<unsigned long>(bytes.size()), doc);
}

int CDvApp::AddNewPageFromCGImage(const PDPixelImage& image, int rotation, CPDDocument* doc, int flag) {
  return AddPicturePage(*this, doc, [&](CPDDocument* target, CPDShapeGeneral* shape) {
    return AddPixMapPageFromCGImage(image, rotation, target, shape, flag) != 0;
  });
}

namespace {

// Renders and adds one page; false when the page cannot be rendered or
// added. Between the steps the indicator advances by step (0: not at all).
bool ImportPdfPage(CDvApp& app, const platform::gfx::PdfDocument& pdf, unsigned long number, CPDDocument* doc,
                   float step) {
  std::unique_ptr<platform::gfx::BitmapContext> context = CreatePDFContextForPage(&pdf, number, kPdfPercent);
  if (context == nullptr) return false;
  if (step != 0) app.LoadingIncrementBy(step);
  const std::optional<PDPixelImage> image = RenderIntoPDFContext(&pdf, number, kPdfPercent, context.get());
  if (step != 0) app.LoadingIncrementBy(step);
  if (!image) return false;
  // The renderer already turns the page by its own rotation, so the
  // bitmap is upright.
  const int rotation = 0;
  if (step != 0) app.LoadingIncrementBy(step);
  const int added = app.AddNewPageFromCGImage(*image, rotation, doc, 1);
  // One page bitmap at a time: this one goes before the next is made.
  context.reset();
  if (step != 0) app.LoadingIncrementBy(step);
  return added != 0;
}

}  // namespace

int CDvApp::ImportPDFFile(const wchar_t* path, CPDDocument* doc) {
  if (path == nullptr) return 0;
  std::unique_ptr<platform::gfx::PdfDocument> pdf = OpenPDFDocumentFromPath(path);
  if (pdf == nullptr) return 0;
  const int pages = pdf->page_count();
  SetLoadingMaxValue(kStepsPerPdfPage * pages);
  // Every page's bitmap is deflated in pieces: by these helpers, for the
  // whole import.
  CPDDeflateHelpers helpers;
  for (int page = 1; page <= pages && OpenPendingDocTimerValid(); ++page) {
    if (!ImportPdfPage(*this, *pdf, static_cast<unsigned long>(page), doc, 1.0f)) return 0;
    if (GetDeleteDocStatus() != 0 || GetExitMeetingFlag() != 0) return 0;
  }
  return 1;
}

void CDvApp::ImportPDFData(std::span<const uint8_t> data, CPDDocument* doc, int budget) {
  std::unique_ptr<platform::gfx::PdfDocument> pdf = OpenPDFDocumentFromData(data);
  if (pdf == nullptr) return;
  const int pages = pdf->page_count();
  const float share = pages > 0 ? static_cast<float>(budget) / static_cast<float>(pages) : 0.0f;
  CPDDeflateHelpers helpers;
  for (int page = 1; page <= pages; ++page) {
    if (!ImportPdfPage(*this, *pdf, static_cast<unsigned long>(page), doc, 0)) return;
    LoadingIncrementBy(share);
    if (GetDeleteDocStatus() != 0 || GetExitMeetingFlag() != 0) return;
  }
}

bool CDvApp::ImportPictureOrPdfFile(const wchar_t* path, CPDDocument* doc) {
  if (path == nullptr || doc == nullptr) return false;
  std::string utf8;
  if (!platform::text::WideToUtf8(path, utf8) || utf8.empty()) return false;
  using platform::filekind::Kind;
  const Kind kind = platform::filekind::SniffFile(utf8);
  if (kind == Kind::kPdf) return ImportPDFFile(path, doc) != 0;
  if (kind != Kind::kJpeg && kind != Kind::kPng && kind != Kind::kGif && kind != Kind::kBmp) return false;
  std::vector<uint8_t> bytes;
  if (!platform::ReadFile(utf8, kPDMaxPictureFileBytes, bytes)) return false;
  if (kind == Kind::kJpeg) return AddNewPageFromJpgFile(bytes.data(), static_cast<unsigned long>(bytes.size()), doc) != 0;
  if (kind == Kind::kBmp) {
    return AddPicturePage(*this, doc, [&](CPDDocument* target, CPDShapeGeneral* shape) {
      // The file's own 14-byte header comes before the packed bitmap.
      constexpr size_t kFileHeader = 14;
      if (bytes.size() <= kFileHeader) return false;
      return AddBmpPageFromMemory(reinterpret_cast<const char*>(bytes.data() + kFileHeader),
                                  static_cast<unsigned long>(bytes.size() - kFileHeader), target, shape) != 0;
    }) != 0;
  }
  platform::gfx::Image image;
  if (GetCGImageFromImageData(bytes, &image) == 0) return false;
  return AddNewPageFromCGImage(PDPixelImageOf(image), 0, doc, 1) != 0;
}

GraphicContext* CDvApp::CreateDocAsCG(int docId, const char*, int page, int width, int height, const char*,
                                      int* rotation) {
  CPDDocument* doc = GetDocByDocID(static_cast<unsigned long>(docId));
  if (doc == nullptr || page < 0 || static_cast<unsigned long>(page) >= doc->GetPageCount()) return nullptr;
  CPDWbPage temporary(doc);
  const bool loaded = doc->GetNewPage(static_cast<unsigned short>(page), &temporary);
  // The document must not keep the temporary page as its working page.
  struct Detach {
    CPDDocument* doc;
    CPDWbPage* page;
    ~Detach() { doc->DetachPage(page); }
  } detach{doc, &temporary};
  CPDWbPageHeader* header = temporary.GetPDPageHeader();
  if (!loaded || header == nullptr) return nullptr;
  const double pageW = temporary.GetPageWidth(), pageH = temporary.GetPageHeight();
  if (pageW <= 0 || pageH <= 0) return nullptr;

  const double saved = DvGetZoomFactor();
  struct RestoreZoom {
    double zoom;
    ~RestoreZoom() { DvSetZoomFactor(zoom); }
  } restore{saved};
  const double zx = width * 15.0 / pageW, zy = height * 15.0 / pageH;
  const double wanted = std::max(zx, zy);
  const double zoom = wanted > saved ? wanted : saved;
  DvSetZoomFactor(zoom);
  tagPOINT size = ConvertTwipToPixel(static_cast<long>(pageW), static_cast<long>(pageH), 0);
  const unsigned short degree = header->GetDocumentRotationDegree();
  if (degree == 90 || degree == 270) std::swap(size.x, size.y);
  if (rotation != nullptr) *rotation = degree;
  if (size.x <= 0 || size.y <= 0) return nullptr;
  platform::gfx::BitmapContext* bitmap =
      CreateGCBitmap(nullptr, static_cast<unsigned long>(size.x), static_cast<unsigned long>(size.y));
  if (bitmap == nullptr) return nullptr;
  auto gc = std::make_unique<GraphicContext>(
      bitmap, PDFloatRect{0, 0, static_cast<float>(size.x), static_cast<float>(size.y)}, 1);
  bitmap->Save();
  gc->SetCurrentGC();
  GraphicContext* target = gc.get();
  temporary.Draw(&target);
  if (CPDAnnotationPage* annotations = doc->GetAnnotationPage(page)) annotations->Draw(&target, &temporary);
  bitmap->Restore();
  return gc.release();
}
