// The standard security handler: digest and cipher vectors, then encrypted files
// checked with qpdf, poppler and mutool.
#include <gtest/gtest.h>
#include <tiffio.h>

#include "EncryptionRequest.h"
#include "FileAccess.h"
#include "Md5.h"
#include "Rc4.h"
#include "StandardSecurity.h"
#include "TextStrings.h"
#include "writer_support.h"

using namespace writer_test;
using namespace tiff2pdf;

TEST(EncryptsWithRc4, Md5MatchesTheReferenceVectors) {
  struct {
    std::string message;
    const char* digest;
  } vectors[] = {
      {"", "D41D8CD98F00B204E9800998ECF8427E"},
      {"abc", "900150983CD24FB0D6963F7D28E17F72"},
      {"message digest", "F96B697D7CB7938D525A2F31AAF161D0"},
      {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
       "57EDF4A22BE3C955AC49DA2E2107B67A"},
  };
  // HexBytes is expected to give upper-case hex to match these vector strings.
  for (const auto& v : vectors) EXPECT_EQ(v.digest, HexBytes(Md5Digest(v.message))) << v.message;
  // Fed in pieces across block boundaries: the same digest.
  Md5 pieces;
  std::string message = vectors[3].message;
  // Seven-byte pieces never line up with MD5's 64-byte blocks, so data is carried across block
  // edges; the 80-byte message ends with a 3-byte piece.
  for (size_t at = 0; at < message.size(); at += 7) pieces.Update(message.substr(at, 7));
  EXPECT_EQ(vectors[3].digest, HexBytes(pieces.Final()));
}

TEST(EncryptsWithRc4, Rc4MatchesTheReferenceVectors) {
  struct {
    const char* key;
    const char* plain;
    const char* cipher;
  } vectors[] = {
      {"Key", "Plaintext", "BBF316E8D940AF0AD3"},
      {"Wiki", "pedia", "1021BF0420"},
      {"Secret", "Attack at dawn", "459448701A190F4FA514250A38D4"},
  };
  for (const auto& v : vectors) {
    EXPECT_EQ(v.cipher, HexBytes(Rc4Crypt(v.key, v.plain)));
    // RC4 is its own inverse: applying it twice with the same key gives back the plain text.
    EXPECT_EQ(v.plain, Rc4Crypt(v.key, Rc4Crypt(v.key, v.plain)));
  }
}

namespace {

struct SecurityCase {
  const char* name;
  int bits;
  uint32_t permissions;
  int32_t p;  // the /P value qpdf must report
  const char* owner;
  const char* user;
};

// Each expected /P is a base value plus the permission's bit: the 40-bit base -64 becomes -60 with
// printing (4), -56 with editing (8), -48 with extraction (16) and -32 with annotations (32); the
// 128-bit base -3904 also clears fill forms (256), text extraction (512), assembly (1024) and
// high-quality printing (2048), so -3904 + 2048 = -1856.
const SecurityCase kCases[] = {
    {"40 none", 40, 0, -64, "own", "usr"},
    {"40 printing", 40, kPermitPrinting, -60, "own", "usr"},
    {"40 editing", 40, kPermitEditing, -56, "own", "usr"},
    {"40 extraction", 40, kPermitExtraction, -48, "own", "usr"},
    {"40 annotations", 40, kPermitAnnotations, -32, "own", "usr"},
    {"40 all", 40, kAllPermissions40, -4, "own", "usr"},
    {"128 none", 128, 0, -3904, "own", "usr"},
    {"128 printing", 128, kPermitPrinting, -3900, "own", "usr"},
    {"128 high-quality printing", 128, kPermitHighQualityPrinting, -1856, "own", "usr"},
    {"128 editing", 128, kPermitEditing, -3896, "own", "usr"},
    {"128 extraction", 128, kPermitExtraction, -3888, "own", "usr"},
    {"128 annotations", 128, kPermitAnnotations, -3872, "own", "usr"},
    {"128 fill forms", 128, kPermitFillForms, -3648, "own", "usr"},
    {"128 text extraction", 128, kPermitTextExtraction, -3392, "own", "usr"},
    {"128 assembly", 128, kPermitAssembly, -2880, "own", "usr"},
    {"128 all", 128, kAllPermissions128, -4, "own", "usr"},
    {"128 no owner password", 128, kAllPermissions128, -4, "", "usr"},
    {"40 no user password", 40, kPermitPrinting, -60, "own", ""},
    {"128 long and non-ASCII passwords", 128, kPermitPrinting, -3900, "0123456789012345678901234567890123456789",
     "\xC3\xA9t\xC3\xA9"},
};

bool HaveCheckers() {
  for (const char* tool : {"qpdf", "pdfinfo", "mutool"})
    if (!HaveTool(tool)) return false;
  return true;
}

// Wraps a value in single quotes for the shell command lines below.
std::string Quoted(const std::string& text) { return "'" + text + "'"; }

}  // namespace

