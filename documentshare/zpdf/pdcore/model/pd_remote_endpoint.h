// What the model asks of the meeting end of the viewer: who the local user
// and the presenter are, whether the session is recorded or played back,
// and the records and shared data it sends or drops. The viewer's remote
// view implements it.
#pragma once

class CPDDocument;

class PDRemoteEndpoint {
 public:
  virtual bool QvxGetPlayingMode() const = 0;
  virtual bool IsRecording() const = 0;
  virtual bool IsShowAnimation() const = 0;
  virtual unsigned long GetUserId() const = 0;
  virtual unsigned long GetNodeID() const = 0;
  virtual unsigned long GetPresenterID() const = 0;

  // 1 when queued; 0 when dropped.
  virtual int SendPdu(unsigned char* bytes, unsigned long length, short priority, unsigned long userId,
                      unsigned char flush) = 0;
  virtual int SetRosterState(long state) = 0;
  virtual void OnNewDocument(unsigned long docId) = 0;
  virtual int RequestDocDataFirst(unsigned long docID, unsigned long page) = 0;
  virtual void OnPageRotation(unsigned long docID, unsigned long page, unsigned long degree,
                              unsigned long second) = 0;
  virtual void OnAnimEventSendToServer(unsigned long docID, unsigned long page, unsigned char type,
                                       const void* context, unsigned long length) = 0;

  // Shared data of one entity, or of a whole document.
  virtual int CancelRequestSharedData(unsigned long id) = 0;
  virtual void ClearCommSharedData(unsigned long id) = 0;
  virtual int CancelAllRequestSharedDatas(unsigned long documentId) = 0;
  virtual int ClearAllCommSharedData(unsigned long documentId) = 0;

  // Writes a document's header, or one of its pages, into the recording.
  virtual bool QVX2OnNewDocument(CPDDocument* doc, unsigned char tocInfo) = 0;
  virtual bool QVX2OnNewPage(CPDDocument* doc, unsigned long page, unsigned char tocInfo) = 0;

 protected:
  ~PDRemoteEndpoint() = default;
};
