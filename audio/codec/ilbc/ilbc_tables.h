// Constant tables of the narrow-band speech codec. The first group is
// generated at build time from ilbc-tables.txt (the counts here must match
// the file's); the derived group is computed from it once per process by
// initILBC().
#pragma once

#include "platform/base/export.h"

extern "C" {
QVX_EXPORT extern const float hpi_zero_coefsTbl[3];
QVX_EXPORT extern const float hpi_pole_coefsTbl[3];
QVX_EXPORT extern const float hpo_zero_coefsTbl[3];
QVX_EXPORT extern const float hpo_pole_coefsTbl[3];
QVX_EXPORT extern const float lpFilt_coefsTbl[7];
QVX_EXPORT extern const float lpc_winTbl[240];
QVX_EXPORT extern const float lpc_asymwinTbl[240];
QVX_EXPORT extern const float lpc_lagwinTbl[11];
QVX_EXPORT extern const float lsfmeanTbl[10];
QVX_EXPORT extern const float lsfCbTbl[1088];
QVX_EXPORT extern const int dim_lsfCbTbl[3];
QVX_EXPORT extern const int size_lsfCbTbl[3];
QVX_EXPORT extern const float lsf_weightTbl_20ms[4];
QVX_EXPORT extern const float lsf_weightTbl_30ms[6];
QVX_EXPORT extern const float state_sq3Tbl[8];
QVX_EXPORT extern const float state_frgqTbl[64];
QVX_EXPORT extern const int stMemLTbl[1];
QVX_EXPORT extern const int memLfTbl[4];
QVX_EXPORT extern const float cbfiltersTbl[8];
QVX_EXPORT extern const float gain_sq3Tbl[8];
QVX_EXPORT extern const float gain_sq4Tbl[16];
QVX_EXPORT extern const float gain_sq5Tbl[32];
QVX_EXPORT extern const float polyphaserTbl[28];
QVX_EXPORT extern const float enh_plocsTbl[8];
// Bit allocation: 40 rows of 5 columns (bits in ULP classes 1, 2 and 3, then
// two zeros): 6 LSF rows, start, state_first, scale, state sample, 3 extra
// codebook indices, 3 extra gains, 4x3 codebook indices, 4x3 gains.
QVX_EXPORT extern const int ULP_20msTbl[200];
QVX_EXPORT extern const int ULP_30msTbl[200];
QVX_EXPORT extern const float ssqEn_win[5];
QVX_EXPORT extern const float sampEn_win[5];

// Derived tables, filled by initILBC().
QVX_EXPORT extern float bwexpandTblMode0[11];
QVX_EXPORT extern float bwexpandTblMode1[11];
QVX_EXPORT extern float cbfiltersTblRes[8];
QVX_EXPORT extern float gain_sq5Tbl_sq[32];
QVX_EXPORT extern float state_frgqTbl_opt[8];
QVX_EXPORT extern float sampEn_winRes[6];
// Split-codebook search tables sorted by component sum: per entry the
// codebook index (as a float), the components and their sum.
QVX_EXPORT extern float lsfCB0[64 * 5];
QVX_EXPORT extern float lsfCB1[128 * 5];
QVX_EXPORT extern float lsfCB2Unweighted[128 * 6];
// (index, sum) of every 8th entry from sorted position 7.
QVX_EXPORT extern float lsfCB0FlagPoint[7 * 2];
QVX_EXPORT extern float lsfCB1FlagPoint[15 * 2];
QVX_EXPORT extern float lsfCB2UnweightedFlagPoint[15 * 2];
// Codebook search ranges: row 0 the start-state extension, rows 1..4 the
// codebook-coded sub-blocks in coding order; one column per stage.
QVX_EXPORT extern const int search_rangeTbl[5][3];
}
