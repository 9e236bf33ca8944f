// The annotation kinds' registration.
#include "documentshare/zpdf/pdcore/pddoc/pd_annotation_kinds.h"

#include "documentshare/zpdf/pdcore/pddoc/pd_annotation_page.h"
#include "documentshare/zpdf/pdcore/pddoc/pd_document.h"
#include "documentshare/zpdf/pdcore/model/pd_object_factory.h"
#include "documentshare/zpdf/pdcore/pdpage/pd_page_io.h"
#include "documentshare/zpdf/pdcore/pdpage/pd_page_kinds.h"

void PDAnnotRegisterKinds() { PDAnnotRegister(); }
