// The encoder lookup is exact, the 1-bit copy thresholds above 128 on all three channels
// and carries the asked resolution, and unique files never take an existing name.
#include <windows.h>
#include <gdiplus.h>

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <memory>
#include <set>
#include <string>

#include "EncoderLookup.h"
#include "OneBitThreshold.h"
#include "TempFolder.h"
#include "UniqueFile.h"
#include "gdi_support.h"

namespace {

// Written into the output CLSID before each lookup, so the test can tell whether the lookup wrote
// to it.
const CLSID kUntouched = {0x12345678, 0x1234, 0x5678, {1, 2, 3, 4, 5, 6, 7, 8}};

// A return of 1 with a written CLSID is expected only for an exact, case-sensitive match. A
// different case, a prefix, a longer name, an empty string or a type with no encoder must return
// -1 and leave the CLSID as it was.
TEST(EncoderLookup, FindsOnlyTheExactMimeType)
{
    CGdiplusScope gdiplus;
    ASSERT_EQ(gdiplus.m_status, Gdiplus::Ok);
    struct Case {
        const WCHAR* mime;
        int result;
    } cases[] = {{L"image/tiff", 1}, {L"image/png", 1}, {L"image/jpeg", 1}, {L"image/TIFF", -1},
                 {L"image/tif", -1}, {L"image/tiffx", -1}, {L"", -1}, {L"image/x-emf", -1}};
    for (const Case& c : cases) {
        CLSID clsid = kUntouched;
        EXPECT_EQ(GetEncoderClsidByMime(c.mime, &clsid), c.result) << static_cast<const void*>(c.mime);
        if (c.result == -1)
            EXPECT_TRUE(IsEqualCLSID(clsid, kUntouched));
        else
            EXPECT_FALSE(IsEqualCLSID(clsid, kUntouched));
    }
}

// One row of pixels: each channel triple becomes one bit of the copy.
TEST(OneBitCopy, WhiteOnlyAbove128OnEveryChannel)
{
    CGdiplusScope gdiplus;
    // One case per column. White is expected only when all three channels exceed 128: 128 on any
    // channel gives black, as (129, 129, 128) does.
    struct Case {
        BYTE r, g, b;
        bool white;
    } cases[] = {{129, 129, 129, true}, {128, 255, 255, false}, {255, 128, 255, false}, {255, 255, 128, false},
                 {255, 255, 255, true}, {0, 0, 0, false},       {200, 130, 140, true},  {129, 129, 128, false},
                 {255, 255, 255, true}, {10, 250, 250, false}};
    const int width = static_cast<int>(std::size(cases));
    // Two identical rows, so the check covers more than the first scan line.
    Gdiplus::Bitmap source(width, 2, PixelFormat24bppRGB);
    for (int x = 0; x < width; ++x)
        for (int y = 0; y < 2; ++y)
            source.SetPixel(x, y, Gdiplus::Color(cases[x].r, cases[x].g, cases[x].b));
    // 300 and 200 must come back as the copy's horizontal and vertical resolution.
    std::unique_ptr<Gdiplus::Bitmap> copy(MakeOneBitCopy(source, 300, 200));
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->GetPixelFormat(), PixelFormat1bppIndexed);
    EXPECT_FLOAT_EQ(copy->GetHorizontalResolution(), 300.0f);
    EXPECT_FLOAT_EQ(copy->GetVerticalResolution(), 200.0f);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < width; ++x) {
            Gdiplus::Color colour;
            copy->GetPixel(x, y, &colour);
            // A pixel counts as white only if it reads back as exactly 255, 255, 255; any other
            // colour counts as black.
            EXPECT_EQ(colour.GetR() == 255 && colour.GetG() == 255 && colour.GetB() == 255, cases[x].white)
                << "pixel " << x << "," << y;
        }
}

