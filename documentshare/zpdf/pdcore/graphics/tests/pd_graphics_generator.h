// Random graphics records built through random sequences of their setters,
// as a caller might leave them: parts set to null, counts set without
// their arrays, kinds and flags naming parts that are not held. Used by
// the tests, the fuzz seed tool and the benchmark; the same seed gives
// the same record.
#pragma once

#include <cstdint>
#include <memory>
#include <random>

#include "documentshare/zpdf/pdcore/graphics/pd_bitmap2.h"
#include "documentshare/zpdf/pdcore/graphics/pd_brush2.h"
#include "documentshare/zpdf/pdcore/graphics/pd_graphics_draw.h"
#include "documentshare/zpdf/pdcore/graphics/pd_matrix.h"
#include "documentshare/zpdf/pdcore/graphics/pd_path_data.h"
#include "documentshare/zpdf/pdcore/graphics/pd_pen2.h"
#include "documentshare/zpdf/pdcore/graphics/pd_vector.h"

namespace pdgraphicsgen {

using Rng = std::mt19937;

// A path data of up to maxPoints points; with runLength the coordinates
// stay within the form's signed 16 bits.
std::unique_ptr<CPDPathData> RandomPathData(Rng& rng, bool runLength, uint32_t maxPoints = 40);
std::unique_ptr<CPDGraphicsPath> RandomGraphicsPath(Rng& rng);
std::unique_ptr<CPDRegionUnit> RandomRegionUnit(Rng& rng);

std::unique_ptr<CPDMatrix> RandomMatrix(Rng& rng);
std::unique_ptr<CPDRegion2> RandomRegion(Rng& rng);
std::unique_ptr<CPDBitmap2> RandomBitmap(Rng& rng);
std::unique_ptr<CPDVector> RandomVector(Rng& rng);
std::unique_ptr<CPDBrush2> RandomBrush(Rng& rng);
std::unique_ptr<CPDPen2> RandomPen(Rng& rng);
// One of the five drawing records, naming random ids.
std::unique_ptr<CPDIDObject> RandomDrawingRecord(Rng& rng);
// One of the records above, each kind as likely.
std::unique_ptr<CPDIDObject> RandomRecord(Rng& rng);

// A drawing-like path of count points (a wandering outline of lines and
// curves with small steps and occasional jumps) within signed 16 bits.
std::unique_ptr<CPDPathData> DrawingPath(uint32_t count, uint32_t seed);

// False when a run-length path of the record holds a coordinate outside
// signed 16 bits: such points cannot come back from the form as they
// went in, so a rewrite of what was read may differ.
bool RunLengthPathsExact(const CPDIDObject& record);
bool RunLengthPathExact(const CPDGraphicsPath& path);

}  // namespace pdgraphicsgen
