/*
 * Tests the list and array collections through table-driven cases. Each case builds a fresh
 * collection, and a shared walk then compares the contents with a string or vector. Join walks
 * forward and JoinBackwards walks backward through a POSITION. The list table also checks that the
 * count, the reverse walk and IsEmpty agree with the forward walk. Further tests cover Find and
 * FindIndex, object lists that store pointers without deleting them, and the array operations,
 * including their clipping at the bounds.
 */
#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "clcoll.h"
#include "clgeom.h"

namespace {

// Elements are joined with commas, so an empty list gives "".
std::string Join(const CStringList& list)
{
    std::string out;
    for (POSITION pos = list.GetHeadPosition(); pos != nullptr;) {
        if (!out.empty())
            out += ',';
        out += list.GetNext(pos).GetString();
    }
    return out;
}

std::string JoinBackwards(const CStringList& list)
{
    std::string out;
    for (POSITION pos = list.GetTailPosition(); pos != nullptr;) {
        if (!out.empty())
            out += ',';
        out += list.GetPrev(pos).GetString();
    }
    return out;
}

class CItem : public CObject
{
public:
    explicit CItem(int id) : m_id(id) {}
    int m_id;
};

// Each element is cast to CItem*, so the list must hold only CItem objects.
template <class LIST>
std::string JoinIds(LIST& list)
{
    std::string out;
    for (POSITION pos = list.GetHeadPosition(); pos != nullptr;) {
        if (!out.empty())
            out += ',';
        out += std::to_string(static_cast<CItem*>(list.GetNext(pos))->m_id);
    }
    return out;
}

} // namespace

TEST(Collections, StringListOperationsTable)
{
    struct Case
    {
        const char* name;
        std::function<void(CStringList&)> run;
        const char* expected;
    };
    const std::vector<Case> cases = {
        {"empty list", [](CStringList&) {}, ""},
        {"add tail keeps order", [](CStringList& l) { l.AddTail("a"); l.AddTail("b"); l.AddTail("c"); }, "a,b,c"},
        {"add head prepends", [](CStringList& l) { l.AddTail("b"); l.AddHead("a"); }, "a,b"},
        {"remove head", [](CStringList& l) { l.AddTail("a"); l.AddTail("b"); EXPECT_STREQ(l.RemoveHead(), "a"); }, "b"},
        {"remove tail to empty", [](CStringList& l) { l.AddTail("a"); EXPECT_STREQ(l.RemoveTail(), "a"); }, ""},
        {"remove in the middle",
         [](CStringList& l) { l.AddTail("a"); POSITION p = l.AddTail("b"); l.AddTail("c"); l.RemoveAt(p); }, "a,c"},
        {"insert before head and after tail",
         [](CStringList& l) {
             POSITION p = l.AddTail("m");
             l.InsertBefore(p, "a");
             l.InsertAfter(p, "z");
             // A null position makes InsertAfter append at the tail, as "a,m,z,end" shows.
             l.InsertAfter(nullptr, "end");
         },
         "a,m,z,end"},
        {"set at", [](CStringList& l) { POSITION p = l.AddTail("a"); l.SetAt(p, "b"); }, "b"},
        {"remove all", [](CStringList& l) { l.AddTail("a"); l.AddTail("b"); l.RemoveAll(); }, ""},
        {"ten source names", [](CStringList& l) { for (int i = 0; i < 10; ++i) { CString s; s.Format("S%d", i); l.AddTail(s); } },
         "S0,S1,S2,S3,S4,S5,S6,S7,S8,S9"},
    };
    for (const Case& c : cases) {
        CStringList list;
        c.run(list);
        EXPECT_EQ(Join(list), c.expected) << c.name;
        // The count and the backward walk agree with the forward one.
        const std::string forward = Join(list);
        // The expected count is the commas plus one. For example, "a,b,c" has 2 commas, giving 3.
        // This holds only because no element contains a comma.
        EXPECT_EQ(list.GetCount(), static_cast<INT_PTR>(forward.empty() ? 0 : std::count(forward.begin(), forward.end(), ',') + 1)) << c.name;
        std::string reversed;
        for (POSITION pos = list.GetHeadPosition(); pos != nullptr;) {
            std::string item = list.GetNext(pos).GetString();
            // Putting each item in front builds the reverse order: a, then "b,a", then "c,b,a".
            reversed = reversed.empty() ? item : item + "," + reversed;
        }
        EXPECT_EQ(JoinBackwards(list), reversed) << c.name;
        EXPECT_EQ(list.IsEmpty() != FALSE, forward.empty()) << c.name;
    }
}