TEST(EncryptsWithRc4, EachPermissionAndPasswordPairAsTheToolsReadThem) {
  if (!HaveCheckers()) GTEST_SKIP() << "skipped: qpdf, poppler-utils or mupdf-tools not installed";
  TempDir dir;
  std::string tiff = dir.Path("in.tif"), plain = dir.Path("plain.pdf");
  ASSERT_TRUE(WriteTiff(tiff, {PatternFrame(40, 30, 8, 3, PHOTOMETRIC_RGB), PatternFrame(20, 20, 8, 1, PHOTOMETRIC_PALETTE)}));
  ConversionSettings settings;
  settings.info.title = "Secret report";
  // This unencrypted conversion gives the reference render of page 2 and the title that every
  // encrypted copy must reveal once opened.
  ASSERT_EQ(1, Convert(tiff, plain, settings));
  Rgb plainPage;
  ASSERT_TRUE(RenderPage(plain, 2, 72, plainPage));

  for (const SecurityCase& c : kCases) {
    SCOPED_TRACE(c.name);
    std::string pdf = dir.Path("secure.pdf"), decrypted = dir.Path("decrypted.pdf");
    // One settings object is reused; each field that varies between cases is set again every pass.
    settings.encryption.enabled = true;
    settings.encryption.keyBits = c.bits;
    settings.encryption.permissions = c.permissions;
    settings.encryption.ownerPassword = c.owner;
    settings.encryption.userPassword = c.user;
    ASSERT_EQ(1, Convert(tiff, pdf, settings));
    std::string password = *c.user ? c.user : "";
    std::string show = ToolOutput("qpdf --password=" + Quoted(password) + " --show-encryption " + Quoted(pdf));
    // A 40-bit key must be written as revision 2 of the handler, a 128-bit key as revision 3.
    EXPECT_NE(std::string::npos, show.find(c.bits == 40 ? "R = 2\n" : "R = 3\n")) << show;
    EXPECT_NE(std::string::npos, show.find("P = " + std::to_string(c.p) + "\n")) << show;
    // The user password never opens the file as its owner: without an owner password a
    // random one stands in.
    EXPECT_NE(std::string::npos, show.find("Supplied password is user password")) << show;
    // An owner password can be tried only when one was given; the check above already makes sure
    // the user password is never taken as the owner's.
    if (*c.owner) {
      std::string ownerShow = ToolOutput("qpdf --password=" + Quoted(c.owner) + " --show-encryption " + Quoted(pdf));
      EXPECT_NE(std::string::npos, ownerShow.find("Supplied password is owner password")) << ownerShow;
    }

    EXPECT_EQ(0, writer_test::Run("qpdf --password=" + Quoted(password) + " --check " + Quoted(pdf) + " >/dev/null 2>&1"));
    // poppler takes the password's bytes as given, qpdf and mutool take UTF-8.
    std::string passwordBytes;
    // Recodes the UTF-8 password for pdfinfo; it fails only for passwords PDFDocEncoding cannot
    // carry, and all of these cases can be carried.
    ASSERT_TRUE(PdfDocEncodingBytes(password, passwordBytes));
    std::string info = ToolOutput("pdfinfo -upw " + Quoted(passwordBytes) + " " + Quoted(pdf));
    EXPECT_EQ("Secret report", InfoField(info, "Title")) << info;
    EXPECT_EQ("2", InfoField(info, "Pages"));
    // With a user password set, both a wrong password and no password must be refused by every
    // tool.
    if (*c.user) {
      EXPECT_NE(0, writer_test::Run("qpdf --password=nope --check " + Quoted(pdf) + " >/dev/null 2>&1"));
      EXPECT_NE(0, writer_test::Run("pdfinfo " + Quoted(pdf) + " >/dev/null 2>&1"));
      Rgb refused;
      EXPECT_FALSE(RenderPage(pdf, 1, 72, refused, "nope"));
    }
    Rgb page;
    ASSERT_TRUE(RenderPage(pdf, 2, 72, page, password));
    // Opened with the password, page 2 must render exactly like the unencrypted page.
    EXPECT_EQ("", Compare(plainPage, page));
    // qpdf's decrypted copy must render the same as well, so the encrypted streams decrypt
    // correctly outside the renderer too.
    ASSERT_EQ(0, writer_test::Run("qpdf --password=" + Quoted(password) + " --decrypt " + Quoted(pdf) + " " +
                                  Quoted(decrypted) + " >/dev/null 2>&1"));
    Rgb decryptedPage;
    ASSERT_TRUE(RenderPage(decrypted, 2, 72, decryptedPage));
    EXPECT_EQ("", Compare(plainPage, decryptedPage));
  }
}

