// One page of a shared document: its header, its object tables (which own
// every object of the page), the shape groups in z-order and in build
// order, and the page record that stores all of it.
//
// Page record: the page header, then (at the header's local object offset)
// the page data block: the chain of object tables, each naming the next by
// its offset from the record's first byte (-1 ends the chain); the early
// layout stores the time line after the last table. Blocks over 1,024
// bytes are stored compressed when that makes them shorter.
//
// Reading trusts nothing in the record: sizes are capped by the bytes
// there and by kMaxPageSize, the block must expand to exactly its real
// size, and the chain must move forward inside the block. A record that
// fails any of these fails the page; the player then shows no content for
// it instead of hanging or crashing.
//
// Object ids: bit 31 shared by the document, bits 31 and 30 a large
// object, the table id from bit 18 up, the object index in bits 0-17.
// A local id names its table by the table's id, never its position.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "documentshare/zpdf/pdcore/pd_object.h"
#include "documentshare/zpdf/pdcore/pd_object_table.h"
#include "documentshare/zpdf/pdcore/pd_page_standins.h"
#include "documentshare/zpdf/pdcore/pd_tags.h"
#include "documentshare/zpdf/pdcore/pd_wb_page_header.h"
#include "documentshare/zpdf/pdcore/pfrcore/pfr_font_recorder.h"

class CPDDocument;

namespace platform::gfx {
class BitmapContext;
}

// The slide sorter's picture record: width and height in pixels first;
// the rest is the sorter's and is stored as given.
struct BitmapInfo {
  int32_t width;
  int32_t height;
  unsigned char rest[32];
};
static_assert(sizeof(BitmapInfo) == 40);

class CPDWbPage : public CPDObject {
 public:
  static constexpr unsigned long kMaxTableBytes = 0x8000;
  static constexpr unsigned long kCompressAbove = 1024;
  // No page a meeting shows holds more; larger claims are refused.
  static constexpr unsigned long kMaxPageSize = 64ul << 20;
  static constexpr unsigned short kNoPageNo = 0xFFFE;

  explicit CPDWbPage(CPDDocument* document);
  ~CPDWbPage() override;
  CPDWbPage(const CPDWbPage&) = delete;
  CPDWbPage& operator=(const CPDWbPage&) = delete;

  // Virtual slots after those of CPDObject.
  virtual void Draw(void* context) { (void)context; }
  virtual int DrawPageEdge(void* context) {
    (void)context;
    return 0;
  }
  using CPDObject::Draw;

  CPDWbPage* Destroy();

  // Document and header.
  void AttachWbDoc(CPDDocument* doc) { m_pDocument = doc; }
  CPDDocument* GetWbDoc() const { return m_pDocument; }
  CPDDocument* GetPDDocument() const { return m_pDocument; }
  void SetPDDocumnet(CPDDocument* doc) { m_pDocument = doc; }
  // Deletes the current header when owned, then keeps the new one.
  void SetPDPageHeader(CPDWbPageHeader* header, unsigned char owns);
  CPDWbPageHeader* GetPDPageHeader() const { return m_pHeader; }

  // Number, name and geometry, from the header.
  unsigned short GetPageNo() const { return m_pHeader != nullptr ? m_pHeader->GetPageNo() : kNoPageNo; }
  void SetPageNo(unsigned short no) {
    if (m_pHeader != nullptr) m_pHeader->SetPageNo(no);
  }
  const uint16_t* GetPageName() const { return m_pHeader != nullptr ? m_pHeader->GetPageName() : nullptr; }
  void SetPageName(const uint16_t* name) {
    if (m_pHeader != nullptr) m_pHeader->SetPageName(name);
  }
  unsigned short GetPageWidth() const { return m_pHeader != nullptr ? m_pHeader->GetPageWidth() : 0; }
  unsigned short GetPageHeight() const { return m_pHeader != nullptr ? m_pHeader->GetPageHeight() : 0; }
  tagUPDRect16 GetPageFrame() const {
    return m_pHeader != nullptr ? m_pHeader->GetPageFrame() : tagUPDRect16{};
  }
  // The frame (0, 0, width, height) in twips, in the header and in the
  // document's entry of the page; false without a document or entry.
  bool SetPageFrame(unsigned short width, unsigned short height);
  void SetPageBound(const tagUPDRect16& rect) {
    if (m_pHeader != nullptr) m_pHeader->SetPageBound(rect);
  }
  tagPDRect GetPageRect() const { return tagPDRect{0, 0, GetPageWidth(), GetPageHeight()}; }

