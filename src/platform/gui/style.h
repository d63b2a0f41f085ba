#pragma once
// How a control looks: its text, its background and, for buttons, its tints by state.
#include <string>

#include "platform/core/math.h"
#include "platform/gui/colour.h"
#include "platform/gui/draw_list.h"
#include "platform/gui/font_library.h"
#include "platform/gui/text_layout.h"

namespace engine {

struct Style {
    std::string name;

    // Text. A style draws one layer of a text: plain, an outline grown by `outline`, or a shadow
    // moved by `shadowOffset`; a shadowed, outlined text is a stack of styles.
    float fontSize = 0;  // virtual units; 0 draws no text
    FontWeight weight = FontWeight::Bold;
    Alignment alignment = Alignment::Centre;
    bool wordWrap = false;
    Colour text = kWhite;
    GlyphStyle layer = GlyphStyle::Plain;
    Vector2 shadowOffset{0, 0};  // virtual units
    float outline = 0;           // virtual units

    // Background: a flat colour and/or a picture (assets/gui/<picture>.svg) with 9-slice
    // edges in the picture's units, drawn as many virtual units wide.
    Colour fill{0, 0, 0, 0};
    std::string picture;
    Border border;
    // A plain picture fills its rectangle; with keepAspect it keeps its own shape, as large as
    // fits and centred.
    bool keepAspect = false;
    Colour normal = kWhite;  // picture tint at rest,
    Colour hover = kWhite;   // under the pointer,
    Colour active = kWhite;  // and while pressed

    // Fixed size (slider thumb); 0 takes the size from the control.
    float fixedWidth = 0;
    float fixedHeight = 0;
};

}  // namespace engine