TEST(EncryptsWithRc4, PermissionsWithoutAnOwnerPasswordBindTheUser) {
  if (!HaveCheckers()) GTEST_SKIP() << "skipped: qpdf, poppler-utils or mupdf-tools not installed";
  TempDir dir;
  std::string tiff = dir.Path("in.tif");
  ASSERT_TRUE(WriteTiff(tiff, {PatternFrame(10, 10, 8, 3, PHOTOMETRIC_RGB)}));
  struct {
    const char* name;
    int bits;
    const char* user;
    int requires;  // qpdf --requires-password: 0 a password is needed, 3 none
  } cases[] = {
      {"40-bit, no passwords", 40, "", 3},
      {"128-bit, no passwords", 128, "", 3},
      {"128-bit, a user password alone", 128, "usr", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ConversionSettings settings;
    settings.encryption.enabled = true;
    settings.encryption.keyBits = c.bits;
    settings.encryption.permissions = kPermitPrinting;
    settings.encryption.userPassword = c.user;
    std::string pdf = dir.Path("bound.pdf");
    ASSERT_EQ(1, Convert(tiff, pdf, settings));
    EXPECT_EQ(c.requires, writer_test::Run("qpdf --requires-password " + Quoted(pdf) + " >/dev/null 2>&1"));
    std::string show = ToolOutput("qpdf --password=" + Quoted(c.user) + " --show-encryption " + Quoted(pdf));
    EXPECT_NE(std::string::npos, show.find("Supplied password is user password")) << show;
    // The permissions apply even without an owner password: document assembly is refused while
    // low-resolution printing is allowed.
    EXPECT_NE(std::string::npos, show.find("modify document assembly: not allowed")) << show;
    EXPECT_NE(std::string::npos, show.find("print low resolution: allowed")) << show;
    std::string info = ToolOutput("pdfinfo -upw " + Quoted(c.user) + " " + Quoted(pdf));
    EXPECT_NE(std::string::npos, info.find("print:yes copy:no change:no addNotes:no")) << info;
    EXPECT_EQ(0, writer_test::Run("qpdf --password=" + Quoted(c.user) + " --check " + Quoted(pdf) + " >/dev/null 2>&1"));
  }

  // The stand-in is drawn afresh for every file: the same request gives another /O entry.
  EncryptionSettings settings;
  settings.enabled = true;
  std::string error;
  std::unique_ptr<StandardSecurity> first = StandardSecurity::Create(settings, "same file id 0123", error);
  std::unique_ptr<StandardSecurity> second = StandardSecurity::Create(settings, "same file id 0123", error);
  ASSERT_TRUE(first && second) << error;
  EXPECT_NE(first->OwnerEntry(), second->OwnerEntry());
  settings.ownerPassword = "own";
  first = StandardSecurity::Create(settings, "same file id 0123", error);
  second = StandardSecurity::Create(settings, "same file id 0123", error);
  EXPECT_EQ(first->OwnerEntry(), second->OwnerEntry()) << "a given owner password is the one used";
}

TEST(EncryptsWithRc4, PasswordsTheHandlerCannotCarryAreRefused) {
  if (!HaveCheckers()) GTEST_SKIP() << "skipped: qpdf, poppler-utils or mupdf-tools not installed";
  TempDir dir;
  std::string tiff = dir.Path("in.tif"), pdf = dir.Path("out.pdf");
  ASSERT_TRUE(WriteTiff(tiff, {PatternFrame(10, 10, 8, 3, PHOTOMETRIC_RGB)}));
  struct {
    const char* name;
    const char* owner;
    const char* user;
    bool refused;
  } cases[] = {
      {"Cyrillic user password", "own", "\xD0\xBF\xD0\xB0\xD1\x80\xD0\xBE\xD0\xBB\xD1\x8C", true},
      {"Cyrillic owner password", "\xD0\xBF\xD0\xB0\xD1\x80\xD0\xBE\xD0\xBB\xD1\x8C", "usr", true},
      {"a CJK character", "", "\xE6\x96\x87", true},
      {"the euro sign, outside Latin-1", "", "\xE2\x82\xAC" "5", true},
      {"a soft hyphen, unassigned in PDFDocEncoding", "", "a\xC2\xAD" "b", true},
      {"a tab", "", "a\tb", true},
      {"a malformed sequence", "", "a\xFF", true},
      {"Latin-1 letters", "\xC3\xBF\xC3\xA6", "p\xC3\xA9t\xC3\xA9", false},
  };
  // This text is written to the output path before each case, so a refused conversion can be shown
  // to leave it untouched.
  const std::string kOld = "the earlier file";
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    FILE* old = fopen(pdf.c_str(), "wb");
    fputs(kOld.c_str(), old);
    fclose(old);
    ConversionSettings settings;
    settings.encryption.enabled = true;
    settings.encryption.ownerPassword = c.owner;
    settings.encryption.userPassword = c.user;
    std::string error;
    PosixFileAccess files;
    // ConvertTiffFile returns 0 on refusal and 1 on success, putting the reason for a refusal into
    // error.
    EXPECT_EQ(c.refused ? 0 : 1, ConvertTiffFile(files, tiff, pdf, settings, nullptr, &error));
    if (c.refused) {
      EXPECT_NE(std::string::npos, error.find("PDFDocEncoding")) << error;
      EXPECT_EQ(kOld, ReadFile(pdf)) << "nothing was written";
      // The directory must hold only in.tif and out.pdf.
      EXPECT_EQ(2u, dir.Files().size()) << "no attempt file is left";
      continue;
    }
    // qpdf takes the passwords as UTF-8 and recodes them to PDFDocEncoding.
    EXPECT_EQ(0, writer_test::Run("qpdf --password=" + Quoted(c.user) + " --check " + Quoted(pdf) + " >/dev/null 2>&1"));
    std::string show = ToolOutput("qpdf --password=" + Quoted(c.owner) + " --show-encryption " + Quoted(pdf));
    EXPECT_NE(std::string::npos, show.find("Supplied password is owner password")) << show;
    // Question marks in place of the accented letters must not open the file; only the correctly
    // recoded password works.
    EXPECT_NE(0, writer_test::Run("qpdf --password='p?t?' --check " + Quoted(pdf) + " >/dev/null 2>&1"));
  }
}

