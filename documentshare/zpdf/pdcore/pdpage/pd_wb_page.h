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
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "documentshare/zpdf/pdcore/pdanim/pd_anim_context.h"
#include "documentshare/zpdf/pdcore/pdpage/pd_animation_page.h"
#include "documentshare/zpdf/pdcore/model/pd_object.h"
#include "documentshare/zpdf/pdcore/pdpage/pd_object_table.h"
#include "documentshare/zpdf/pdcore/pdpage/pd_page_context.h"
#include "documentshare/zpdf/pdcore/pdpage/pd_page_kinds.h"
#include "documentshare/zpdf/pdcore/pdpage/pd_wb_page_header.h"
#include "documentshare/zpdf/pdcore/pfrcore/pfr_font_recorder.h"
#include "documentshare/zpdf/pdcore/tags/pd_tags.h"
#include "platform/base/run_loop.h"
#include "platform/gfx/retained.h"

class CPDDocument;
class CPDAnimContext;
class CPDShapeEffect;

class GraphicContext;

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

class CPDWbPage : public CPDObject, public CPDAnimationPage {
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
  // The page view's drawing: every group in z-order, in its build state
  // while builds are shown, else in its final state.
  virtual void Draw(void* context);
  // The page's frame in grey (on the newer design line over white, at the
  // context's origin); 0 without a drawing context.
  virtual int DrawPageEdge(void* context);
  using CPDObject::Draw;

  CPDWbPage* Destroy();

  // Expires when the page is deleted: a holder of something found on the
  // page can tell whether it may still ask the page.
  std::weak_ptr<CPDWbPage* const> GetLifeToken() const { return m_pLife; }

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
  unsigned short GetPageWidth() const override { return m_pHeader != nullptr ? m_pHeader->GetPageWidth() : 0; }
  unsigned short GetPageHeight() const override { return m_pHeader != nullptr ? m_pHeader->GetPageHeight() : 0; }
  tagUPDRect16 GetPageFrame() const { return m_pHeader != nullptr ? m_pHeader->GetPageFrame() : tagUPDRect16{}; }
  // The frame (0, 0, width, height) in twips, in the header and in the
  // document's entry of the page; false without a document or entry. Page
  // 0's frame sets the document's fit mode again: false where the document
  // keeps its own (quick-start, information, playback).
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
  CPDObjectTable* GetObjectTableAvailable(CPDIDObject* object, unsigned long objectSet, unsigned char shared);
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
  // An embedded object of the component, prepared from a file (path and
  // size) or a source text (an address), under this page's node, and put
  // on the page among its objects (set 32) under its node id; null when no
  // node can be made, the page then unchanged.
  CPDIDObject* CreateHMFObjectOnFile(const wchar_t* componentName, const wchar_t* filePath, const wchar_t* content,
                                     unsigned long fileSize);
  // How the embedded-object runtime makes that node under the page's node
  // (made too when the page has none) and prepares its object from the
  // file; the runtime sets it with its object kinds.
  using HMFOnFileMaker = CPDIDObject* (*)(CPDWbPage& page, const wchar_t* componentName, const wchar_t* filePath,
                                          const wchar_t* content, unsigned long fileSize);
  static void SetHMFOnFileMaker(HMFOnFileMaker maker);

  // Fonts: the header records which of the document's sharing tables hold
  // the fonts of the descriptions the font recorder lists.
  CPDFontRecorder& GetFontRecorder() { return m_oFontRecorder; }
  bool SetRefObjectTablesOfFont();
  bool BuildFont();
  // A copy of the context; null changes nothing.
  void SetPageContext(const CDvPageContext* context) {
    if (context != nullptr) m_oPageContext = *context;
  }
  CDvPageContext* GetPageContext() { return &m_oPageContext; }
  // Before the page is drawn: the text output's current-position state
  // starts afresh, so no run continues where another page's left off.
  void ResetStatus();
  void MakeZoomFactorFitWithThisRatio(long, int) {}

  // The page record.
  bool SerializeFromArchive(CPDArchive& ar, unsigned char mode);
  bool SerializeToArchive(CPDArchive& ar, unsigned char mode);

