/*
 * Holds the colour matrices, the fixed 216-colour cube and an octree quantizer working on 24-bit
 * rows stored blue, green, red. The octree lives in m_nodes, indexed by NodeId with 0 meaning
 * none. AddPixels sends each pixel down from the level-7 root by one bit of each component per
 * level. Whenever the leaves outnumber m_colorCount, the reducible node first in a list ordered by
 * (level, count) is folded into a leaf. BuildPalette then averages and numbers the leaves, and
 * MapPixels walks the same paths, so calls go AddPixels, BuildPalette, MapPixels.
 */
#include "ColorQuantizerCore.h"

#include <new>

// Row i is the input component (R, G, B, A, 1), column j the output. The luminance column
// sums to 1 and each chroma column to 0, so a grey keeps its level and neutral chroma.
const ColorMatrix g_rgbToChromaLuma = {{
    {0.5f, 0.3086f, -0.1681f, 0.0f, 0.0f},
    {-0.4407f, 0.6094f, -0.3319f, 0.0f, 0.0f},
    {-0.0593f, 0.082f, 0.5f, 0.0f, 0.0f},
    {0.0f, 0.0f, 0.0f, 1.0f, 0.0f},
    {0.5f, 0.0f, 0.5f, 0.0f, 1.0f},
}};

const ColorMatrix g_chromaLumaToRgb = {{
    {1.383f, -0.7002f, 0.0f, 0.0f, 0.0f},
    {1.0f, 1.0f, 1.0f, 0.0f, 0.0f},
    {0.0f, -0.247f, 1.836f, 0.0f, 0.0f},
    {0.0f, 0.0f, 0.0f, 1.0f, 0.0f},
    {-0.6914f, 0.4736f, -0.918f, 0.0f, 1.0f},
}};

uint8_t FixedCubeIndex(uint8_t red, uint8_t green, uint8_t blue)
{
    // Each component maps to 0..5 by (v + 1) / 43, giving 216 indices from 40 to 255. Red 255,
    // green 0, blue 128 gives 40 + 180 + 0 + 3 = 223.
    return static_cast<uint8_t>(40 + 36 * ((red + 1) / 43) + 6 * ((green + 1) / 43) + (blue + 1) / 43);
}

bool QuantizeFixedRows(const QuantizerRows24& source, const QuantizerRows8& target, const bool& cancel)
{
    for (uint32_t y = 0; y < source.height; ++y) {
        const uint8_t* in = source.first + ptrdiff_t(y) * source.stride;
        uint8_t* out = target.first + ptrdiff_t(y) * target.stride;
        for (uint32_t x = 0; x < source.width; ++x, in += 3)
            out[x] = FixedCubeIndex(in[2], in[1], in[0]);
        // Cancel is polled once per row; a cancel leaves the target partly written.
        if (cancel)
            return false;
    }
    return true;
}

// Interior nodes sit in the reducible list (prev, next); leaves carry the sums, and once
// the palette is built their palette index.
struct COctreeQuantizer::Node
{
    // Ids into m_nodes, with kNone for an absent child.
    NodeId child[8];
    uint64_t sum[3];
    uint32_t count;
    // The bit of each component that picks the child; leaves sit at level 0 unless a merge made
    // them.
    uint32_t level;
    NodeId prev;
    NodeId next;
    uint32_t paletteIndex;
    bool leaf;
};

namespace {

constexpr uint32_t kNone = 0;

// Example: red 200, green 0, blue 255 at level 7 gives 4 + 0 + 1 = 5.
unsigned ChildIndex(uint8_t red, uint8_t green, uint8_t blue, unsigned level)
{
    return 4 * ((red >> level) & 1) + 2 * ((green >> level) & 1) + ((blue >> level) & 1);
}

} // namespace

COctreeQuantizer::COctreeQuantizer(unsigned colorCount) : m_colorCount(colorCount)
{
    try {
        m_nodes.reserve(2048);
        // Keeping id 0 unused means kNone never names a live node.
        m_nodes.push_back(Node{});  // id 0 stands for "no node"
        // The sentinel heads the reducible list; level 0 marks it as a leaf, but it is never part
        // of the tree.
        m_sentinel = NewNode(0);
        // The root uses bit 7, the highest, and starts as the only listed node.
        m_root = NewNode(7);
    } catch (const std::bad_alloc&) {
        // With the root at none, AddPixels, BuildPalette and MapPixels all return false.
        m_root = kNone;
        return;
    }
    m_nodes[m_sentinel].next = m_root;
    m_nodes[m_root].prev = m_sentinel;
}

