#include "documentshare/zpdf/pdcore/pd_page_players.h"

#include "documentshare/zpdf/mppt/pdppt.h"
#include "documentshare/zpdf/pdcore/pd_paragraph.h"
#include "documentshare/zpdf/pdcore/pd_shape_group.h"
#include "documentshare/zpdf/pdcore/pd_wb_page.h"

void PDRegisterPagePlayers() {
  CPDWbPage::SetPlayers(
      [](CPDShapeGroup* group, void* work, CPDWbPage* page, void* view) {
        group->Animating(work, page, static_cast<CPDView*>(view));
      },
      [](void* work, void* viewContext, unsigned long picture, CPDWbPage* page, void* view) {
        return IPDPPT::TransitSlide(work, viewContext, picture, page, view);
      });
  PDRegisterPictureBullets();
}