  // Time line.
  CPDTimeLine* GetPageTimeLine() const { return m_pCPDTimeLine; }
  // The time line is then held elsewhere (by one of the page's tables).
  void SetPageTimeLine(CPDTimeLine* timeLine);
  unsigned long GetTimeLineObjectID() const { return m_dwTimeLineID; }
  // Sends a time-line event through the document while the local user
  // presents and animations are shown (pd_timeline_play.cc).
  void OnAnimEventSend(unsigned char type, const CPDAnimContext* context, unsigned long value);
  // The document keeps a copy of the context as this page's.
  void SetAnimContext(const CPDAnimContext* context);
  void SetSkipAnimationFlag(unsigned char on) { m_bSkipAnimation = on; }
  unsigned char GetSkipAnimationFlag() const { return m_bSkipAnimation; }

  // Shape-group lists (not owning).
  void InitializeShapeGroup();
  void InitNotesShapeGroup();
  // The information document's shapes: each resolves its text box on the
  // current page and is bound to its group.
  void InitializeShapeForTextBox();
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
  CPDShapeGroup* GetFirstAnimatingShapeGroup() const {
    return m_animatingGroups.empty() ? nullptr : m_animatingGroups.front();
  }
  CPDShapeGroup* GetLastAnimatingShapeGroup() const {
    return m_animatingGroups.empty() ? nullptr : m_animatingGroups.back();
  }
  // The entry after the last occurrence of group, and the entry before its
  // first occurrence at position 1 or later; null at the ends.
  CPDShapeGroup* GetNextAnimatingShapeGroup(CPDShapeGroup* group) const;
  CPDShapeGroup* GetPreviousAnimatingShapeGroup(CPDShapeGroup* group) const;

  // ---- classic builds (pd_wb_page_build.cc) --------------------------------
  // Builds play when the document header and the document both allow it.
  bool IsShowAnimation() const;
  void StartOneAnimating(void* view, unsigned char announce);
  bool GotoFirstAnimating(void* view);
  CPDShapeGroup* GotoLastAnimating(void* view);
  bool BackOneAnimating(void* view, unsigned char announce);
  void GotoNextAnimatingStep(void* view, CPDShapeGroup* group, unsigned long step);
  void GotoPreviousAnimatingStep(void* view, CPDShapeGroup* group, unsigned long step);
  void GotoAnimatingShape(void* view, CPDShapeGroup* group, unsigned long step);
  void ShowAllShape(void* view = nullptr);
  // A time-line page completes its pending effects; any other page shows
  // every build.
  void FlushAllAnimation();
  bool DimOrHidePreviousShapeGroup(CPDShapeGroup* group, unsigned char all);
  void RestorePreviousShapeGroup(CPDShapeGroup* group);
  void HideCurrentShapeGroup(CPDShapeGroup* group);
  void SendAnimatingCommand(CPDShapeGroup* group, unsigned char code);
  // Replays a presenter's command (types 1, 2, 5 to 8). 0 when the id
  // names no group of the build-order list, else 1. Commands are taken
  // only while the local user is not the presenter: the presenter's own
  // page already made the step.
  long OnAnimationAction(void* view, unsigned char type, unsigned long groupId, unsigned long step);
  void SaveCurrentAnimatingStatus();
  void AdjustAdvanceRemaining(unsigned long value);
  unsigned long OnTimer(void* view, unsigned long a = 0, unsigned long b = 0);
  void OnAutoAnimationTimer(void* view, unsigned long now);
  void EnableAutoAnimationTimer(unsigned char on, unsigned long tick);
  void StartAutoAnimation(void* view, unsigned long value, unsigned char announceOnly);
  void StopAutoAnimation();
  unsigned long GetAutoAnimationDuration(unsigned char flag);
  bool HasAnimationExist(unsigned char forward) const;
  bool IsAutoAnimation() const { return m_bAutoAnimation != 0; }
  void OverrideTimerTigger() { m_bTimerTriggerOverridden = 1; }
  void RestoreTimerTrigger() { m_bTimerTriggerOverridden = 0; }
  bool IsTimerTriggerOverrided() const { return m_bTimerTriggerOverridden != 0; }
  // What plays one build step of a group into the work context (the
  // group's own Animating, which needs the effect engine). Installed by
  // PDRegisterPagePlayers(); without one a build step plays nothing.
  using StepPlayer = void (*)(CPDShapeGroup* group, void* workContext, CPDWbPage* page, void* view);
  // The rest of a slide transition that goes on after its start: each
  // call draws the frames due by the clock now (with rush, all that is
  // left) and answers whether more follow.
  using TransitionRest = std::function<bool(bool rush)>;
  // What plays a slide transition (the renderer's); false when it refused.
  // A transition that goes on after the call leaves its rest in *rest.
  using TransitionPlayer = bool (*)(void* workContext, void* viewContext, unsigned long newPicture, CPDWbPage* page,
                                    void* view, TransitionRest* rest);
  static void SetPlayers(StepPlayer step, TransitionPlayer transition);
  static void SetTransitionPlayer(TransitionPlayer transition);

