// Passwords, the encryption state, and names and passwords outside ASCII, which the
// reader takes in the ANSI code page.
#include "OmviraPDFReader.h"
#include "reader_support.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

using namespace reader_test;

const char kUser[] = "kelvane";
const char kOwner[] = "parvex-owner";
const char kUmlautAnsi[] = "Gr\xFC\xDF" "e";         // Windows-1252
const char kUmlautUtf8[] = "Gr\xC3\xBC\xC3\x9F" "e";  // the same word in UTF-8 bytes

struct Case {
  const char* File;
  const char* Password;
  bool Opens;
  bool Encrypted;  // when it opens
  bool NonAscii;   // the case is spelled in Windows-1252
};

// After an open that failed no document may be left: nothing to count, render or read.
void ExpectNoDocument(OmviraPDFReader& reader)
{
  EXPECT_EQ(reader.getPageCount(), 0);
  EXPECT_EQ(reader.getPDFHBITMAP(0, 96), HBITMAP(NULL));
  EXPECT_FALSE(reader.IsEncrypted());
  EXPECT_EQ(reader.getVersionNo(), 0);
}

TEST(ReaderPasswords, OpenWithTheRightPasswordOnly)
{
  const Case cases[] = {
      // No encryption: any password string opens.
      {"fixture.pdf", "", true, false, false},
      {"fixture.pdf", "anything", true, false, false},
      {"fixture.xps", "anything", true, false, false},
      {"fixture.oxps", "", true, false, false},
      // User and owner passwords, every standard security handler.
      {"rc4-40.pdf", kUser, true, true, false},
      {"rc4-40.pdf", kOwner, true, true, false},
      {"rc4-40.pdf", "wrong", false, false, false},
      {"rc4-40.pdf", "", false, false, false},
      {"rc4-128.pdf", kUser, true, true, false},
      {"rc4-128.pdf", kOwner, true, true, false},
      {"rc4-128.pdf", "kelvanE", false, false, false},
      {"rc4-128.pdf", "", false, false, false},
      {"aes-128.pdf", kUser, true, true, false},
      {"aes-128.pdf", kOwner, true, true, false},
      {"aes-128.pdf", "kelvan", false, false, false},
      {"aes-128.pdf", "", false, false, false},
      {"aes-256.pdf", kUser, true, true, false},
      {"aes-256.pdf", kOwner, true, true, false},
      {"aes-256.pdf", "kelvane ", false, false, false},
      {"aes-256.pdf", "", false, false, false},
      // Owner password only: opens without one, with any, and reports encryption.
      {"owner-rc4-40.pdf", "", true, true, false},
      {"owner-rc4-40.pdf", "anything", true, true, false},
      {"owner-rc4-40.pdf", kOwner, true, true, false},
      {"owner-aes-256.pdf", "", true, true, false},
      {"owner-aes-256.pdf", "anything", true, true, false},
      {"owner-aes-256.pdf", kOwner, true, true, false},
      // A password outside ASCII arrives in the ANSI code page; its UTF-8 bytes read
      // as ANSI are another password. RC4 128 keeps it in PDFDocEncoding, AES-256 in UTF-8.
      {"umlaut-rc4-128.pdf", kUmlautAnsi, true, true, true},
      {"umlaut-rc4-128.pdf", kUmlautUtf8, false, false, true},
      {"umlaut-rc4-128.pdf", "Grusse", false, false, false},
      {"umlaut-aes-256.pdf", kUmlautAnsi, true, true, true},
      {"umlaut-aes-256.pdf", kUmlautUtf8, false, false, true},
      {"umlaut-aes-256.pdf", "", false, false, false},
  };
  const bool western = WesternAnsi();
  int skipped = 0;
  OmviraPDFReader reader;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.File) + " with \"" + c.Password + "\"");
    if (c.NonAscii && !western) {
      ++skipped;
      continue;
    }
    ASSERT_TRUE(reader.openDocument("fixture.pdf", ""));  // a document the next open must close
    const bool opened = reader.openDocument(c.File, c.Password);
    EXPECT_EQ(opened, c.Opens);
    if (opened) {
      EXPECT_EQ(reader.IsEncrypted(), c.Encrypted);
      EXPECT_EQ(reader.getPageCount(), 2);
      reader.Go(0);
      Bitmap page(reader.getPDFHBITMAP(0, 72));
      EXPECT_NE(page.Get(), HBITMAP(NULL));
    } else {
      ExpectNoDocument(reader);
    }
    reader.closeDocument();
  }
  if (skipped)
    GTEST_SKIP() << skipped << " cases with Windows-1252 passwords not run: the ANSI code page is "
                 << ::GetACP();
}

TEST(ReaderPasswords, NullPasswordIsEmpty)
{
  OmviraPDFReader reader;
  EXPECT_TRUE(reader.openDocument("owner-aes-256.pdf", nullptr));
  EXPECT_TRUE(reader.IsEncrypted());
  EXPECT_FALSE(reader.openDocument("aes-128.pdf", nullptr));
  ExpectNoDocument(reader);
}

// The path is converted from ANSI as well: "Bücher.pdf" with the ü as byte 0xFC opens,
// and the UTF-8 spelling of the same name, read as ANSI, names no file.
TEST(ReaderPasswords, AnsiFileNameOutsideAscii)
{
  if (!WesternAnsi())
    GTEST_SKIP() << "the ANSI code page is " << ::GetACP() << ", not the Western one the name is spelled in";
  OmviraPDFReader reader;
  ASSERT_TRUE(reader.openDocument("B\xFC" "cher.pdf", ""));
  EXPECT_EQ(reader.getPageCount(), 2);
  reader.Go(1);
  Bitmap page(reader.getPDFHBITMAP(1, 96));
  EXPECT_NE(page.Get(), HBITMAP(NULL));
  reader.closeDocument();
  EXPECT_FALSE(reader.openDocument("B\xC3\xBC" "cher.pdf", ""));
  ExpectNoDocument(reader);
}

}  // namespace