  // Object tables, in their current order; the page owns them.
  unsigned short GetObjectTableCount() const { return static_cast<unsigned short>(m_tables.size()); }
  CPDObjectTable* GetObjectTableAt(unsigned short index) const {
    return index < m_tables.size() ? m_tables[index] : nullptr;
  }
  bool AddObjectTable(CPDObjectTable* table);
  void RemoveAllObjectTables() { m_tables.clear(); }
  void ClearAllObjectTables();
  // A table of the set bound to the document, not added to the page.
  CPDObjectTable* NewObjectTable(unsigned long objectSet);
  // The table a new object of the set goes into; null when there is none.
  CPDObjectTable* GetObjectTableAvailable(CPDIDObject* object, unsigned long objectSet,
                                          unsigned char shared);
  bool IsBlankPage() const { return m_tables.empty(); }
  bool HasHMFEmbeddedObject() const;
  // Tables of set 4 (shape groups) after all others, each group keeping
  // its order.
  void ReorderObjectTable();

  // Objects. AddObject takes the object (also when an equal one is reused
  // and it is deleted) and answers its id; 0 on failure, when the caller
  // keeps it.
  unsigned long AddObject(CPDIDObject* object, unsigned long objectSet, unsigned char shared);
  unsigned long CompareObject(CPDIDObject* object, unsigned long objectSet, unsigned char shared);
  CPDIDObject* GetObjectByID(unsigned long id);
  CPDIDObject* GetObjectByIDandType(unsigned long id, unsigned long type);
  // False for a global object, which belongs to the document.
  bool DeleteObjectByID(unsigned long id);

  // The page record.
  bool SerializeFromArchive(CPDArchive& ar, unsigned char mode);
  bool SerializeToArchive(CPDArchive& ar, unsigned char mode);

  // Time line.
  CPDTimeLine* GetPageTimeLine() const { return m_pCPDTimeLine; }
  // The time line is then held elsewhere (by one of the page's tables).
  void SetPageTimeLine(CPDTimeLine* timeLine);
  unsigned long GetTimeLineObjectID() const { return m_dwTimeLineID; }
  void SetSkipAnimationFlag(unsigned char on) { m_bSkipAnimation = on; }
  unsigned char GetSkipAnimationFlag() const { return m_bSkipAnimation; }

  // Shape-group lists (not owning).
  void InitializeShapeGroup();
  void InitNotesShapeGroup();
  // By animation order when flag is non-zero, else by z-order; stable.
  void AscendSortShapeGroup(std::vector<CPDShapeGroup*>& list, long flag);
  long GetIndexOfShapeGroup(CPDShapeGroup* group) const;
  long GetIndexOfAnimatingShapeGroup(CPDShapeGroup* group) const;
  CPDShapeGroup* GetAnimatingShapeGroupByIndex(unsigned long index) const {
    return index < m_animatingGroups.size() ? m_animatingGroups[index] : nullptr;
  }
  // Topmost visible group whose bound holds the point, edges included.
  CPDShapeGroup* GetShapeGroupFromMousePosition(tagPDPoint point) const;
  CPDShapeGroup* SetCurrentAnimatingShapeGroup(CPDShapeGroup* group) {
    CPDShapeGroup* old = m_pCurAnimatingGroup;
    m_pCurAnimatingGroup = group;
    return old;
  }
  CPDShapeGroup* GetCurrentAnimatingShapeGroup() const { return m_pCurAnimatingGroup; }
  void ResetAnimating();
  void DisableAnimating();
  void PresetAnimatingStatus();
  void SaveLastAnimatingOverTime();
  unsigned long GetLastAnimatingOverTime() const { return m_dwLastAnimatingOver; }
  const std::vector<CPDShapeGroup*>& GetShapeGroups() const { return m_shapeGroups; }
  // A quick-start request offered to every group in order: true when any
  // took it (for reading, a later answer replaces an earlier one).
  bool QsSetProperty(const wchar_t* name, PDQsOption option, void* value);
  bool QsGetProperty(const wchar_t* name, PDQsOption option, void* out);
  const std::vector<CPDShapeGroup*>& GetAnimatingShapeGroups() const { return m_animatingGroups; }
  // Build steps as the document replays them (stand-ins until the build
  // engine is written, pd_page_standins.cc): an action is recorded as
  // performed; a step is left forward while an animating group is not
  // over, backward once one is.
  struct PerformedAction {
    unsigned char action;
    unsigned long group;
    long step;
  };
  void OnAnimationAction(CPDView* view, unsigned char action, unsigned long group, long step);
  const std::vector<PerformedAction>& GetPerformedActions() const { return m_performed; }
  bool HasAnimationExist(unsigned char forward) const;
  // The page shown fully built: every animating group at its last step
  // (its time line, when it has one, played to the end).
  void ShowAllShape();
  void FlushAllAnimation() { ShowAllShape(); }
  CPDShapeGroup* GetLastAnimatingShapeGroup() const {
    return m_animatingGroups.empty() ? nullptr : m_animatingGroups.back();
  }
  const std::vector<CPDShapeGroup*>& GetNotesShapeGroups() const { return m_notesGroups; }

