/*
 * Turns environment variables into wide strings for the rest of the program, looking them up
 * afresh at each call.
 */
#include "app/Settings.h"

#include <cstdlib>

#ifndef QUIVELTA_SERVICE_UNLOCK_FRAGMENTS
#define QUIVELTA_SERVICE_UNLOCK_FRAGMENTS "obTu,Fenq,Qv,pYd"
#endif

namespace app {

std::vector<std::wstring> ParseFragments(std::string_view list) {
    std::vector<std::wstring> fragments;
    std::size_t start = 0;
    // Stepping past each comma ends the loop: "a,b" gives items at 0 and 2, then start is 4,
    // beyond the size of 3. An empty list takes one pass and adds nothing.
    while (start <= list.size()) {
        std::size_t end = list.find(',', start);
        if (end == std::string_view::npos) end = list.size();
        const std::string_view item = list.substr(start, end - start);
        // The fragments are command-line text; bytes are taken as Latin-1 characters.
        if (!item.empty()) {
            std::wstring fragment;
            // Going through unsigned char keeps bytes above 0x7F from being sign-extended where
            // char is signed: 0xE9 becomes U+00E9.
            for (char c : item)
                fragment.push_back(static_cast<wchar_t>(static_cast<unsigned char>(c)));
            fragments.push_back(std::move(fragment));
        }
        start = end + 1;
    }
    return fragments;
}

std::vector<std::wstring> ServiceUnlockFragments() {
    if (const char* env = std::getenv("QUIVELTA_SERVICE_UNLOCK_FRAGMENTS")) {
        std::vector<std::wstring> fragments = ParseFragments(env);
        // A value of commas alone, such as ",,", parses to nothing and so falls back to the
        // build's list.
        if (!fragments.empty()) return fragments;
    }
    return ParseFragments(QUIVELTA_SERVICE_UNLOCK_FRAGMENTS);
}

std::wstring UsbChoice() {
    // Device paths (/dev/hidrawN, \\?\hid#...) and ESNs are ASCII: bytes are characters.
    std::wstring choice;
    if (const char* env = std::getenv("QUIVELTA_USB")) {
        for (const char* c = env; *c != '\0'; ++c)
            choice.push_back(static_cast<wchar_t>(static_cast<unsigned char>(*c)));
    }
    return choice;
}

}  // namespace app
