/*
 * Finds a setting by its key or its control id with a scan of kSettings, and stops the build if an
 * entry leaves the place where InfoOf indexes it.
 */
#include "window/Setting.h"

namespace {

// Each entry stands at the place of its setting, so that InfoOf finds it.
constexpr bool InSettingOrder() {
    for (std::size_t i = 0; i < kSettingCount; ++i) {
        if (static_cast<std::size_t>(kSettings[i].setting) != i) return false;
    }
    return true;
}
static_assert(InSettingOrder());

}  // namespace

std::optional<Setting> SettingOfKey(std::string_view key) {
    for (const SettingInfo& info : kSettings) {
        // The match is exact and case-sensitive, so "ESN" gives nullopt.
        if (info.key == key) return info.setting;
    }
    return std::nullopt;
}

std::optional<Setting> SettingOfControl(int controlId) {
    for (const SettingInfo& info : kSettings) {
        if (info.controlId == controlId) return info.setting;
    }
    return std::nullopt;
}

std::string SettingKeyList() {
    std::string list;
    for (const SettingInfo& info : kSettings) {
        // The list is empty only before the first key, so no separator leads.
        if (!list.empty()) list += ", ";
        list += info.key;
    }
    return list;
}
