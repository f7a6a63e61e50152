#pragma once

// The colour of each front line wherever lines are drawn in colour (the map window, frntline
// render), so that a line looks the same in both: 20 colours that are told apart, the first
// the preview's dark yellow.
namespace LinePalette {

struct Rgb {
    int red = 0;
    int green = 0;
    int blue = 0;
    bool operator==(const Rgb&) const = default;
};

// Line 1..20.
Rgb of(int line);

}  // namespace LinePalette