  bool IsPrintingPage() const { return m_bPrinting != 0; }
  void SetPrintingPage(unsigned char on) { m_bPrinting = on; }
  bool IsModified() const { return m_bModified != 0; }
  void SetModifiedFlag(unsigned char on) { m_bModified = on; }
  bool IsSharedDataBlockReady() const { return false; }

  // ---- thumbnail files (pd_wb_page_thumbnail.cc) --------------------------
  // "<private temporary-items folder>/~tndpdtbn<document id>-<page>.tmp",
  // made on first use; null without the folder. The queries never create a
  // file.
  const wchar_t* GetThumbnailImageFileName();
  bool IsThumbnailImageFileExist();
  // True when the file is missing or holds nothing.
  bool IsThumbnailImageFileEmpty();
  void DeleteFile();
  void DeleteThumbnailImageFile();
  // Replaces the document's thumbnail file of the page index: the 40-byte
  // record (width and height first, both positive), then height rows of
  // width x 4 bytes. False, leaving no partial file, when there is no
  // name, the size does not fit or a write fails.
  bool WriteThumbnailImageFile(const BitmapInfo& info, const unsigned char* rows, int pageIndex);
  // The same from a drawn bitmap: its pixels, rows from the top.
  bool WriteThumbnailImageFile(const platform::gfx::BitmapContext& bitmap, int pageIndex);

 private:
  bool Do_Write(CPDArchive& ar, bool early);
  bool Do_Read(CPDArchive& ar, bool early);
  // The block of a record whose header has been read, expanded; null on
  // failure. owned keeps the bytes when they are not the archive's own.
  const unsigned char* ReadBlock(CPDArchive& ar, long recordStart, unsigned long& length,
                                 std::unique_ptr<unsigned char[]>& owned);
  bool ReadTables(CPDMemArchive& block, bool early, long& endOfLast);
  void ForgetTimeLine();
  CPDObjectTable* FindTableByID(unsigned long id) const;
  // One past the highest table id in use; 0x2000 when ids are used up.
  unsigned long NextTableID() const;

  CPDDocument* m_pDocument;
  CPDWbPageHeader* m_pHeader = nullptr;
  unsigned long m_dwTimeLineID = 0xFFFFFFFFul;
  std::vector<CPDObjectTable*> m_tables;
  unsigned char m_bModified = 0;
  unsigned char m_bOwnsHeader = 1;
  CPDFontRecorder m_oFontRecorder;
  unsigned long m_dwLastAnimatingOver = 0;
  CPDShapeGroup* m_pCurAnimatingGroup = nullptr;
  std::vector<CPDShapeGroup*> m_shapeGroups;
  std::vector<CPDShapeGroup*> m_animatingGroups;
  std::vector<PerformedAction> m_performed;
  std::vector<CPDShapeGroup*> m_notesGroups;
  unsigned char m_bAutoAnimation = 0;
  CPDTimeLine* m_pCPDTimeLine = nullptr;
  bool m_bOwnsTimeLine = false;  // read after the tables of an early record
  unsigned char m_bSkipAnimation = 0;
  unsigned char m_bPrinting = 0;
  std::wstring m_strThumbnailName;
};
