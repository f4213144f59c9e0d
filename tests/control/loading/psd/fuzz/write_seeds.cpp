// Seeds for the document fuzz target: each mode raw and PackBits at depth 8 and 16,
// with resources, a palette and a layer section.
#include "PsdWriter.h"

#include <cstdio>
#include <string>

int main(int argc, char** argv)
{
    if (argc < 2)
    {
        std::fprintf(stderr, "usage: psd_fuzz_seeds FOLDER\n");
        return 2;
    }
    int n = 0;
    bool written = true;
    // 7 modes by 2 depths by 2 compressions give 28 files, seed0.psd to seed27.psd.
    for (uint16_t mode : {1, 2, 3, 4, 7, 8, 9})
        for (uint16_t depth : {8, 16})
            for (uint16_t compression : {0, 1})
            {
                psd_test::PsdContent content;
                content.mode = mode;
                content.depth = depth;
                content.compression = compression;
                // Mode 4 gets 5 channels, modes 1, 2 and 8 one, the others three.
                content.channels = mode == 4 ? 5 : (mode == 1 || mode == 2 || mode == 8 ? 1 : 3);
                content.rows = 3;
                content.columns = 5;
                std::vector<uint16_t> samples;
                // 15 is rows times columns; i * 4099 wraps in 16 bits, and at depth 8 only its low
                // byte reaches the plane.
                for (int i = 0; i < 15 * content.channels; ++i)
                    samples.push_back(static_cast<uint16_t>(i * 4099));
                content.planes = psd_test::PlanesOf(samples, content.channels, depth);
                if (mode == 2)
                    content.colorModeData.assign(768, 9);
                content.resources = psd_test::ResolutionResource(300, 200);
                const std::vector<uint8_t> count = psd_test::IndexedCountResource(16);
                content.resources.insert(content.resources.end(), count.begin(), count.end());
                // A layer section of six zero bytes, so that section is present but empty of data.
                content.layers.assign(6, 0);
                const std::vector<uint8_t> file = psd_test::WritePsd(content);
                const std::string path = std::string(argv[1]) + "/seed" + std::to_string(n++) + ".psd";
                FILE* out = std::fopen(path.c_str(), "wb");
                // A failed open, write or close leaves written false for good, but every later
                // seed is still attempted.
                written = out != nullptr && std::fwrite(file.data(), 1, file.size(), out) == file.size() && written;
                if (out != nullptr)
                    written = std::fclose(out) == 0 && written;
            }
    return written ? 0 : 1;
}
