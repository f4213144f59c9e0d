// The palette quantizer's pixel work on 24-bit rows (blue, green, red per pixel, as GDI+
// keeps PixelFormat24bppRGB) and 8-bit index rows, each with a stride (negative for
// bottom-up buffers): the fixed 6 x 6 x 6 cube and the octree. Every sum is 64-bit, so
// a leaf of any image size averages exactly. Portable: no windows.h. Never throws.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "ColorMatrix.h"

struct QuantizerRows24
{
    const uint8_t* first;
    ptrdiff_t stride;
    uint32_t width;
    uint32_t height;
};

struct QuantizerRows8
{
    uint8_t* first;
    ptrdiff_t stride;
    uint32_t width;
    uint32_t height;
};

// The colour round trip drawn before the octree: RGB to (Cr, Y, Cb) with the luminance
// weights 0.3086, 0.6094, 0.082, and back.
extern const ColorMatrix g_rgbToChromaLuma;
extern const ColorMatrix g_chromaLumaToRgb;

// The index of a colour in a palette whose entries 40..255 are a 6 x 6 x 6 cube, blue
// varying fastest.
uint8_t FixedCubeIndex(uint8_t red, uint8_t green, uint8_t blue);
// Maps every pixel of source into target (same size) through FixedCubeIndex; polls
// cancel after every row and returns false when it is set.
bool QuantizeFixedRows(const QuantizerRows24& source, const QuantizerRows8& target, const bool& cancel);

// An octree of colours over bits 7..1 of each component. Pixels are added row by row;
// after each pixel the deepest interior node with the fewest pixels is merged into a leaf
// (among equals the one that reached its count first) until at most colorCount leaves
// remain.
class COctreeQuantizer
{
public:
    // colorCount: 8 to 256 (the caller checks).
    explicit COctreeQuantizer(unsigned colorCount);
    ~COctreeQuantizer();
    COctreeQuantizer(const COctreeQuantizer&) = delete;
    COctreeQuantizer& operator=(const COctreeQuantizer&) = delete;

    // Polls cancel before every reduction step and after every pixel and row. False when
    // cancelled or out of memory; the tree is then unusable.
    bool AddPixels(const QuantizerRows24& source, const bool& cancel);
    // The leaves' average colours as 0xFFRRGGBB, depth first with children in index order;
    // numbers the leaves by their position. False when out of memory.
    bool BuildPalette(std::vector<uint32_t>& palette);
    // Writes each pixel's leaf number; source must hold only colours added. Polls cancel
    // after every row.
    bool MapPixels(const QuantizerRows24& source, const QuantizerRows8& target, const bool& cancel) const;

    unsigned LeafCount() const { return m_leafCount; }

private:
    struct Node;
    using NodeId = uint32_t;

    NodeId NewNode(unsigned level);
    void FreeSubtree(NodeId id);
    void AddPixel(uint8_t red, uint8_t green, uint8_t blue);
    bool ReduceOnce();
    bool KeyAtMost(NodeId a, NodeId b) const;
    void InsertAfterSentinel(NodeId id);
    void Unlink(NodeId id);
    void MoveBack(NodeId id);
    void NumberLeaves(NodeId id, std::vector<uint32_t>& palette);

    std::vector<Node> m_nodes;
    std::vector<NodeId> m_free;
    unsigned m_colorCount;
    unsigned m_leafCount = 0;
    NodeId m_root = 0;
    NodeId m_sentinel = 0;
};