COctreeQuantizer::~COctreeQuantizer() = default;

COctreeQuantizer::NodeId COctreeQuantizer::NewNode(unsigned level)
{
    Node node = {};
    node.level = level;
    node.leaf = level == 0;
    // Ids freed by merges are reused before the vector grows.
    if (!m_free.empty()) {
        const NodeId id = m_free.back();
        m_free.pop_back();
        m_nodes[id] = node;
        return id;
    }
    m_nodes.push_back(node);
    return static_cast<NodeId>(m_nodes.size() - 1);
}

void COctreeQuantizer::FreeSubtree(NodeId id)
{
    for (NodeId child : m_nodes[id].child)
        if (child != kNone)
            FreeSubtree(child);
    // Interior nodes leave the reducible list; every freed id goes to m_free for NewNode.
    if (!m_nodes[id].leaf)
        Unlink(id);
    m_free.push_back(id);
}

bool COctreeQuantizer::KeyAtMost(NodeId a, NodeId b) const
{
    const Node& x = m_nodes[a];
    const Node& y = m_nodes[b];
    // Lower level first, then fewer pixels, so the front of the list is the deepest, least used
    // interior node.
    return x.level != y.level ? x.level < y.level : x.count <= y.count;
}

void COctreeQuantizer::InsertAfterSentinel(NodeId id)
{
    Node& sentinel = m_nodes[m_sentinel];
    m_nodes[id].prev = m_sentinel;
    m_nodes[id].next = sentinel.next;
    m_nodes[sentinel.next].prev = id;
    sentinel.next = id;
}

void COctreeQuantizer::Unlink(NodeId id)
{
    Node& node = m_nodes[id];
    m_nodes[node.prev].next = node.next;
    // Only the last node has no next. A linked node always has a prev, since the sentinel leads
    // the list.
    if (node.next != kNone)
        m_nodes[node.next].prev = node.prev;
    node.prev = node.next = kNone;
}

// Behind every following node whose key (level, count) is not greater than its own: the
// list stays ordered, and equals keep the order in which they reached their key.
void COctreeQuantizer::MoveBack(NodeId id)
{
    NodeId after = m_nodes[id].next;
    // Nothing moves when the next node's key is already greater.
    if (after == kNone || !KeyAtMost(after, id))
        return;
    while (m_nodes[after].next != kNone && KeyAtMost(m_nodes[after].next, id))
        after = m_nodes[after].next;
    Unlink(id);
    Node& node = m_nodes[id];
    node.prev = after;
    node.next = m_nodes[after].next;
    if (node.next != kNone)
        m_nodes[node.next].prev = id;
    m_nodes[after].next = id;
}

void COctreeQuantizer::AddPixel(uint8_t red, uint8_t green, uint8_t blue)
{
    // Counts rise along the path as the pixel passes, so a node's count is the number of pixels
    // beneath it.
    ++m_nodes[m_root].count;
    NodeId id = m_root;
    while (!m_nodes[id].leaf) {
        const unsigned level = m_nodes[id].level;
        const unsigned index = ChildIndex(red, green, blue, level);
        NodeId child = m_nodes[id].child[index];
        if (child == kNone) {
            child = NewNode(level - 1);  // may reallocate m_nodes
            m_nodes[id].child[index] = child;
            // A new level-0 node is a leaf and counts toward m_leafCount; a new interior node
            // joins the front of the list and moves back to its place.
            if (m_nodes[child].leaf) {
                ++m_leafCount;
            } else {
                InsertAfterSentinel(child);
                MoveBack(child);
            }
        }
        Node& node = m_nodes[child];
        ++node.count;
        // Its count grew, so it may have to move further back in the list.
        if (!node.leaf)
            MoveBack(child);
        id = child;
    }
    Node& leaf = m_nodes[id];
    // Only leaves hold sums; a merge adds its children's sums into the new leaf.
    leaf.sum[0] += red;
    leaf.sum[1] += green;
    leaf.sum[2] += blue;
}

