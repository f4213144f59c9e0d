// The Info getters give what pdfinfo reads from the same file, in the ANSI code page,
// from buffers the reader owns; and the version number of the header.
#include "OmviraPDFReader.h"
#include "reader_support.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <map>
#include <string>

namespace {

using namespace reader_test;

struct Getter {
  const char* Field;  // pdfinfo's name
  char* (OmviraPDFReader::*Get)();
};

const Getter kGetters[] = {
    {"Keywords", &OmviraPDFReader::getKeyword},     {"Author", &OmviraPDFReader::getAuthor},
    {"Title", &OmviraPDFReader::getTitle},          {"Subject", &OmviraPDFReader::getSubject},
    {"Producer", &OmviraPDFReader::getProducer},    {"CreationDate", &OmviraPDFReader::getCreationDate},
    {"ModDate", &OmviraPDFReader::getModifyDate},
};

TEST(ReaderDocumentInfo, GettersEqualPdfinfo)
{
  struct Case {
    const char* File;
    const char* Password;
    bool HasInfo;
  };
  const Case cases[] = {
      {"info.pdf", "", true},
      {"info-aes-128.pdf", "kelvane", true},  // the strings are encrypted too
      {"fixture.pdf", "", false},
      {"aes-256.pdf", "kelvane", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.File);
    const std::map<std::string, std::string> info = PdfInfo(c.File);
    ASSERT_TRUE(info.count("Pages")) << "no pdfinfo report of " << c.File;
    OmviraPDFReader reader;
    ASSERT_TRUE(reader.openDocument(c.File, c.Password));
    int present = 0;
    for (const Getter& g : kGetters) {
      SCOPED_TRACE(g.Field);
      const auto field = info.find(g.Field);
      const std::string want = field == info.end() ? "" : Ansi(field->second);
      present += !want.empty();
      const char* got = (reader.*g.Get)();
      ASSERT_NE(got, nullptr);
      EXPECT_EQ(std::string(got), want);
    }
    EXPECT_EQ(present, c.HasInfo ? 7 : 0);
    reader.closeDocument();
  }
}

// What make_reader_fixtures.sh wrote, in Windows-1252: a UTF-16BE title and
// PDFDocEncoding author and keywords, dates as they stand in the file.
TEST(ReaderDocumentInfo, NonAsciiValuesInTheWesternCodePage)
{
  if (!WesternAnsi())
    GTEST_SKIP() << "the ANSI code page is " << ::GetACP() << ", not the Western one the values are written in";
  OmviraPDFReader reader;
  ASSERT_TRUE(reader.openDocument("info.pdf", ""));
  EXPECT_STREQ(reader.getTitle(), "\xDC" "berweisung der B\xFC" "cher");
  EXPECT_STREQ(reader.getAuthor(), "Jana Kelvane-M\xFCller");
  EXPECT_STREQ(reader.getKeyword(), "Omvira; Scan; Gr\xFC\xDF" "e");
  EXPECT_STREQ(reader.getCreationDate(), "D:20240102103000+01'00'");
  EXPECT_STREQ(reader.getModifyDate(), "D:20240315084512Z");
}

// A returned string stays as it was until the same getter is called again, through
// other getters, closing, and opening another document.
TEST(ReaderDocumentInfo, BuffersStayUntilTheSameGetterRuns)
{
  OmviraPDFReader reader;
  ASSERT_TRUE(reader.openDocument("info.pdf", ""));
  const char* title = reader.getTitle();
  const std::string titleText = title;
  ASSERT_FALSE(titleText.empty());
  const char* author = reader.getAuthor();
  const std::string authorText = author;
  reader.getSubject();
  reader.getKeyword();
  reader.closeDocument();
  EXPECT_EQ(std::string(title), titleText);
  ASSERT_TRUE(reader.openDocument("fixture.pdf", ""));
  EXPECT_EQ(std::string(author), authorText);
  EXPECT_STREQ(reader.getTitle(), "");  // fixture.pdf has no Info
  EXPECT_EQ(std::string(author), authorText);
  reader.closeDocument();
  EXPECT_STREQ(reader.getAuthor(), "");
}

TEST(ReaderDocumentInfo, XpsHasNoInfo)
{
  for (const char* file : {"fixture.xps", "fixture.oxps"}) {
    SCOPED_TRACE(file);
    OmviraPDFReader reader;
    ASSERT_TRUE(reader.openDocument(file, ""));
    for (const Getter& g : kGetters)
      EXPECT_STREQ((reader.*g.Get)(), "") << g.Field;
  }
}

// The header's "%PDF-M.m" read from the file itself, -1 when there is none.
double HeaderVersion(const char* file)
{
  std::ifstream in(file, std::ios::binary);
  char header[9] = {};
  in.read(header, 8);
  int major = 0, minor = 0;
  if (std::sscanf(header, "%%PDF-%d.%d", &major, &minor) != 2)
    return -1;
  return (major * 10 + minor) / 10.0;
}

TEST(ReaderDocumentInfo, VersionOfTheHeader)
{
  struct Case {
    const char* File;
    const char* Password;
    double Version;
  };
  const Case cases[] = {
      {"info.pdf", "", 1.7},     {"fixture.pdf", "", 1.5},          {"rc4-40.pdf", "kelvane", 1.5},
      {"aes-128.pdf", "kelvane", 1.6}, {"aes-256.pdf", "kelvane", 1.7}, {"fixture.xps", "", 0},
      {"fixture.oxps", "", 0},
  };
  OmviraPDFReader reader;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.File);
    if (c.Version > 0) {
      ASSERT_DOUBLE_EQ(HeaderVersion(c.File), c.Version) << "the fixture's header changed";
    }
    ASSERT_TRUE(reader.openDocument(c.File, c.Password));
    EXPECT_DOUBLE_EQ(reader.getVersionNo(), c.Version);
    EXPECT_EQ(reader.IsEncrypted(), std::string(c.Password) != "");
    reader.closeDocument();
    EXPECT_EQ(reader.getVersionNo(), 0);
  }
}

}  // namespace
