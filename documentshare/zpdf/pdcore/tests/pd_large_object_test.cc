/*
 * Serializes one large object, with its document, id, type and original document type set, into a
 * memory archive and prints the resulting bytes in hex.
 */
#include <gtest/gtest.h>
#include <cstdio>
#include "documentshare/zpdf/pdcore/pd_document.h"
#include "documentshare/zpdf/pdcore/pd_large_object.h"
#include "documentshare/zpdf/pdcore/tests/pd_doc_test_util.h"
TEST(Probe, Header) {
  PDTempFolderScope tmp;
  CPDDocument doc;
  CPDLargeObject o; o.SetPDDocument(&doc); o.SetObjectID(0xC0000001u);
  o.SetLargeObjectType(8); o.SetOrgDocType(L"txt");
  CPDMemArchive ar; ASSERT_TRUE(o.SerializeToArchive(ar, 1));
  for (long i = 0; i < ar.GetArchiveSize(); ++i) printf("%02X ", ar.GetBuffer()[i]);
  printf("\n");
}
