// A save that fails after writing began leaves the existing target byte for byte and no
// stray file; one that succeeds replaces it. The PDF road writes its TIFF under a name of
// its own in the temporary folder, deletes it on every road, and without a temporary
// folder makes nothing and answers 16389.
#include <windows.h>
#include <gdiplus.h>

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <set>
#include <string>

#include "EncoderLookup.h"
#include "ExportWriter.h"
#include "UniqueFile.h"
#include "gdi_support.h"
#include "image.h"

namespace {

std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteFile(const std::string& path, const std::string& bytes)
{
    std::ofstream(path, std::ios::binary) << bytes;
}

// Every entry is listed, including "." and "..", which is why the expected sets contain them. A
// missing folder gives an empty set.
std::set<std::string> FolderEntries(const std::string& folder)
{
    std::set<std::string> names;
    WIN32_FIND_DATAA found;
    HANDLE find = ::FindFirstFileA((folder + "\\*").c_str(), &found);
    if (find == INVALID_HANDLE_VALUE)
        return names;
    do {
        names.insert(found.cFileName);
    } while (::FindNextFileA(find, &found));
    ::FindClose(find);
    return names;
}

// A folder of its own under the temporary folder, removed with what it holds.
class CTestFolder
{
public:
    // Named by process ID under the temporary folder. A failed CreateDirectoryA, such as for a
    // folder that already exists, is not checked.
    CTestFolder()
    {
        char temp[MAX_PATH];
        ::GetTempPathA(MAX_PATH, temp);
        m_path = std::string(temp) + "export-writer-" + std::to_string(::GetCurrentProcessId());
        ::CreateDirectoryA(m_path.c_str(), nullptr);
    }
    ~CTestFolder()
    {
        // Only files directly in the folder are deleted, before the folder itself is removed.
        for (const std::string& name : FolderEntries(m_path))
            ::DeleteFileA((m_path + "\\" + name).c_str());
        ::RemoveDirectoryA(m_path.c_str());
    }
    std::string File(const char* name) const { return m_path + "\\" + name; }
    const std::string& Path() const { return m_path; }

private:
    std::string m_path;
};

// Saves that write part of a file and then fail, as an encoder that stops half-way does.
Gdiplus::Status WritePartThenFail(Gdiplus::Image&, const std::string& path, const CLSID&,
                                  const Gdiplus::EncoderParameters*)
{
    // Shaped as ExportSeam's saveImage: it writes some bytes to the path it is given and reports
    // Win32Error. Its image, CLSID and parameters are not used.
    WriteFile(path, "\x89PNG partial");
    return Gdiplus::Win32Error;
}

// SetUp sets this to m_temp's path with a trailing backslash, so TestTempFolder names a folder of
// each test's own. NoTempFolder answers an empty string.
std::string g_tempFolder;
std::string TestTempFolder() { return g_tempFolder; }
std::string NoTempFolder() { return std::string(); }

class ExportWriter : public ::testing::Test
{
protected:
    // Checks GDI+, looks up the PNG and TIFF encoders, and points g_tempFolder at m_temp before
    // each test.
    void SetUp() override
    {
        ASSERT_EQ(m_gdiplus.m_status, Gdiplus::Ok);
        ASSERT_EQ(GetEncoderClsidByMime(L"image/png", &m_png), 1);
        ASSERT_EQ(GetEncoderClsidByMime(L"image/tiff", &m_tiff), 1);
        g_tempFolder = m_temp.Path() + "\\";
    }

