// The one object through which the document engine reaches the screen: it
// builds the container tree inside the host view and answers the engine's
// UI services (view modes, page and thumbnail geometry and scrolling,
// drawing access, annotation tools, cursor and tip), alerts and modal
// bookkeeping, file panels, the advance panel, the loading indicator and
// the print route of documents the viewer does not print itself.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "documentshare/pdui/pd_annotation_tools.h"
#include "documentshare/pdui/pd_cache_image_rep.h"
#include "documentshare/pdui/pd_close_tab_panel.h"
#include "documentshare/pdui/pd_container_views.h"
#include "documentshare/pdui/pd_file_types.h"
#include "documentshare/pdui/pd_full_screen_window.h"
#include "documentshare/pdui/pd_ui_types.h"
#include "platform/base/notification_center.h"
#include "platform/gfx/bitmap_context.h"
#include "platform/gfx/image.h"
#include "platform/ui/file_panel.h"
#include "platform/ui/focus_lock.h"

class GraphicContext;

// The export-type pop-up of the save-as panel: item 0 the document format
// ("hmf"), any other PDF.
class PDSaveAccessoryViewController {
 public:
  PDSaveAccessoryViewController();
  int indexOfSelectedItem() const { return m_selected; }
  void selectItemAtIndex(int index);
  void selectItemNamed(const std::string& title);
  // Applies the selection to the required file type.
  void onFileTypeChanged();
  const std::string& RequiredType() const { return m_requiredType; }
  const std::vector<std::string>& Items() const { return m_items; }
  // The pop-up as a file panel choice with id "format".
  platform::ui::FilePanelChoice Choice() const;

 private:
  std::vector<std::string> m_items;
  int m_selected = 0;
  std::string m_requiredType = "hmf";
};

class CPDUIMgr {
 public:
  explicit CPDUIMgr(platform::ui::View* parentView);
  ~CPDUIMgr();
  CPDUIMgr(const CPDUIMgr&) = delete;
  CPDUIMgr& operator=(const CPDUIMgr&) = delete;

  // View modes.
  int PDChangeNormalView();
  int PDChangeThumbnailView();
  int PDHideThumbnailView();
  int PDChangeFullScreenView();
  int PDExitFullScreen();
  int GetViewMode(MACPDViewMode* mode) const;
  bool ISFullScreen() const { return m_bFullScreen; }
  bool IsThumbnail() const { return m_bThumbnail; }
  bool IsKeyWindowInFullScreen() const;
  bool isSortVisible() const;
  int PDViewRefresh();
  int PDSortViewRefresh();
  CPDContainerControl* GetPDContainerControl() const { return m_pContainerControl.get(); }
  platform::ui::View* GetSuperView() const { return m_pParentView; }
  CPDAnnotationManage& GetPDAnnoManage() { return m_annotationManage; }
  CPDFullScreenWindow* GetFullScreenWindow() const { return m_pFullScreenWindow.get(); }
  void SetMeetingType(long type) { m_nMeetingType = type; }
  long GetMeetingType() const { return m_nMeetingType; }

  // Canvas geometry.
  CPdCanvasView* GetWbCanvas() const;
  void GetWbViewRect(Rect* rect) const;
  void GetWbSortViewRect(Rect* rect) const;
  void GetWbViewOrigin(Point* origin) const;
  void SetWbCanvasFrame(const Rect* rect);
  void SetWbSortCanvasFrame(const tagMacPDRect* rect);
  void GetWbCanvasFrameSize(tagSIZE* size) const;
  void WbViewScrollPointTo(const Point* point);
  void SortViewScrollPointTo(const tagMacPDPoint* point);

  // Drawing access.
  bool WbViewLockFocus();
  void WbViewUnLockFocus();
  bool WbSortViewLockFocus();
  void WbSortViewUnLockFocus();
  void DrawLaserPointer(int x, int y);
  // An image of the page scroll view as shown now.
  platform::gfx::Image GetWbCanvasViewImage();
  // The cache image: an off-screen bitmap the size of gc's rectangle, kept
  // between calls, made the UI's current drawing target until the unlock.
  // The lock answers it with gc's picture drawn in (or cleared when gc has
  // no bitmap), null for a null gc or a zero size, which saves nothing.
  platform::gfx::Context* WbCacheImgLock(const GraphicContext* gc);
  // The picture drawn since the lock, restoring the target the lock saved;
  // empty when there is no bitmap. The image shares the bitmap's pixels,
  // which are not drawn into again while it lives (PDCacheImageRep).
  platform::gfx::RetainedImage WbCacheImgUnLock(const GraphicContext* gc);
  // The UI's current drawing target (null outside a cache-image lock) and
  // how many the locks saved.
  platform::gfx::Context* CurrentDrawingTarget() const { return m_pCurrentTarget; }
  size_t SavedDrawingTargets() const { return m_savedTargets.size(); }