  // ---- keyboard and mouse (pd_wb_page_input.cc) ----------------------------
  bool OnKeyEvent(void* view, unsigned short key, unsigned char released, unsigned long extra = 0);
  bool OnMouseEvent(void* view, unsigned short action, unsigned short button, tagPDPoint point,
                    unsigned long extra = 0);
  bool OnMouseEventQs(CPDShapeGroup* group, unsigned short action, unsigned short button);
  bool OnKillFocus();
  void HighlightShapeGroup(void* view, CPDShapeGroup* group);
  void UnhighlightShapeGroup(void* view, CPDShapeGroup* group);
  CPDShapeGroup* GetHighlightedShapeGroup() const { return m_pHighlighted; }
  void AsyncNextPage();
  void AsyncPreviousPage();
  void AsyncSwitchPage(long index);
  void AsyncEndShow();
  // Hands both values to the viewer, with or without a document.
  void AsyncSwitchDoc(long first, long second);
  long GetLastViewedSlideIndex() const;

  // ---- drawing and snapshots (pd_wb_page_draw.cc) --------------------------
  // Classic drawing of the groups in z-order; full draws every group in its
  // final build state. The last two arguments are not used.
  void Draw(void* gc, int full, unsigned char unused, CPDWbPage* page);
  void DrawView(void* view, unsigned char annotations);
  void PrepareScreenGC(void* view);
  void ReleaseScreenGC(void* view);
  void PrepareGCs(void* view);
  void ReleaseGCs(void* view);
  // Context handles (the address of the page's context pointer).
  void* GetCurrentPageGC() { return &m_pScreenGC; }
  void* GetWorkGC() { return &m_pWorkGC; }
  void* GetSnapshotGC() { return &m_pSnapshotGC; }
  void DrawNotSupportHMF(void* gc);
  void PaintOutsidePageBackground(void* view, void* gc);
  bool HasLargeObject() const;
  // Kept on a page with groups unless one of the same width is kept.
  void SetClientRect(void* view, tagPDRect rect);
  tagPDRect GetClientRect() const { return m_rcClient; }
  int Print(void*) { return 0; }
  int DoPrint(void*) { return 0; }
  // Objects being imported from another document; not owned.
  bool AddImportingGlobalObject(CPDIDObject* object);
  void RemoveImportingGlobalObject() { m_importing.clear(); }
  // The id of the first listed object equal to the given one, else 0.
  unsigned long CompareImportingObject(CPDIDObject* object, unsigned long unused = 0);
  // Whether the page's time line is playing; false without one.
  bool IsInAnimating() const;
  // Hands the image to the page's time line as its snapshot's base; 1.
  int SetBaseBmpOfAnimSnapshot(unsigned long image);

  unsigned long GetCurrentSnapShot() const { return m_hCurrentSnapShot; }
  void SetCurrentSnapShot(unsigned long image, unsigned char unused = 0);
  void SetCurrentSnapShotToNULL() { m_hCurrentSnapShot = 0; }
  void CreateSnapShot(void* view);
  void UpdateSnapShotForAnimation(unsigned long image);
  int DrawSnapShot(void* gc);
  void InvalidSnapShot(unsigned char force);
  void ReleaseBackgroundSnapShot();
  // The index of the first group above the page's real background (its
  // background and master groups); 1 until the real background is drawn.
  size_t GetFirstContentGroupIndex() const { return m_nFirstContentGroupIndex; }
  void SetFirstContentGroupIndex(size_t index) { m_nFirstContentGroupIndex = index; }

