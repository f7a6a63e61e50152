#include "frontline/LinePalette.h"

namespace LinePalette {

Rgb of(int line) {
    static const Rgb colours[20] = {
        {128, 128, 0}, {192, 0, 0},   {0, 0, 192},  {0, 128, 0},     {128, 0, 128},
        {0, 128, 128}, {224, 112, 0}, {64, 64, 64}, {160, 32, 96},   {32, 96, 160},
        {96, 160, 32}, {128, 64, 0},  {0, 64, 128}, {160, 0, 224},   {0, 160, 96},
        {96, 0, 0},    {0, 0, 96},    {0, 96, 0},   {176, 112, 160}, {64, 144, 176},
    };
    // Wraps into 0..19, below 1 too: 21 gives 0, and 0 gives (-1 + 20) % 20 = 19.
    return colours[((line - 1) % 20 + 20) % 20];
}

}  // namespace LinePalette