// An 8x8 1bpp target for a 16x16 source must be refused. Locking the target again afterwards shows
// the refusal left it unlocked.
TEST(OneBitCopy, ATargetSmallerThanTheSourceIsRefused)
{
    CGdiplusScope gdiplus;
    Gdiplus::Bitmap source(16, 16, PixelFormat24bppRGB);
    Gdiplus::Bitmap target(8, 8, PixelFormat1bppIndexed);
    EXPECT_NE(ThresholdTo1bpp(source, target), Gdiplus::Ok);
    // Both were unlocked: the target can be locked again.
    Gdiplus::BitmapData data = {};
    const Gdiplus::Rect all(0, 0, 8, 8);
    EXPECT_EQ(target.LockBits(&all, Gdiplus::ImageLockModeRead, PixelFormat1bppIndexed, &data), Gdiplus::Ok);
    target.UnlockBits(&data);
}

bool Exists(const std::string& path)
{
    // Any attributes at all mean the path exists, whether file or folder.
    return ::GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

std::string ReadAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteAll(const std::string& path, const std::string& bytes)
{
    // The temporary stream is flushed and closed at the end of the statement, so the file is
    // complete when WriteAll returns.
    std::ofstream(path, std::ios::binary) << bytes;
}

// Twenty calls must each give a new empty file whose path starts with TempFolderPath and ends in
// .tif.
TEST(UniqueFile, EachCreationIsANewEmptyFile)
{
    std::set<std::string> names;
    for (int i = 0; i < 20; ++i) {
        const std::string path = CreateTempFile("ut", ".tif");
        ASSERT_FALSE(path.empty());
        EXPECT_EQ(path.rfind(TempFolderPath(), 0), 0u) << path;
        EXPECT_EQ(path.substr(path.size() - 4), ".tif");
        EXPECT_EQ(ReadAll(path), "");
        names.insert(path);
    }
    // Twenty distinct names in the set show that no name was handed out twice.
    EXPECT_EQ(names.size(), 20u);
    for (const std::string& name : names)
        ::DeleteFileA(name.c_str());
}

TEST(UniqueFile, AMissingFolderOrATooLongPathGivesNoFile)
{
    // A folder that does not exist gives an empty string instead of a path.
    EXPECT_EQ(CreateUniqueFile("C:\\no-such-folder-here\\deeper", "x", ".tmp"), "");
    // Three hundred characters appended to the folder push the path past MAX_PATH, which must also
    // give an empty string.
    EXPECT_EQ(CreateUniqueFile(TempFolderPath() + std::string(300, 'a'), "x", ".tmp"), "");
}

TEST(UniqueFile, TheAttemptReplacesTheTargetOnlyWhenCommitted)
{
    const std::string folder = TempFolderPath();
    const std::string target = folder + "unique-file-target.bin";
    WriteAll(target, "old");
    {
        // The attempt is created in the target's folder. Dropping the CScopedFile without
        // committing it must leave the target's "old" content untouched.
        CScopedFile attempt(CreateFileBeside(target));
        ASSERT_FALSE(attempt.Empty());
        EXPECT_EQ(attempt.Path().rfind(folder, 0), 0u);
        WriteAll(attempt.Path(), "partial");
    }
    EXPECT_EQ(ReadAll(target), "old") << "a dropped attempt leaves the target";

    // A committed attempt replaces the target's content, and the attempt's own name disappears.
    const std::string attempt = CreateFileBeside(target);
    WriteAll(attempt, "new");
    EXPECT_TRUE(ReplaceWithAttempt(attempt, target));
    EXPECT_EQ(ReadAll(target), "new");
    EXPECT_FALSE(Exists(attempt));

    // When the replace cannot reach its target, it returns false and still deletes the attempt.
    const std::string refused = CreateFileBeside(target);
    EXPECT_FALSE(ReplaceWithAttempt(refused, "C:\\no-such-folder-here\\target.bin"));
    EXPECT_FALSE(Exists(refused)) << "a failed replace removes the attempt";
    ::DeleteFileA(target.c_str());
}

}  // namespace