  // ---- build-step drawing (pd_wb_page_draw.cc) -----------------------------
  void PrepareAnimatingShapeGroup(void* view, CPDShapeGroup* group);
  void FinishAnimatingShapeGroup(void* view);
  unsigned long CreateBackgroundSnapShot(void* workContext);
  // The current snapshot into the snapshot context, what a moved group's
  // frames are erased from.
  void KeepSnapshotForRestore();
  unsigned long GetBackgroundSnapshot() const { return m_hBackgroundSnapShot; }
  bool EstimateAnimatingIntersectPossibility(CPDShapeGroup* candidate, CPDShapeGroup* animated);
  bool IntersectWithHighZGroupPossibility(const std::vector<CPDShapeGroup*>& list, CPDShapeGroup* candidate);
  long DrawHighZOrderShapeGroup(void* gc, tagPDRect* rect) override;
  long DrawHighZOrderShapeGroup(void* gc, tagPDPoint* position, tagPDSize* size);
  const std::vector<CPDShapeGroup*>& GetHighZOrderShapeGroups() const { return m_highZGroups; }
  unsigned long OnBeforeAnimatingOneStepCallback(CPDShapeGroup* group, tagPDRect* rect, void* view,
                                                 unsigned long flags);
  unsigned long OnAfterAnimatingOneStepCallback(CPDShapeGroup* group, tagPDRect* rect, void* view,
                                                unsigned long flags) override;
  unsigned long OnAfterAnimatingOneStepCallback(CPDShapeGroup* group, long x, long y, long width, long height,
                                                void* view, unsigned long flags);
  unsigned long OnAfterAnimatingOneStepCallback(CPDShapeGroup* group, tagPDPoint* position, tagPDSize* size, void* view,
                                                unsigned long flags);
  void RebuildBackground(tagPDRect* rect, unsigned long flags) override;

  // ---- slide transitions (pd_wb_page_draw.cc) ------------------------------
  const tagPDTransition* GetPageTransition() const;
  void SetPageTransition(const tagPDTransition& transition);
  // previous: the view's reference to the old page's picture; 0 after the
  // page has taken it over. 1 when the transition ran or there was nothing
  // to do, 0 when the engine refused.
  unsigned long StartSlideTransition(unsigned long& previous, void* viewContext, unsigned long newPicture, void* view);
  void PrepareSlideTransition(void* view);
  void FinishSlideTransition(void* view);
  bool IsInTransition() const { return m_bTransition != 0; }
  // A transition that goes on after StartSlideTransition steps on the
  // view timer; a paint steps it to now first and shows its frame. False
  // once no transition is under way.
  bool StepSlideTransition();
  // Ends a transition under way at once, on its last frame.
  void CompleteSlideTransition();
  // When the page switch the next transition belongs to was announced, on
  // the main run loop's clock: the transition counts from then. Taken by
  // the next StartSlideTransition.
  void SetSlideTransitionTurn(platform::Duration at) { m_transitionTurn = at; }
  std::optional<platform::Duration> GetSlideTransitionTurn() const { return m_transitionTurn; }
  // What a transition under way has shown so far (the page in pixels);
  // empty when none is.
  platform::gfx::RetainedImage GetTransitionFrame() const;
  unsigned long OnAfterTransitingOneStepCallback(tagPDRect* rect, void* view, unsigned long flags);
  unsigned long OnAfterTransitingOneStepCallback(long x, long y, long width, long height, void* view,
                                                 unsigned long flags);
  // A frame shown through a shape: the box is copied under a clip to the
  // ellipse inscribed in it, or to the closed polygon (pixels).
  unsigned long OnAfterTransitingOneStepCallback(bool ellipse, const tagPDRect& box, const tagPOINT* points,
                                                 size_t count, void* view, unsigned long flags);
  const std::vector<CPDShapeGroup*>& GetNotesShapeGroups() const { return m_notesGroups; }

  bool IsPrintingPage() const { return m_bPrinting != 0; }
  void SetPrintingPage(unsigned char on) { m_bPrinting = on; }
  // Loaded for the thumbnail view, not shown as the current page.
  bool IsThumbnailPage() const { return m_bThumbnail != 0; }
  void SetThumbnailPage(unsigned char on) { m_bThumbnail = on; }
  // Set while the page it replaces is told it left view.
  unsigned char GetInPageInactive() const { return m_bInPageInactive; }
  void SetInPageInactive(unsigned char on) { m_bInPageInactive = on; }
  // Marks set by the page's embedded objects: one cannot be shown here;
  // one is a media stream.
  bool IsNotSupportHMF() const { return m_bNotSupportHMF != 0; }
  void SetNotSupportHMF(unsigned char on) { m_bNotSupportHMF = on; }
  bool HaveTandorStmObject() const { return m_bHaveTandorStm != 0; }
  void SetHaveTandorStmObject(unsigned char on) { m_bHaveTandorStm = on; }
  bool IsModified() const { return m_bModified != 0; }
  void SetModifiedFlag(unsigned char on) { m_bModified = on; }
  bool IsSharedDataBlockReady() const { return false; }