TEST(Collections, ListSearchesAndIndexes)
{
    CStringList names;
    names.AddTail("Scanner A");
    names.AddTail("Scanner B");
    names.AddTail("Scanner A");
    POSITION first = names.Find("Scanner A");
    ASSERT_NE(first, nullptr);
    // The search starts after the given position. It finds the third element, and a search from
    // there finds nothing.
    POSITION second = names.Find("Scanner A", first);
    ASSERT_NE(second, nullptr);
    EXPECT_NE(first, second);
    EXPECT_EQ(names.Find("Scanner A", second), nullptr);
    // The lower-case spelling is not found, so Find compares case-sensitively.
    EXPECT_EQ(names.Find("scanner a"), nullptr);
    EXPECT_STREQ(names.GetAt(names.FindIndex(1)), "Scanner B");
    EXPECT_EQ(names.FindIndex(3), nullptr);
    // FindIndex gives null for a negative index as well as for one past the end.
    EXPECT_EQ(names.FindIndex(-1), nullptr);
    EXPECT_EQ(CStringList().GetHeadPosition(), nullptr);
}

TEST(Collections, ObjectListsHoldButDoNotOwn)
{
    std::vector<std::unique_ptr<CItem>> items;
    for (int i = 0; i < 4; ++i)
        items.push_back(std::make_unique<CItem>(i));

    CTypedPtrList<CObList, CItem*> typed(10);
    for (auto& item : items)
        typed.AddTail(item.get());
    EXPECT_EQ(typed.GetHead()->m_id, 0);
    EXPECT_EQ(typed.GetTail()->m_id, 3);
    EXPECT_EQ(typed.Find(items[2].get()), typed.FindIndex(2));
    EXPECT_EQ(typed.Find(nullptr), nullptr);

    CObList other;
    other.AddTail(items[0].get());
    other.AddTail(items[1].get());
    CObList combined;
    combined.AddTail(items[3].get());
    // Adding a list adds all of its elements. Here 0,1 goes in front of 3 and 0,1 after it, giving
    // "0,1,3,0,1".
    combined.AddHead(&other);
    combined.AddTail(&other);
    EXPECT_EQ(JoinIds(combined), "0,1,3,0,1");

    // Removing pointers leaves the objects alive: the owner deletes them.
    EXPECT_EQ(typed.RemoveHead(), items[0].get());
    typed.RemoveAll();
    EXPECT_EQ(items[0]->m_id, 0);
    EXPECT_TRUE(typed.IsEmpty());
}

TEST(Collections, ArrayOperationsTable)
{
    struct Case
    {
        const char* name;
        std::function<void(CArray<int, int>&)> run;
        std::vector<int> expected;
    };
    // Growing pads with zeros. For example, InsertAt(3, 7, 2) on {1} fills indices 1 and 2, then
    // inserts two 7s. RemoveAt(3, 10) on 0..4 removes only indices 3 and 4.
    const std::vector<Case> cases = {
        {"empty", [](CArray<int, int>&) {}, {}},
        {"add returns the index", [](CArray<int, int>& a) { EXPECT_EQ(a.Add(5), 0); EXPECT_EQ(a.Add(6), 1); }, {5, 6}},
        {"set size value-initialises", [](CArray<int, int>& a) { a.SetSize(3); }, {0, 0, 0}},
        {"set size shrinks", [](CArray<int, int>& a) { a.Add(1); a.Add(2); a.SetSize(1); }, {1}},
        {"negative size empties", [](CArray<int, int>& a) { a.Add(1); a.SetSize(-4); }, {}},
        {"set at grow", [](CArray<int, int>& a) { a.SetAtGrow(2, 9); }, {0, 0, 9}},
        {"insert at front", [](CArray<int, int>& a) { a.Add(2); a.InsertAt(0, 1); }, {1, 2}},
        {"insert several past the end", [](CArray<int, int>& a) { a.Add(1); a.InsertAt(3, 7, 2); }, {1, 0, 0, 7, 7}},
        {"remove a range clipped at the end", [](CArray<int, int>& a) { for (int i = 0; i < 5; ++i) a.Add(i); a.RemoveAt(3, 10); }, {0, 1, 2}},
        {"remove outside does nothing", [](CArray<int, int>& a) { a.Add(1); a.RemoveAt(4); a.RemoveAt(-1); }, {1}},
        {"element at writes through", [](CArray<int, int>& a) { a.SetSize(2); a.ElementAt(1) = 4; a[0] = 3; }, {3, 4}},
        {"append another", [](CArray<int, int>& a) { CArray<int, int> b; b.Add(8); b.Add(9); a.Add(7); EXPECT_EQ(a.Append(b), 1); }, {7, 8, 9}},
        {"remove all", [](CArray<int, int>& a) { a.Add(1); a.RemoveAll(); }, {}},
    };
    for (const Case& c : cases) {
        CArray<int, int> a;
        c.run(a);
        std::vector<int> got(a.GetData(), a.GetData() + a.GetSize());
        EXPECT_EQ(got, c.expected) << c.name;
        // GetUpperBound is always one less than the size, which is -1 when the array is empty.
        EXPECT_EQ(a.GetUpperBound(), a.GetSize() - 1) << c.name;
    }
    CArray<CPoint, CPoint> points;
    points.Add(CPoint(1, 2));
    // Unlike operator[] in the table, GetAt checks its index and throws std::out_of_range.
    EXPECT_THROW(points.GetAt(1), std::out_of_range);
}