TEST(EncryptsWithRc4, EncryptedFilesCarryNoPdfaClaim) {
  if (!HaveTool("qpdf")) GTEST_SKIP() << "skipped: qpdf not installed";
  TempDir dir;
  std::string tiff = dir.Path("in.tif"), pdf = dir.Path("secure.pdf");
  ASSERT_TRUE(WriteTiff(tiff, {PatternFrame(10, 10, 8, 3, PHOTOMETRIC_RGB)}));
  ConversionSettings settings;
  settings.pdfa = true;
  settings.encryption.enabled = true;
  settings.encryption.userPassword = "usr";
  ASSERT_EQ(1, Convert(tiff, pdf, settings));
  // --decrypt with --qdf writes the file in readable form to standard output, so its text can be
  // searched.
  std::string body = ToolOutput("qpdf --password=usr --decrypt --qdf " + Quoted(pdf) + " -");
  EXPECT_EQ(std::string::npos, body.find("pdfaid")) << "the XMP claim is left out";
  EXPECT_EQ(std::string::npos, body.find("/OutputIntents"));
  // The file still starts with the %PDF-1.4 header.
  EXPECT_EQ(0, ReadFile(pdf).compare(0, 8, "%PDF-1.4"));
}

TEST(EncryptsWithRc4, RequestsBecomeSettings) {
  // With no call the request stays disabled at 128 bits with all permissions, and any password
  // turns it on; the 40-bit flags (true, false, false, true) grant printing and annotations.
  struct {
    const char* name;
    // A plain function pointer; the captureless lambdas in the table convert to it.
    void (*calls)(EncryptionRequest&);
    bool enabled;
    int bits;
    uint32_t permissions;
  } cases[] = {
      {"nothing", [](EncryptionRequest&) {}, false, 128, kAllPermissions128},
      {"passwords alone", [](EncryptionRequest& r) { r.SetPasswords("own", "usr"); }, true, 128, kAllPermissions128},
      {"owner password alone", [](EncryptionRequest& r) { r.SetPasswords("own", ""); }, true, 128, kAllPermissions128},
      {"user password alone", [](EncryptionRequest& r) { r.SetPasswords("", "usr"); }, true, 128, kAllPermissions128},
      {"40-bit without passwords", [](EncryptionRequest& r) { r.SetRc4_40bit(true, false, false, true); }, true, 40,
       kPermitPrinting | kPermitAnnotations},
      {"128-bit, each flag in order",
       [](EncryptionRequest& r) { r.SetRc4_128bit(false, true, false, true, false, true, false, true); }, true, 128,
       kPermitHighQualityPrinting | kPermitExtraction | kPermitFillForms | kPermitAssembly},
      {"40-bit then 128-bit", [](EncryptionRequest& r) {
         r.SetRc4_40bit(true, true, true, true);
         // The later call replaces the key length and every permission bit, so of all the flags
         // set so far only editing remains.
         r.SetRc4_128bit(false, false, true, false, false, false, false, false);
       }, true, 128, kPermitEditing},
      {"cleared", [](EncryptionRequest& r) {
         r.SetPasswords("own", "usr");
         r.SetRc4_40bit(true, true, true, true);
         // Clear brings back the defaults, dropping both the passwords and the 40-bit choice.
         r.Clear();
       }, false, 128, kAllPermissions128},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EncryptionRequest request;
    c.calls(request);
    EncryptionSettings s = request.Settings();
    EXPECT_EQ(c.enabled, s.enabled);
    EXPECT_EQ(c.bits, s.keyBits);
    EXPECT_EQ(c.permissions, s.permissions);
  }
}
