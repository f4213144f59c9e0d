/*
 * Tests storing and loading object lists through CArchive, over memory files and a disk file. A
 * stroke-like serialisable class and a fixture list holding it, a null and a repeated pointer are
 * stored, reloaded and compared. Cut or altered bytes are then loaded to check each failure cause.
 * Store and Load each wrap one archive, and Load turns a CArchiveException into its cause code so
 * tests compare plain numbers. The fixture's strokes live inside the fixture, so its list is only
 * emptied; loaded lists hold new objects, which the tests delete once each.
 */
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "clcoll.h"
#include "clfile.h"
#include "clgeom.h"

namespace {

// Shaped like the document's pen stroke: bounds, pen width, colour, then the points.
class CTestStroke : public CObject
{
    DECLARE_SERIAL(CTestStroke)
public:
    CTestStroke() = default;
    // Storing and loading keep one order: rectangle, width as a 32-bit signed value, colour as a
    // 32-bit unsigned value, then the points. The fixed-width casts, and the fixed-width locals on
    // load, keep the byte layout apart from the sizes of int and COLORREF.
    void Serialize(CArchive& ar) override
    {
        if (ar.IsStoring()) {
            ar << m_boundingRect << static_cast<int32_t>(m_penWidth) << static_cast<uint32_t>(m_penColor);
        } else {
            int32_t width = 0;
            uint32_t color = 0;
            ar >> m_boundingRect >> width >> color;
            m_penWidth = width;
            m_penColor = color;
        }
        m_points.Serialize(ar);
    }
    CArray<CPoint, CPoint> m_points;
    CRect m_boundingRect;
    int m_penWidth = 0;
    COLORREF m_penColor = 0;
};

// Schema 1 is the one the refusal test alters to 2 in the stored bytes, expecting badSchema.
IMPLEMENT_SERIAL(CTestStroke, CObject, 1)

class CUnregistered : public CObject
{
    // Only dynamic creation is declared, with no schema, so storing a pointer to it throws
    // badClass.
    DECLARE_DYNCREATE(CUnregistered)
};

IMPLEMENT_DYNCREATE(CUnregistered, CObject)

using CStrokeList = CTypedPtrList<CObList, CTestStroke*>;

// Each pointer is deleted as it is removed, so a pointer listed twice must be taken out first.
// ExtraDeleteGuard: a null entry is harmless, since delete of a null pointer does nothing.
void DeleteAll(CStrokeList& list)
{
    while (!list.IsEmpty())
        delete list.RemoveHead();
}

std::vector<BYTE> Store(CStrokeList& list)
{
    CMemFile file;
    CArchive ar(&file, CArchive::store);
    list.Serialize(ar);
    // The archive is closed before the bytes are taken from the memory file.
    ar.Close();
    return file.GetData();
}

// Loads the bytes into list; returns the archive exception's cause, or -1 when none.
int Load(const std::vector<BYTE>& bytes, CStrokeList& list)
{
    // Only CArchiveException is caught. Its object is freed with Delete once the cause has been
    // read.
    CMemFile file(bytes.data(), static_cast<UINT>(bytes.size()));
    CArchive ar(&file, CArchive::load);
    try {
        list.Serialize(ar);
    } catch (CArchiveException* e) {
        int cause = e->m_cause;
        e->Delete();
        return cause;
    }
    return -1;
}

// The list order a, null, b, a covers a first class tag, a null pointer, a second object of a
// known class and a reference back to a stored object. The destructor only empties the list,
// because a and b are members, not heap objects.
struct StrokeFixture
{
    CTestStroke a, b;
    CStrokeList list;
    StrokeFixture()
    {
        a.m_boundingRect = CRect(1, 2, 30, 40);
        a.m_penWidth = 2;
        a.m_penColor = 0xFF0000;
        a.m_points.Add(CPoint(3, 4));
        a.m_points.Add(CPoint(28, 38));
        b.m_boundingRect = CRect(-5, -5, 5, 5);
        b.m_penWidth = 8;
        list.AddTail(&a);
        list.AddTail(nullptr);
        list.AddTail(&b);
        list.AddTail(&a);
    }
    ~StrokeFixture() { list.RemoveAll(); }
};

} // namespace

TEST(ArchiveSerialization, StrokeListRoundTripsWithClassesAndReferences)
{
    StrokeFixture fixture;
    const std::vector<BYTE> bytes = Store(fixture.list);

    CStrokeList loaded;
    // -1 is Load's value for "no exception".
    ASSERT_EQ(Load(bytes, loaded), -1);
    ASSERT_EQ(loaded.GetCount(), 4);
    POSITION pos = loaded.GetHeadPosition();
    CTestStroke* first = loaded.GetNext(pos);
    CTestStroke* none = loaded.GetNext(pos);
    CTestStroke* second = loaded.GetNext(pos);
    CTestStroke* again = loaded.GetNext(pos);
    EXPECT_EQ(none, nullptr);
    // The object stored twice comes back as one object.
    EXPECT_EQ(first, again);
    EXPECT_TRUE(first->IsKindOf(RUNTIME_CLASS(CTestStroke)));
    EXPECT_TRUE(first->m_boundingRect == CRect(1, 2, 30, 40));
    EXPECT_EQ(first->m_penWidth, 2);
    EXPECT_EQ(first->m_penColor, 0xFF0000u);
    ASSERT_EQ(first->m_points.GetSize(), 2);
    EXPECT_TRUE(first->m_points[1] == CPoint(28, 38));
    EXPECT_TRUE(second->m_boundingRect == CRect(-5, -5, 5, 5));
    EXPECT_EQ(second->m_points.GetSize(), 0);

    // The tail is the second pointer to the first object; dropping it first lets DeleteAll delete
    // that object once.
    loaded.RemoveTail();
    DeleteAll(loaded);

    // A single object reads back through its typed extraction operator.
    CMemFile file;
    {
        CArchive store(&file, CArchive::store);
        // The inner scope ends the storing archive before the file is rewound and read.
        store << &fixture.b;
    }
    file.SeekToBegin();
    CArchive load(&file, CArchive::load);
    CTestStroke* single = nullptr;
    load >> single;
    ASSERT_NE(single, nullptr);
    EXPECT_EQ(single->m_penWidth, 8);
    delete single;
}

