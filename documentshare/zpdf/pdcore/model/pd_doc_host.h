// What a document asks of the application that holds it: commands and
// page notices sent up, the loading progress, and the few facts about the
// application a document reads. The viewer application implements it.
#pragma once

class CPDDoc;
class CPDDocument;

class PDDocHost {
 public:
  virtual int OnCommand(int command, unsigned long value) = 0;
  virtual void OnUpdatePageLayout(unsigned long docId) = 0;
  virtual void OnCurrentPageChanged(CPDDocument& doc) = 0;
  // A page was loaded or changed; record is a tagDvDocPageRecord.
  virtual void NotifyChangeDocPage(int kind, const void* record) = 0;

  virtual CPDDoc* GetActiveDocument() const = 0;
  virtual bool IsInfoDoc(const CPDDoc* doc) const = 0;
  // The newer design line.
  virtual bool IsRovanta() const = 0;
  // The fit mode of the viewer's own context (the active document's).
  virtual void SetAppFitToWindow(int fit) = 0;
  // The page view's window, null for none.
  virtual void* GetValidWbHWnd() const = 0;

  // A picture or PDF file opened as the document's pages.
  virtual bool ImportPictureOrPdfFile(const wchar_t* path, CPDDocument* doc) = 0;
  virtual void SetLoadingMaxValue(int max) = 0;
  virtual void LoadingIncrementBy(float step) = 0;
  // Non-zero when loading must stop: the document is being deleted, or
  // the meeting is being left.
  virtual int GetDeleteDocStatus() const = 0;
  virtual int GetExitMeetingFlag() const = 0;

 protected:
  ~PDDocHost() = default;
};
