// The readers the shape-format fuzz targets drive, one target each, and
// sample records of each that the seed tool writes with our writers.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "documentshare/zpdf/pdcore/pddoc/pd_document.h"
#include "documentshare/zpdf/pdcore/pdformat/pd_format_objects.h"

namespace pdformatfuzz {

enum Kind {
  kFill = 1,
  kLine,
  kShadowThreeD,
  kActions,
  kBuild,
  kTextBox,
  kAnimContext,
  kRuler,
  kParagraph,
};

struct KindName {
  Kind kind;
  const char* name;  // as in the target's name
};

inline const KindName kKinds[] = {
    {kFill, "fill"},        {kLine, "line"},           {kShadowThreeD, "shadow"},
    {kActions, "actions"},  {kBuild, "build"},         {kTextBox, "textbox"},
    {kAnimContext, "animctx"}, {kRuler, "ruler"},     {kParagraph, "paragraph"},
};

}  // namespace pdformatfuzz
