/*
 * Lists the installed faces and picks a scalable fixed-pitch one from such a list. The choice
 * takes the list as an argument and asks the system nothing, so it gives the same answer for the
 * same list. The enumeration callback fills the vector handed to it as its LPARAM and keeps one
 * entry per name.
 */
#include "win32/FixedPitchFace.h"

#include <windows.h>

#include <algorithm>
#include <cwctype>

namespace win32 {

namespace {

// The sizes must be compared first: std::equal is given no end for `b` and would read past a
// shorter one.
bool SameName(std::wstring_view a, std::wstring_view b) {
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(),
                      [](wchar_t x, wchar_t y) { return std::towlower(x) == std::towlower(y); });
}

bool IsScalableFixed(const FontFace& face) {
    // Faces named with '@' are the vertical forms of East Asian faces.
    return face.fixedPitch && face.scalable && !face.name.empty() && face.name.front() != L'@';
}

int CALLBACK AddFace(const LOGFONTW* font, const TEXTMETRICW*, DWORD fontType, LPARAM list) {
    auto& faces = *reinterpret_cast<std::vector<FontFace>*>(list);
    const std::wstring name = font->lfFaceName;
    // A face is reported once for each character set it has; the first report decides its
    // properties.
    const bool known = std::any_of(faces.begin(), faces.end(),
                                   [&](const FontFace& face) { return face.name == name; });
    if (!known) {
        // The low two bits hold the pitch and the higher ones the font family, so they are masked
        // before comparing.
        faces.push_back({name, (font->lfPitchAndFamily & 0x3) == FIXED_PITCH,
                         (fontType & RASTER_FONTTYPE) == 0, (fontType & TRUETYPE_FONTTYPE) != 0});
    }
    // Zero would end the enumeration.
    return 1;
}

}  // namespace

// A match returns the installed spelling, so "courier new" gives "Courier New". A bitmap face does
// not match even under its exact name.
std::wstring ChooseFixedPitchFace(std::wstring_view wanted, std::span<const FontFace> faces) {
    const auto named = [&](std::wstring_view name) {
        return std::find_if(faces.begin(), faces.end(), [&](const FontFace& face) {
            return SameName(face.name, name) && IsScalableFixed(face);
        });
    };
    if (auto it = named(wanted); it != faces.end()) return it->name;
    if (auto it = named(L"Courier New"); it != faces.end()) return it->name;
    const FontFace* first = nullptr;
    for (const FontFace& face : faces) {
        if (IsScalableFixed(face) && face.trueType &&
            (first == nullptr || face.name < first->name)) {
            first = &face;
        }
    }
    return first != nullptr ? first->name : std::wstring(wanted);
}

std::vector<FontFace> InstalledFontFaces() {
    std::vector<FontFace> faces;
    HDC screen = ::GetDC(nullptr);
    // With an empty list ChooseFixedPitchFace returns the wanted name.
    if (screen == nullptr) return faces;
    LOGFONTW all{};
    all.lfCharSet = DEFAULT_CHARSET;  // every face, each once per character set
    ::EnumFontFamiliesExW(screen, &all, &AddFace, reinterpret_cast<LPARAM>(&faces), 0);
    ::ReleaseDC(nullptr, screen);
    return faces;
}

}  // namespace win32
