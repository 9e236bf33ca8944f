#!/usr/bin/env bash
# scripts/check-layers passes on the tree; in a scratch copy of it, refuses a
# planted include that the table docs/layers.txt does not allow (a new back
# edge in the document engine among them), a file no row covers, two rows
# that allow each other and an except row, and lets through what the table
# allows: leaves and tests (except the model's tests reaching the viewer).
set -uo pipefail
top=$1
check=$top/scripts/check-layers
fail() { echo "FAIL: $*" >&2; exit 1; }

"$check" "$top" || fail "the tree itself is refused"

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
tree=$tmp/tree
mkdir -p "$tree/docs"
cp "$top/docs/layers.txt" "$tree/docs/"
(cd "$top" && find . -path ./build -prune -o -path ./.git -prune -o \( -name '*.h' -o -name '*.cc' \) -print0 |
  tar --null -T - -cf -) | tar -xf - -C "$tree" || fail "cannot copy the tree"
"$check" "$tree" || fail "the copy is refused"

planted=planted_by_layers_test.cc
plant() {  # plant FOLDER INCLUDED: FOLDER gets a new file that includes INCLUDED
  rm -f "$(find "$tree" -name "$planted")"
  mkdir -p "$tree/$1"
  printf '#include <vector>\n#include "%s"\n' "$2" >"$tree/$1/$planted"
}
refused=(
  "platform/base outside/tndbase/tnd_string.h"
  "outside/qvxpfw documentshare/zpdf/pdcore/model/pd_object.h"
  "outside/qvxpfw player/channels/common/qvx_cc_mgr.h"
  "rtp/rtplib audio/codec/tnd_ae_codec.h"
  "audio/codec mediachannels/audio/audio_ctrl.h"
  "documentshare/kqutil documentshare/zpdf/pdcore/model/pd_object.h"
  "documentshare/zpdf/pdmac documentshare/dvsrc/dv_app.h"
  "documentshare/zpdf/pdcore documentshare/dvsrc/dv_palette.h"
  "documentshare/zpdf/pdcore documentshare/dvsrc/dv_app.h"
  "documentshare/zpdf/pdcore documentshare/dvsrc/dv_remote_view.h"
  "documentshare/zpdf/pdcore documentshare/HMF-SDK/HMFRuntime/pd_node_hmf.h"
  "documentshare/dvsrc documentshare/qvxpd/qvxpd_dll.h"
  "documentshare/HMF-SDK/HMFRuntime documentshare/dvsrc/dv_remote_view.h"
  "documentshare/HMF-SDK/HMFRuntime documentshare/dvsrc/pd_qvx_record.h"
  "documentshare/zpdf/pdcore documentshare/zpdf/mppt/pdppt.h"
  "documentshare/zpdf/pdcore/pdshape documentshare/zpdf/mppt/pdpptrn.h"
  "documentshare/zpdf/pdcore documentshare/zpdf/pdmac/pd_rendering.h"
  "documentshare/include documentshare/zpdf/pdcore/model/pd_object.h"
  "documentshare/include documentshare/kqutil/kq_trace_line.h"
  "documentshare/qvx2_player documentshare/pdui/pd_bundle.h"
  "video/rtp video/rtpmonitor/vlx_rtp_monitor.h"
  "documentshare/HMF-SDK/HMFRuntime documentshare/dvsrc/pd_qvx_base.h"
  "documentshare/zpdf/pdcore/tests documentshare/dvsrc/dv_app.h"
  "documentshare/zpdf/pdmac/tests documentshare/dvsrc/dv_wb_view.h"
  "documentshare/zpdf/pdmac documentshare/zpdf/mppt/pdpptpys.h"
  "documentshare/dvsrc documentshare/pdui/pd_file_types.h"
  "documentshare/dvsrc documentshare/pdui/pd_bundle.h"
)
allowed=(
  "outside/qvxpfw platform/base/export.h"
  "outside/qvxpfw outside/playercontract/qvx_cc_interface.h"
  "player/channels/p_list documentshare/kqutil/safe_lib/safe_lib.h"
  "documentshare/HMF-SDK documentshare/zpdf/pdcore/pdnode/pd_comm_view.h"
  "documentshare/zpdf/mppt documentshare/zpdf/pdcore/pdshape/pd_shape_renderer.h"
  "documentshare/pdui documentshare/qvx2_player/doc_share/pd_qvx_host.h"
  "video/SvcClientEngine video/rtpmonitor/rtp_monitor_manager.h"
  "documentshare/zpdf/pdcore/tests documentshare/HMF-SDK/HMFBase/tests/hmf_test_bytes.h"
  "documentshare/qvxpd documentshare/dvsrc/dv_app.h"
  "documentshare/pdui documentshare/dvsrc/pd_media_types.h"
  "mediachannels/audio audio/codec/tnd_ae_codec.h"
  "platform/base/tests player/qvx_play/qvx_player.h"
  "tools/qvxdeck documentshare/dvsrc/dv_app.h"
)
for pair in "${refused[@]}"; do
  read -r folder included <<<"$pair"
  [[ -e "$tree/$included" ]] || fail "$included is gone: pick another header for this case"
  plant "$folder" "$included"
  out=$("$check" "$tree" 2>&1) && fail "$folder including $included was let through"
  [[ "$out" == *"$folder/$planted includes $included: "*" may not include "* ]] ||
    fail "no message for $folder: $out"
done
for pair in "${allowed[@]}"; do
  read -r folder included <<<"$pair"
  [[ -e "$tree/$included" ]] || fail "$included is gone: pick another header for this case"
  plant "$folder" "$included"
  "$check" "$tree" || fail "$folder including $included was refused"
done

# A leaf includes only what its own row names, not even its folder's row.
rm -f "$(find "$tree" -name "$planted")"
printf '#include "audio/codec/tnd_ae_codec.h"\n' >>"$tree/audio/codec/tnd_resample.h"
out=$("$check" "$tree" 2>&1) && fail "a leaf including the codec library was let through"
[[ "$out" == *"tnd_resample.h includes audio/codec/tnd_ae_codec.h"* ]] || fail "no message: $out"
cp "$top/audio/codec/tnd_resample.h" "$tree/audio/codec/"

# Rows are strictly ordered: two rows that allow each other are refused, and
# so is a back edge listed as an exception.
cp "$tree/docs/layers.txt" "$tmp/layers.txt"
sed -i 's|^documentshare/zpdf/pdcore: \(.*\)$|documentshare/zpdf/pdcore: \1 documentshare/zpdf/mppt|' "$tree/docs/layers.txt"
out=$("$check" "$tree" 2>&1) && fail "a mutual pair of rows was let through"
[[ "$out" == *"documentshare/zpdf/mppt and documentshare/zpdf/pdcore may each include the other"* ]] || fail "no message: $out"
cp "$tmp/layers.txt" "$tree/docs/layers.txt"
echo "except documentshare/include -> documentshare/zpdf/pdcore/model/pd_object.h" >>"$tree/docs/layers.txt"
out=$("$check" "$tree" 2>&1) && fail "an except row was let through"
[[ "$out" == *"an except row is not allowed"* ]] || fail "no message: $out"
cp "$tmp/layers.txt" "$tree/docs/layers.txt"

# A new top-level folder needs its row first.
mkdir -p "$tree/newfolder" && : >"$tree/newfolder/a.cc"
out=$("$check" "$tree" 2>&1) && fail "a file with no row was let through"
[[ "$out" == *"newfolder/a.cc has no row in docs/layers.txt"* ]] || fail "no message: $out"
echo "check-layers: all cases as expected"