TEST(ArchiveSerialization, EveryTruncationIsAnEndOfFileWithoutLeaks)
{
    StrokeFixture fixture;
    const std::vector<BYTE> bytes = Store(fixture.list);
    // Every prefix, from 0 bytes up to one byte short of the whole, must fail with endOfFile.
    for (size_t length = 0; length < bytes.size(); ++length) {
        std::vector<BYTE> cut(bytes.begin(), bytes.begin() + static_cast<long>(length));
        CStrokeList loaded;
        EXPECT_EQ(Load(cut, loaded), CArchiveException::endOfFile) << "length " << length;
        // Whatever was appended before the failure belongs to the caller; the one
        // stored twice must be deleted only once.
        std::vector<CTestStroke*> distinct;
        for (POSITION pos = loaded.GetHeadPosition(); pos != nullptr;) {
            CTestStroke* p = loaded.GetNext(pos);
            if (p != nullptr && std::find(distinct.begin(), distinct.end(), p) == distinct.end())
                distinct.push_back(p);
        }
        loaded.RemoveAll();
        for (CTestStroke* p : distinct)
            delete p;
    }
}

TEST(ArchiveSerialization, ForeignClassesAndSchemasAreRefused)
{
    StrokeFixture fixture;
    std::vector<BYTE> bytes = Store(fixture.list);
    // Count (2 bytes), new-class tag (2), schema (2), name length (2), then the name.
    ASSERT_EQ(bytes[2], 0xFF);
    ASSERT_EQ(bytes[3], 0xFF);
    ASSERT_EQ(std::string(reinterpret_cast<const char*>(&bytes[8]), bytes[6]), "CTestStroke");

    // Byte 4 lies in the schema field. Setting it to 2 gives a schema other than the registered 1,
    // and the empty list shows nothing is appended when the first class is refused.
    std::vector<BYTE> otherSchema = bytes;
    otherSchema[4] = 2;
    CStrokeList a;
    EXPECT_EQ(Load(otherSchema, a), CArchiveException::badSchema);
    EXPECT_TRUE(a.IsEmpty());

    std::vector<BYTE> unknownName = bytes;
    // Changing the first letter of the stored name gives a name that no registered class has.
    unknownName[8] = 'X';
    CStrokeList b;
    EXPECT_EQ(Load(unknownName, b), CArchiveException::badClass);

    // A count of one, then a tag that names no class or object read so far.
    std::vector<BYTE> badReference = {1, 0, 0x05, 0x00};
    CStrokeList c;
    EXPECT_EQ(Load(badReference, c), CArchiveException::badIndex);

    // A class that is not serialisable cannot be written at all.
    CUnregistered object;
    CMemFile file;
    CArchive ar(&file, CArchive::store);
    try {
        ar << &object;
        ADD_FAILURE() << "a class without a schema was stored";
    } catch (CArchiveException* e) {
        EXPECT_EQ(e->m_cause, CArchiveException::badClass);
        e->Delete();
    }

    // A count larger than the data is refused before anything is allocated.
    std::vector<BYTE> hugeCount = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F};
    CStrokeList d;
    EXPECT_EQ(Load(hugeCount, d), CArchiveException::endOfFile);
}

TEST(ArchiveSerialization, FilesCarryStringsAndPlainValues)
{
    // TempDir's path ends in a separator, so the file name is appended directly.
    const std::string path = testing::TempDir() + "classlib_archive_test.bin";
    {
        CFile file;
        ASSERT_TRUE(file.Open(path.c_str(), CFile::modeCreate | CFile::modeWrite | CFile::typeBinary));
        CArchive ar(&file, CArchive::store);
        ar << CString("Br417") << CString() << static_cast<int32_t>(-7) << 2.5 << static_cast<WORD>(0xBEEF);
        ar.Close();
    }
    CFile file;
    ASSERT_TRUE(file.Open(path.c_str(), CFile::modeRead | CFile::typeBinary));
    CArchive ar(&file, CArchive::load);
    // empty starts as "x", so the test proves that loading an empty string replaces the old text.
    CString name, empty("x");
    int32_t n = 0;
    double d = 0;
    WORD w = 0;
    ar >> name >> empty >> n >> d >> w;
    EXPECT_STREQ(name, "Br417");
    EXPECT_TRUE(empty.IsEmpty());
    EXPECT_EQ(n, -7);
    EXPECT_EQ(d, 2.5);
    EXPECT_EQ(w, 0xBEEF);
    BYTE extra = 0;
    // Read returns 0 once every stored value has been consumed.
    EXPECT_EQ(ar.Read(&extra, 1), 0u);
    // Writing to a loading archive is refused.
    try {
        ar << static_cast<WORD>(1);
        ADD_FAILURE() << "stored into a loading archive";
    } catch (CArchiveException* e) {
        EXPECT_EQ(e->m_cause, CArchiveException::readOnly);
        e->Delete();
    }
    file.Close();
    std::remove(path.c_str());

    CFile missing;
    CFileException error;
    // Open fills the supplied exception's m_cause when it fails, without throwing.
    EXPECT_FALSE(missing.Open((path + ".absent").c_str(), CFile::modeRead, &error));
    EXPECT_EQ(error.m_cause, CFileException::fileNotFound);
}