  // Tools and annotation.
  int PDSetCurrentTool(MACPDToolType tool);
  MACPDToolType GetCurrentToolType() const { return m_annotationManage.GetCurrentToolID(); }
  int PDSelectColorSet(int index);
  int PDSetAnnotOn(MACPDAnnotOn mode);
  MACPDAnnotOn PDGetAnnotOn() const { return m_annotationManage.GetAnnotOn(); }
  int ResetTextTool();
  int ResetCurrentTool();
  int RestoreCurrentTool();
  int OnPresenterChange(bool isPresenter);
  int NotifyZoomChange();
  int OnWbViewMouseDown(int x, int y, unsigned modifierFlags);
  int OnWbViewMouseUp(int x, int y);
  int OnWbViewMouseDragged(int x, int y);
  int OnWbViewMouseMoved(int x, int y);
  int OnWbViewDblClick(int x, int y, unsigned modifierFlags);
  int OnWbViewRefresh();
  // The modal font session: the chosen font (Times New Roman 20 when none
  // is chosen) goes to the annotation tools.
  int PDSelectFont(void*);
  bool IsModalRunning() const { return m_bModalRunning; }
  int GetModalSessionType() const { return m_nModalSessionType; }

  // Cursor and tips.
  void setCursor(int id);
  void showTip(const char* utf8);
  void hideTip();

  // Alerts (message: UTF-8 text, looked up; none shows nothing and answers
  // 0): each records its modal kind and answers the pressed button.
  int ShowAlert(const void* message);
  int ShowAlertforSave(const void* message);
  int ShowAlertforAudoAdvance(const void* message);
  int ShowWarningWindow(const void* message);
  int ShowWarningWindowforSave(const void* message);
  int ShowAlertWindowForMultiFilesOpen(const void* message, const char* title);
  int ShowAlertWithModalSessionType(const void* message, unsigned long kind);
  std::string GetMeetingTitle() const;
  // The looked-up key as 32-bit characters, valid until the next call.
  int GetLocalizedTabTitle(const wchar_t** out, const void* key);
  static bool pdIsLittleEndian() { return true; }

  // Modal bookkeeping: ends the running dialog when kind is 0 or its own.
  int EndModalSession(int kind);
  int CheckCloseTab(int docID);
  void SetNeedCloseTabWarningPanel(int answer, bool showAgain, unsigned long docID);
  int TryCloseSaveDialog(long docID);
  int CloseSaveDialogBySwitch(long docID);
  long GetSaveDocID() const { return m_nSaveDocID; }
  bool GetSaveRetry() const { return m_bSaveRetry; }
  void SetSaveRetry(bool on) { m_bSaveRetry = on; }
  CPDCloseTabWarningPanel& GetCloseTabWarningPanel() { return m_closeTabPanel; }
  static bool NeedShowCloseTabWarning() { return m_bNeedShowCloseTabWarning; }
  static void SetNeedShowCloseTabWarningForTesting(bool on) { m_bNeedShowCloseTabWarning = on; }

  // Names a new document file (a tagPDSaveFile*) in `folder` after
  // `title` without asking; answers 1, or 0 when an argument is missing.
  int GetFileWithPath(void* file, const char* folder, const char* title, bool);

  // File panels (paths UTF-8). The open panel for one file answers 1 with
  // the path in `path` (room for 1024 bytes), 0 when a check refused it (its
  // message shown), -1 when cancelled.
  int GetFileFromOpenPanel(char* path);
  // Files to import, appended in the panel's order: 1, or -1 when cancelled
  // or given up after the too-many-files alert.
  int GetFilesFromOpenPanel(std::vector<std::string>& paths);
  // True when the file may be shared; otherwise shows why.
  bool CheckFileValid(const char* path);
  bool IsSupportVideoStream() const;
  // The save panels: 1 with file filled in, 0 cancelled or aborted. A place
  // that cannot be written or replaced is refused with the permission
  // alert and the panel comes back; an existing file is left in place.
  int GetFileFromSavePanel(int docID, tagPDSaveFile& file, const char* proposedName);
  int GetFileFromSaveAsPanel(int docID, tagPDSaveFile& file, const char* proposedName);
  // 0 when nothing is at path or it can be replaced (it is left there), -1
  // with the permission alert and the save-retry flag set otherwise.
  int DefaultReplaceFile(const char* path);
  PDSaveAccessoryViewController* GetSaveAccessory() const { return m_pSaveAccessory.get(); }

