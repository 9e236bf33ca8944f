// Writes the user record fuzz target's seeds with our own writer: a Windows
// and a Mac user, and one with trailing bytes.
#include <string>

#include "documentshare/dvsrc/dv_user.h"
#include "documentshare/include/hmf/kq/pd_archive.h"
#include "fuzz/documentshare/dvsrc/dv_seed_file.h"

using dvseeds::Save;

int main(int argc, char** argv) {
  if (argc < 2) return 1;
  const std::string dir = argv[1];
  CDvWinUser win;
  win.SetUserType(CDvUser::kPresenter);
  win.SetNodeID(0x11223344);
  win.SetUserID(0x55);
  CPDMemArchive a;
  win.SerializeToArchive(a);
  Save(dir, "win", a);
  CDvMacUser mac;
  mac.SetUserType(CDvUser::kServer);
  mac.SetDesktopSize(1440, 900);
  CPDMemArchive b;
  mac.SerializeToArchive(b);
  const unsigned char tail[] = {1, 2, 3};
  b.Write(tail, sizeof tail);
  Save(dir, "mac-tail", b);
  return 0;
}
