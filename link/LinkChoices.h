// The entries of the link choice (combo box 1062): "USB", one entry per cleaner on USB while
// there are several, then the COM ports. Both front ends only show what this builds.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

// One cleaner found on USB.
struct UsbCleanerEntry {
    std::wstring path;
    std::wstring esn;    // empty when it could not be read
    bool inUse = false;  // another program holds it
};

struct LinkChoiceEntry {
    std::wstring text;
    bool selectable = true;

    bool operator==(const LinkChoiceEntry&) const = default;
};

// The entries in list order. With fewer than two cleaners present and no single cleaner chosen
// they are exactly "USB", "COM1" to "COM15". Otherwise each cleaner follows "USB" in the order
// given: "USB <ESN>", or "USB <path>" when its ESN is unknown or shared with another cleaner or
// when it was chosen by its path, or
// "USB <path> (in use)", which cannot be chosen. `chosen` is the entry selected now; a cleaner
// entry that names no present cleaner stays in the list, after the present ones.
std::vector<LinkChoiceEntry> BuildLinkChoices(const std::vector<UsbCleanerEntry>& cleaners,
                                              std::wstring_view chosen);

// The cleaner a "USB <ESN>" or "USB <path>" entry names (an ESN, or a path told by its slash or
// backslash); none for "USB", a COM port or an entry that cannot be chosen.
std::optional<std::wstring> ChosenUsbCleaner(std::wstring_view entry);