// Merges the first reducible node into a leaf; false when that is the root.
bool COctreeQuantizer::ReduceOnce()
{
    // Once only the root is left in the list, nothing can merge.
    const NodeId id = m_nodes[m_sentinel].next;
    if (id == m_root)
        return false;
    Unlink(id);
    for (unsigned i = 0; i < 8; ++i) {
        const NodeId child = m_nodes[id].child[i];
        if (child == kNone)
            continue;
        for (int c = 0; c < 3; ++c)
            m_nodes[id].sum[c] += m_nodes[child].sum[c];
        FreeSubtree(child);
        m_nodes[id].child[i] = kNone;
        // Each child here is a leaf, since any interior child would have a lower level and sit
        // earlier in the list. Merging 3 children changes the leaf count by -2.
        --m_leafCount;
    }
    m_nodes[id].leaf = true;
    ++m_leafCount;
    return true;
}

bool COctreeQuantizer::AddPixels(const QuantizerRows24& source, const bool& cancel)
{
    if (m_root == kNone)
        return false;
    try {
        for (uint32_t y = 0; y < source.height; ++y) {
            const uint8_t* in = source.first + ptrdiff_t(y) * source.stride;
            for (uint32_t x = 0; x < source.width; ++x, in += 3) {
                AddPixel(in[2], in[1], in[0]);
                // One pixel adds at most one leaf, and merges repeat until the count fits or only
                // the root remains reducible.
                while (m_leafCount > m_colorCount) {
                    if (cancel)
                        return false;
                    if (!ReduceOnce())
                        break;
                }
                if (cancel)
                    return false;
            }
            if (cancel)
                return false;
        }
    } catch (const std::bad_alloc&) {
        return false;
    }
    return true;
}

void COctreeQuantizer::NumberLeaves(NodeId id, std::vector<uint32_t>& palette)
{
    Node& node = m_nodes[id];
    if (node.leaf) {
        const uint64_t n = node.count;
        node.paletteIndex = static_cast<uint32_t>(palette.size());
        // The entry is the opaque mean colour: a leaf of 2 pixels with a red sum of 300 gives red
        // 150.
        palette.push_back(0xFF000000u | uint32_t(node.sum[0] / n) << 16 | uint32_t(node.sum[1] / n) << 8 |
                          uint32_t(node.sum[2] / n));
        return;
    }
    // Children go in index order 0 to 7, so the palette is numbered depth first.
    for (NodeId child : node.child)
        if (child != kNone)
            NumberLeaves(child, palette);
}

bool COctreeQuantizer::BuildPalette(std::vector<uint32_t>& palette)
{
    palette.clear();
    if (m_root == kNone)
        return false;
    try {
        palette.reserve(m_leafCount);
    } catch (const std::bad_alloc&) {
        return false;
    }
    NumberLeaves(m_root, palette);
    return true;
}

bool COctreeQuantizer::MapPixels(const QuantizerRows24& source, const QuantizerRows8& target, const bool& cancel) const
{
    if (m_root == kNone)
        return false;
    for (uint32_t y = 0; y < source.height; ++y) {
        const uint8_t* in = source.first + ptrdiff_t(y) * source.stride;
        uint8_t* out = target.first + ptrdiff_t(y) * target.stride;
        for (uint32_t x = 0; x < source.width; ++x, in += 3) {
            NodeId id = m_root;
            while (!m_nodes[id].leaf) {
                // The same bits as in AddPixel choose the path, which ends at the leaf or merged
                // node that took the pixel. paletteIndex is set only by BuildPalette, so that must
                // run first.
                const NodeId child = m_nodes[id].child[ChildIndex(in[2], in[1], in[0], m_nodes[id].level)];
                // A colour that never went through AddPixels can reach a missing child, and the
                // whole mapping then fails.
                if (child == kNone)
                    return false;
                id = child;
            }
            out[x] = static_cast<uint8_t>(m_nodes[id].paletteIndex);
        }
        if (cancel)
            return false;
    }
    return true;
}
