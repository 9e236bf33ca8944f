// A minimal text channel bundle for the framework's tests: its parser hands
// every raw payload to the container as an item.
#include "player/channels/common/qvx_player_mgr.h"

namespace {

class TestContainer : public IQVXUICtrl {};

class TestChannelMgr : public IQVXCCMgr {
 public:
  using IQVXCCMgr::IQVXCCMgr;
  int ParseMessage() override {
    for (int i = 0; i < GetMergedCount(); ++i) {
      MergedData* e = GetMergedData(i);
      if (e->GetPdu()) {
        auto* item = new BaseItem;
        item->m_dwTime = e->m_dwTimeStamp;
        item->m_text.CopyBuffer(e->GetPdu()->GetData(), e->GetPdu()->GetDataLen());
        GetUICtrl()->AddItem(item);
      }
    }
    ClearMergedData();
    return 1;
  }
};

}  // namespace

QVX_DEFINE_CHANNEL_EXPORTS(TestContainer, TestChannelMgr)