  // The advance panel: brought to the front as a floating key panel;
  // started (6034), closed (6025, ending an advance alert first), and the
  // remaining time the viewer reports (6016).
  int PDStartAdvancePage();
  int EnableAdvancePageDlg();
  int CloseAdvancePageDlg();
  int OnResetSpareTime(long seconds);

  // The loading indicator over the page canvas. Showing makes it when
  // there is none; naming a file makes it hidden. The rest is ignored while
  // there is none.
  int ShowLoadingIndicator(bool show);
  int SetLoadingFileName(const char* path);
  int SetLoadingStatus(const char* text);
  int SetIndeterminate(bool on);
  int SetMaxValue(double max);
  int SetImportProgress(double value);
  int IncrementBy(double delta);
  int DestoryLoadingIndicator();
  PDLoadingIndicatorController* GetLoadingIndicator() const { return m_pLoadingIndicator.get(); }

  // The print route of documents the viewer does not print itself: the
  // document driver prints path (UTF-32) to the queue, closes it when its
  // application runs, and quits an application that was not running
  // before. -1 for no path or a file no application opens; else the
  // print's code. A workbook's sheet count is kept for 6094.
  int printToPDF(const wchar_t* path);
  int getExcleSheetCount() const { return m_nExcelSheetCount; }
  // The last component ends in ".pdf" (case-sensitive).
  static bool isPDFFile(const wchar_t* path);
  // Types of the print route by application path: 1 Word, 2 PowerPoint,
  // 3 Excel, 4 TextEdit, 5 Keynote, -1 none (tested in the order Word,
  // Excel, PowerPoint, TextEdit.app, Keynote.app).
  static int getPrintFileType(const char* applicationPath);
  // The last component up to its first ".".
  static std::string getAppNameNoExt(const char* applicationPath);

  // The end of a print-to-PDF job's data (posted on the listener's thread)
  // goes to the main loop, where the viewer imports the pages.
  int handlePDFFinish();
  static int notifyPDFFinishHandler();


 private:
  CPdWbContainerView* Container() const;
  int RunAlertOfKind(const void* message, int kind, int style, const std::string& title);
  void CloseDocumentConfirmed(int docID);
  void ReportLaserOff();
  bool RefuseByMedia(const std::string& path, int64_t size);
  bool CheckSaveTarget(const std::string& fullPath);
  int RunSaveLoop(int docID, tagPDSaveFile& file, const char* proposedName, bool withAccessory);

  std::unique_ptr<CPDContainerControl> m_pContainerControl;
  platform::ui::View* m_pParentView = nullptr;
  bool m_bFullScreen = false;
  bool m_bThumbnail = false;
  char m_szOwnerText[100] = "con con";  // the pointer tool's owner text
  CPDAnnotationManage m_annotationManage;
  long m_nMeetingType = 0;
  bool m_bModalRunning = false;
  int m_nModalSessionType = 0;
  long m_nSaveDocID = 0;
  bool m_bSaveRetry = false;
  static bool m_bNeedShowCloseTabWarning;
  CPDCloseTabWarningPanel m_closeTabPanel;
  std::wstring m_localizedTabTitle;
  std::unique_ptr<PDSaveAccessoryViewController> m_pSaveAccessory;
  void CreateLoadingIndicator(bool hidden);
  void RestoreTarget(platform::gfx::Context* locked);
  std::unique_ptr<platform::ui::FocusLock> m_pSortFocusLock;
  platform::ScopedObserver m_pdfFinishObserver;
  int m_nExcelSheetCount = 1;
  std::unique_ptr<PDLoadingIndicatorController> m_pLoadingIndicator;
  PDCacheImageRep m_pCacheImageRep;
  // Declared last: gone before the views it borrows.
  std::unique_ptr<CPDFullScreenWindow> m_pFullScreenWindow;
  platform::gfx::Context* m_pCurrentTarget = nullptr;
  std::vector<platform::gfx::Context*> m_savedTargets;
};
