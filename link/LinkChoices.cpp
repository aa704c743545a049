/*
 * Turns the cleaners found on USB into the ordered entries of the link choice, and reads the
 * chosen cleaner back out of an entry's text. Both directions use the same prefix and suffix, so a
 * change to either constant changes building and parsing together.
 */
#include "link/LinkChoices.h"

#include "resources/ResourceIds.h"

namespace {

constexpr std::wstring_view kUsbPrefix = L"USB ";
constexpr std::wstring_view kInUseSuffix = L" (in use)";

// Cleaners in use are not counted, because their entries show the path and so cannot clash over an
// ESN.
bool SharedEsn(const std::vector<UsbCleanerEntry>& cleaners, const std::wstring& esn) {
    int count = 0;
    for (const UsbCleanerEntry& cleaner : cleaners) count += !cleaner.inUse && cleaner.esn == esn;
    return count > 1;
}

}  // namespace

std::optional<std::wstring> ChosenUsbCleaner(std::wstring_view entry) {
    // "USB 123" names "123", while plain "USB" lacks the prefix's space and names none.
    if (!entry.starts_with(kUsbPrefix) || entry.ends_with(kInUseSuffix)) return std::nullopt;
    std::wstring_view cleaner = entry.substr(kUsbPrefix.size());
    if (cleaner.empty()) return std::nullopt;
    return std::wstring(cleaner);
}

std::vector<LinkChoiceEntry> BuildLinkChoices(const std::vector<UsbCleanerEntry>& cleaners,
                                              std::wstring_view chosen) {
    const std::optional<std::wstring> chosenCleaner = ChosenUsbCleaner(chosen);
    std::vector<LinkChoiceEntry> entries;
    entries.push_back({std::wstring(resources::kLinkChoices[0]), true});
    if (cleaners.size() >= 2 || chosenCleaner) {
        bool chosenListed = false;
        for (const UsbCleanerEntry& cleaner : cleaners) {
            const std::wstring prefix(kUsbPrefix);
            if (cleaner.inUse) {
                entries.push_back({prefix + cleaner.path + std::wstring(kInUseSuffix), false});
                // Skipping the rest leaves chosenListed unset, so a chosen cleaner that is now in
                // use also keeps its selectable entry below.
                continue;
            }
            // A cleaner chosen by its path keeps that entry when its ESN becomes known; cleaners
            // that share an ESN are told apart by their paths.
            const bool byPath = cleaner.esn.empty() || chosenCleaner == cleaner.path ||
                                SharedEsn(cleaners, cleaner.esn);
            LinkChoiceEntry entry{prefix + (byPath ? cleaner.path : cleaner.esn), true};
            chosenListed = chosenListed || entry.text == chosen;
            entries.push_back(std::move(entry));
        }
        if (chosenCleaner && !chosenListed) entries.push_back({std::wstring(chosen), true});
    }
    // Starts at 1 because entry 0 already heads the list.
    for (std::size_t i = 1; i < resources::kLinkChoices.size(); ++i)
        entries.push_back({std::wstring(resources::kLinkChoices[i]), true});
    return entries;
}