  // ---- time line (pd_wb_page_timeline.cc) ---------------------------------
  // A page whose header carries the time-line flag hands its keys, pointer,
  // ticks and the presenter's animation events to its time line, and draws
  // through the groups' animated drawing.
  static constexpr long kTriggerCursor = 15511;
  // The original document version (low byte); 0 without document or header.
  unsigned char GetImportPPTVersion() const;
  unsigned char GetTimeLineFlag() const;
  // The groups of the page's set-4 tables in z-order, handed to the time
  // line as its drawable groups.
  void InitializeShapeGroupXP();
  void InitializeAnimationXP();
  void StartTimer();
  void FullScreenNotify(unsigned char on);
  unsigned char OnKeyEventXP(void* view, unsigned short key, unsigned char modifier, unsigned long extra);
  // The topmost group visible for animation whose normal bound holds the
  // point, edges included.
  CPDShapeGroup* GetShapeGroupFromMousePosForXP(tagPDPoint point) const;
  unsigned char OnMouseEventXP(void* view, unsigned short kind, unsigned short button, tagPDPoint point,
                               unsigned long extra, CPDShapeGroup* group);
  unsigned char OnUpdateEvent(void* view, unsigned short kind, unsigned long extra);
  unsigned long OnTimerXP(void* view, unsigned long timerID, unsigned long extra);
  void DrawXP(void* gc, unsigned char original, unsigned char plain, CPDWbPage* page);
  // The page under every animated group: the leading background groups
  // (kinds 4 and 2) when all is set, else the first group alone.
  void DrawRealBackground(void* gc, unsigned char all);
  // Takes over the context; its picture becomes the real background.
  void SetRealBackgroundBitmap(GraphicContext* gc);
  void InvalidRealBackgroundBitmap();
  unsigned long GetRealBackgroundBitmap() const { return m_hRealBackgroundBitmap; }
  long GetFirstForegroundIndex() const { return m_nFirstForegroundIndex; }
  long GetCursorID() const { return m_nCursorID; }
  CPDAnimContext* GetAnimContext() const;
  void SaveAnimContext();
  void RestoreAnimContext();
  // An animation event as received: taken only from the presenter's node
  // (sender) by an attendee's time-line page while animations show, and
  // only for kinds 129, 130, 131, 134 and 136, the first four with a
  // context. length is the event's value, passed on.
  bool OnAnimEventReceive(unsigned char kind, const CPDAnimContext* data, unsigned long length, unsigned long sender);
  // The same from the context's stored bytes, which must be exactly one
  // context record (kind 136 carries none: size 0).
  bool OnAnimEventReceiveRecord(unsigned char kind, const unsigned char* payload, unsigned long size,
                                unsigned long length, unsigned long sender);
  // Events taken in while their document dates them (replayed ones) wait
  // here until the time line can draw; it then plays them at their times,
  // on the view timer's ticks. Whether the time line has ticked at now.
  bool PlayDatedAnimEvents(uint32_t timerTick, uint32_t timerPeriod);
  bool HasDatedAnimEvents() const { return !m_datedAnimEvents.empty(); }
  void DropDatedAnimEvents() { m_datedAnimEvents.clear(); }

  // ---- quick-start effects (pd_wb_page_timeline.cc) ----
  // A control's notification for its group: the page's effect set is made
  // on first use (0 when it cannot be); codes that are no effect change
  // nothing. 1 otherwise.
  unsigned long OnShapeEffect(void* group, unsigned long code, unsigned long a, unsigned long b);
  CPDShapeEffect* GetShapeEffect() const { return m_pShapeEffect; }

