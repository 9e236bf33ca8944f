#include "documentshare/pdui/pd_comm_app_link.h"

#include "documentshare/dvsrc/dv_app.h"
#include "documentshare/dvsrc/dv_pd_mod.h"
#include "documentshare/dvsrc/dv_remote_view.h"
#include "documentshare/dvsrc/dv_wb_view.h"
#include "documentshare/dvsrc/pd_media_types.h"
#include "documentshare/pdui/pd_file_types.h"
#include "documentshare/zpdf/pdcore/model/pd_doc.h"
#include "documentshare/zpdf/pdcore/pdnode/pd_comm.h"
#include "documentshare/zpdf/pdcore/pdnode/pd_node_base.h"

namespace {

// The root of the object tree: documents join it when they are made and
// leave it when they go, so node commands reach their pages and objects.
// It lives for the process, as documents may outlive the link.
CPDNodeBase& TreeRoot() {
  static CPDNodeBase* root = new CPDNodeBase(nullptr);
  return *root;
}

class CommAppLink final : public CPDCommApp {
 public:
  explicit CommAppLink(CDvApp& app) : m_app(app) {}

  CDvAppContext* GetAppContext() override { return &m_app.GetAppContext(); }
  bool GetHost() override { return m_app.GetHost(); }
  bool GetActiveDocID(unsigned long& id) override {
    CPDDoc* doc = m_app.GetActiveDocument();
    if (doc == nullptr) return false;
    id = doc->GetDocID();
    return true;
  }

  void* GetValidWbHWnd() override { return m_app.GetValidWbHWnd(); }
  bool IsSupportHMF() override { return m_app.IsSupportHMF(); }
  void NotifyUIZoomState() override { m_app.NotifyUIZoomState(); }
  bool IsSupportShareContentCentered() override { return m_app.IsSupportShareContentCentered(); }
  void GetPageOrigin(double& x, double& y) override {
    x = y = 0;
    CDvWbView* view = m_app.GetWbView();
    if (view == nullptr) return;
    int degree = 0;
    const platform::gfx::Point origin = view->GetPageOrigin(degree);
    x = origin.x;
    y = origin.y;
  }
  // Every window a node sits in is the page canvas: its client area is
  // the page view's.
  CDvViewRect GetClientRect(void*) override {
    Rect r{0, 0, 0, 0};
    if (CDvWbView* view = m_app.GetWbView()) view->GetClientRect(&r);
    CDvViewRect out;
    out.top = r.top;
    out.left = r.left;
    out.bottom = r.bottom;
    out.right = r.right;
    return out;
  }

  int GetSupportMediaFormat(const char* ext) override { return ::GetSupportMediaFormat(ext); }
  bool IsNeedFilterMediaFormat(const char* ext) override { return ::IsNeedFilterMediaFormat(ext); }
  void ShowWMAAlert(int kind) override { ::ShowWMAAlert(kind); }

 private:
  CDvApp& m_app;
};

}  // namespace

std::shared_ptr<void> PDLinkCommApp(CPDMod& mod) {
  CDvApp& app = mod.GetApp();
  auto* link = new CommAppLink(app);
  CDvRemoteView* view = app.GetRemoteView();
  CPDComm::SetApp(link);
  CPDComm::SetRemoteView(view);
  if (PDGetRootNode() == nullptr) PDSetRootNode(&TreeRoot());
  return std::shared_ptr<void>(link, [view](void* p) {
    auto* mine = static_cast<CommAppLink*>(p);
    if (PDGetRootNode() == &TreeRoot() && TreeRoot().GetChildCount() == 0) PDSetRootNode(nullptr);
    if (CPDComm::GetApp() == mine) CPDComm::SetApp(nullptr);
    if (CPDComm::GetRemoteView() == view) CPDComm::SetRemoteView(nullptr);
    delete mine;
  });
}