    // Members are constructed in declaration order, so GDI+ starts before m_image is built and
    // stops only after it is destroyed.
    CGdiplusScope m_gdiplus;
    // m_folder holds the targets; m_temp is the folder the seam reports as the temporary one.
    CTestFolder m_folder;
    CTestFolder m_temp;
    CLSID m_png = {};
    CLSID m_tiff = {};
    Gdiplus::Bitmap m_image{40, 30, PixelFormat24bppRGB};
};

// WriteByEncoder must return false, the target's text must stay, and only scan.png may remain.
// This shows the partial attempt was removed.
TEST_F(ExportWriter, AFailedEncodeLeavesTheTargetAndNoStrayFile)
{
    const std::string target = m_folder.File("scan.png");
    WriteFile(target, "the earlier file");
    const ExportSeam failing = {TestTempFolder, WritePartThenFail};
    EXPECT_FALSE(WriteByEncoder(m_image, target, m_png, nullptr, failing));
    EXPECT_EQ(ReadFile(target), "the earlier file");
    EXPECT_EQ(FolderEntries(m_folder.Path()), (std::set<std::string>{".", "..", "scan.png"}));
}

TEST_F(ExportWriter, AWriteReplacesTheTargetOnlyWhenComplete)
{
    const std::string target = m_folder.File("scan.png");
    WriteFile(target, "the earlier file");
    // With no seam argument, the default one writes a real PNG over the target and leaves no other
    // file.
    ASSERT_TRUE(WriteByEncoder(m_image, target, m_png, nullptr));
    const std::string written = ReadFile(target);
    EXPECT_EQ(written.substr(0, 4), "\x89PNG");
    EXPECT_EQ(FolderEntries(m_folder.Path()), (std::set<std::string>{".", "..", "scan.png"}));

    // A writer that reports failure after writing: the new file stays as it was.
    EXPECT_FALSE(WriteBesideTarget(target, [](const std::string& attempt) {
        WriteFile(attempt, "half");
        return false;
    }));
    EXPECT_EQ(ReadFile(target), written);
    EXPECT_EQ(FolderEntries(m_folder.Path()), (std::set<std::string>{".", "..", "scan.png"}));
}

TEST_F(ExportWriter, AKitWriteThatFailsLeavesTheTarget)
{
    const std::string target = m_folder.File("scan.pcx");
    WriteFile(target, "the earlier file");
    // An empty CxImage cannot be written as PCX, so the old file must remain with nothing added
    // beside it.
    CxImage empty;
    EXPECT_FALSE(WriteByKit(empty, target, imaging::FormatPcx));
    EXPECT_EQ(ReadFile(target), "the earlier file");
    EXPECT_EQ(FolderEntries(m_folder.Path()), (std::set<std::string>{".", "..", "scan.pcx"}));

    // A created 8x4 24-bit image does replace the file; 0x0A is the PCX header's first byte.
    CxImage image;
    ASSERT_TRUE(image.Create(8, 4, 24));
    ASSERT_TRUE(WriteByKit(image, target, imaging::FormatPcx));
    EXPECT_EQ(ReadFile(target)[0], '\x0a');
}

// With a temporary folder answering empty, the converter is never called and the target folder
// stays empty.
TEST_F(ExportWriter, WithoutATemporaryFolderThePdfRoadMakesNothing)
{
    const std::string target = m_folder.File("scan.pdf");
    bool converted = false;
    const ExportSeam noTemp = {NoTempFolder, PlatformExportSeam().saveImage};
    EXPECT_EQ(WritePdfThroughTiff(m_image, target, m_tiff, nullptr,
                                  [&](const std::string&, const std::string&) {
                                      converted = true;
                                      return 1;
                                  },
                                  noTemp),
              kExportNoTempFolder);
    EXPECT_FALSE(converted);
    EXPECT_EQ(FolderEntries(m_folder.Path()), (std::set<std::string>{".", ".."}));
}

// The converter sees a complete TIFF of its own name; afterwards the temporary folder is
// as before, whatever the converter answered.
TEST_F(ExportWriter, ThePdfRoadDeletesItsTiffOnEveryRoad)
{
    const ExportSeam seam = {TestTempFolder, PlatformExportSeam().saveImage};
    const std::set<std::string> before = FolderEntries(m_temp.Path());
    // Only an answer of 1 counts as success; 0 and 7 both make the result 0.
    for (int answer : {1, 0, 7}) {
        std::string seen;
        const short result = WritePdfThroughTiff(m_image, m_folder.File("scan.pdf"), m_tiff, nullptr,
                                                 [&](const std::string& tiff, const std::string& pdf) {
                                                     // The first two bytes, "II", show the converter is
                                                     // called while a little-endian TIFF exists under
                                                     // that path.
                                                     seen = ReadFile(tiff).substr(0, 2);
                                                     EXPECT_EQ(pdf, m_folder.File("scan.pdf"));
                                                     EXPECT_EQ(tiff.rfind(g_tempFolder, 0), 0u) << tiff;
                                                     return answer;
                                                 },
                                                 seam);
        EXPECT_EQ(result, answer == 1 ? 1 : 0) << answer;
        EXPECT_EQ(seen, "II") << answer;
        // After each call the temporary folder matches its state before the loop, so the TIFF was
        // deleted whether the conversion succeeded or not.
        EXPECT_EQ(FolderEntries(m_temp.Path()), before) << answer;
    }
    // A TIFF that cannot be written is no conversion.
    const ExportSeam failing = {TestTempFolder, WritePartThenFail};
    // The save writes part of the TIFF and fails, so the result must be 0, the converter must not
    // be called, and the partial file must be gone.
    bool converted = false;
    EXPECT_EQ(WritePdfThroughTiff(m_image, m_folder.File("scan.pdf"), m_tiff, nullptr,
                                  [&](const std::string&, const std::string&) {
                                      converted = true;
                                      return 1;
                                  },
                                  failing),
              0);
    EXPECT_FALSE(converted);
    EXPECT_EQ(FolderEntries(m_temp.Path()), before);
}

}  // namespace
