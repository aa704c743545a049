// Choosing a fixed-pitch face that scales: a face asked for by name may be missing or a
// bitmap face of a few sizes ("Courier" on Windows), which would give text of the wrong size or
// a proportional stand-in.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace win32 {

struct FontFace {
    std::wstring name;
    bool fixedPitch = false;
    bool scalable = false;  // outline or vector, not bitmap
    bool trueType = false;
};

// `wanted` when it is a scalable fixed-pitch face among `faces`, else "Courier New" when it
// is, else the fixed-pitch TrueType face first in name order; `wanted` when there is none.
std::wstring ChooseFixedPitchFace(std::wstring_view wanted, std::span<const FontFace> faces);

// The font faces installed on this system.
std::vector<FontFace> InstalledFontFaces();

}  // namespace win32
