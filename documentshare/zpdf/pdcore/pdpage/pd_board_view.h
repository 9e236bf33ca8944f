// What the model asks of the page view it plays and edits on: animation
// events to show, deleted objects to forget, and the time line's timer.
// The viewer's page view implements it; a view that does not is no page
// view.
#pragma once

class PDBoardView {
 public:
  virtual long OnAnimEventReceive(unsigned long page, unsigned char event, const void* data,
                                  unsigned long length) = 0;
  virtual void OnObjectDelete(void* record) = 0;
  virtual unsigned long CreateTimer(unsigned long id, unsigned long interval, void* data) = 0;
  virtual unsigned long DeleteTimer(unsigned long id) = 0;

 protected:
  ~PDBoardView() = default;
};
