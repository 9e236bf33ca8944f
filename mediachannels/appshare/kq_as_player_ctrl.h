// The plug-in's one instance: the playback controller joined with the
// share view. Delivered records go to the decoder; a changed image marks
// the view; a jump clears the decoder and the image.
#pragma once

#include <memory>

#include "mediachannels/appshare/as_attende_view.h"
#include "mediachannels/appshare/as_qvx2_playback.h"

class CKqAsPlayerCtrl : public CAsQvx2Playback {
 public:
  CKqAsPlayerCtrl() = default;
  ~CKqAsPlayerCtrl() override;

  // A new view inside parent with its bounds; replaces the current one.
  int AsSetViewHIView(platform::ui::View* parent);
  int HandleAsPDU(const uint8_t* data, uint32_t length, const uint8_t* extra, uint32_t extraLength,
                  int flag) override;
  void ClearScreen() override;
  CAsAttendeView* GetView() const { return m_pView.get(); }

 private:
  std::unique_ptr<CAsAttendeView> m_pView;
};