  // ---- quick-start composition (pd_wb_page_qs.cc) ----
  // Each paint of a quick-start page puts everything back where it stood
  // at the first paint (the composition cache) and makes that the base
  // of the animatable properties; after a text replacement the saved text
  // geometry is first re-anchored to the new layout.
  tagPDRect* QsSetBackground(tagPDRect* frame) { return frame; }
  void QsSetForegroundAndBackground(tagPDRect* frame);
  void QSRebuildCentralDataStruct();
  bool HasQsCache() const { return m_pQsCache != nullptr; }
  bool IsReplaceTextFlag() const { return m_bReplaceText != 0; }
  void SetReplaceTextFlag(unsigned char on) { m_bReplaceText = on; }
  void ReplaceInfoItem(unsigned char index, unsigned short* text, unsigned long length, CPDDocument* doc);
  void ReplaceTagText(const wchar_t* name, const wchar_t* text, CPDDocument* doc);
  int RecoverPPTSlideNotesText(std::wstring&) { return 0; }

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
  // failure. owned keeps the bytes when they are neither the archive's own
  // nor the thread's kept inflate block (taken until Do_Read ends).
  const unsigned char* ReadBlock(CPDArchive& ar, long recordStart, unsigned long& length,
                                 std::unique_ptr<unsigned char[]>& owned);
  // Reads the chain of object tables; a table that does not read is counted
  // in the document's unread objects and the chain goes on from the next
  // one its header names (or the page ends there). False only when memory
  // runs out.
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
  CPDArrayBase<uint32_t, 16> m_fontIDs;
  CDvPageContext m_oPageContext;
  unsigned long m_dwLastAnimatingOver = 0;
  CPDShapeGroup* m_pCurAnimatingGroup = nullptr;
  std::vector<CPDShapeGroup*> m_shapeGroups;
  size_t m_nFirstContentGroupIndex = 1;
  std::vector<CPDShapeGroup*> m_animatingGroups;
  std::vector<CPDShapeGroup*> m_notesGroups;
  unsigned char m_bAutoAnimation = 0;
  CPDTimeLine* m_pCPDTimeLine = nullptr;
  std::vector<PDDatedAnimEvent> m_datedAnimEvents;
  bool m_bOwnsTimeLine = false;  // read after the tables of an early record
  unsigned char m_bSkipAnimation = 0;
  unsigned char m_bPrinting = 0;
  unsigned char m_bThumbnail = 0;
  unsigned char m_bInPageInactive = 0;
  unsigned char m_bNotSupportHMF = 0;
  unsigned char m_bHaveTandorStm = 0;
  std::wstring m_strThumbnailName;

  // Builds, input, drawing (Pages (3) files).
  void DeleteOffscreenGCs();
  // At the last frame: the work context's picture becomes the snapshot
  // and the background snapshot goes.
  void KeepWorkPictureAsSnapshot();
  unsigned char m_bAutoAnimationTimer = 0;
  uint32_t m_dwAutoAnimationTimerStart = static_cast<uint32_t>(-10);
  unsigned char m_bTimerTriggerOverridden = 0;
  CPDShapeGroup* m_pHighlighted = nullptr;
  GraphicContext* m_pScreenGC = nullptr;
  GraphicContext* m_pWorkGC = nullptr;
  GraphicContext* m_pSnapshotGC = nullptr;
  unsigned char m_bTransition = 0;
  // A transition under way past its start: its rest, the view and the
  // screen it draws on (a bitmap of the page that the view's paints show).
  void EndSlideTransition(unsigned long& previous, unsigned long borrowed, void* view);
  class CurrentGCKeeper;
  TransitionRest m_transitionRest;
  void* m_pTransitionView = nullptr;
  GraphicContext* m_pTransitionScreenGC = nullptr;
  void ShowShapeFrame(GraphicContext** target, bool ellipse, const tagPDRect& box, const tagPOINT* points, size_t count,
                      void* view);
  platform::ScopedTimer m_transitionTimer;
  std::optional<platform::Duration> m_transitionTurn;
  unsigned long m_hCurrentSnapShot = 0;
  unsigned long m_hBackgroundSnapShot = 0;
  unsigned long m_hPreviousBitmap = 0;
  std::vector<CPDShapeGroup*> m_highZGroups;
  tagPDRect m_rcClient{0, 0, 0, 0};
  std::vector<CPDIDObject*> m_importing;

  // Time line (pd_wb_page_timeline.cc).
  bool IsTimeLineShown() const;
  GraphicContext* m_pRealBackgroundGC = nullptr;
  unsigned long m_hRealBackgroundBitmap = 0;
  int32_t m_nFirstForegroundIndex = 1;
  int32_t m_nCursorID = 0;
  CPDShapeEffect* m_pShapeEffect = nullptr;  // owned
  // Quick-start composition (pd_wb_page_qs.cc).
  struct QsCache;
  void FreeQsCache();
  QsCache* m_pQsCache = nullptr;  // owned
  unsigned char m_bReplaceText = 0;
  const std::shared_ptr<CPDWbPage* const> m_pLife = std::make_shared<CPDWbPage* const>(this);
};

// Lets the drawing records find the resources they name (bitmaps, pens,
// brushes, regions) among the objects of the page drawn, or of the
// document's current page when they are drawn without one. Without it
// nothing is found and a picture's transfer record draws nothing.
void PDInstallPageDrawLookup();
