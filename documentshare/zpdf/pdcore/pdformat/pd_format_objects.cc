#include "documentshare/zpdf/pdcore/pdformat/pd_format_objects.h"

#include "documentshare/zpdf/pdcore/model/pd_object_factory.h"
#include "documentshare/zpdf/pdcore/pdtextframe/pd_paragraph.h"

namespace {

template <class T>
std::unique_ptr<CPDIDObject> Make(CPDDocument&, CPDWbPage*) {
  return std::make_unique<T>();
}

}  // namespace

void RegisterFormatObjects() {
  CPDObjectFactory::Register(CPDFillFormat::kType, &Make<CPDFillFormat>);
  CPDObjectFactory::Register(CPDStrokeLineFormat::kType, &Make<CPDStrokeLineFormat>);
  CPDObjectFactory::Register(CPDActionSettings::kType, &Make<CPDActionSettings>);
  CPDObjectFactory::Register(CPDAnimationSettings::kType, &Make<CPDAnimationSettings>);
  CPDObjectFactory::Register(CPDShadowFormat::kType, &Make<CPDShadowFormat>);
  CPDObjectFactory::Register(CPDThreeDFormat::kType, &Make<CPDThreeDFormat>);
  CPDObjectFactory::Register(CPDTextBox::kType, &Make<CPDTextBox>);
  CPDObjectFactory::Register(CPDRuler::kType, &Make<CPDRuler>);
  CPDObjectFactory::Register(CPDParagraph::kType, &Make<CPDParagraph>);
  PDInstallTextBoxAnimOps();
}
