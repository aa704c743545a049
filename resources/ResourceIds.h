// Resource identifiers and the fixed texts and lists that go with them.
#pragma once

#include <array>
#include <string_view>

namespace resources {

constexpr int kIddAbout = 100;
constexpr int kIddController = 102;
constexpr int kIdsAboutBox = 101;
constexpr int kIdrMainFrame = 128;  // application icon
constexpr int kIdbPlus = 1029;
constexpr int kIdbMinus = 1030;
constexpr int kIdbRight = 1031;
constexpr int kIdbLeft = 1032;

constexpr std::wstring_view kAboutMenuText = L"&About QuiveltaUSB...";

// Items of the link choice (combo box 1062), in list order.
constexpr std::array<std::wstring_view, 16> kLinkChoices = {
    L"USB",  L"COM1", L"COM2",  L"COM3",  L"COM4",  L"COM5",  L"COM6",  L"COM7",
    L"COM8", L"COM9", L"COM10", L"COM11", L"COM12", L"COM13", L"COM14", L"COM15"};

// Looks up string resources by id; empty for unknown ids.
std::wstring_view StringResource(int id);

}  // namespace resources
