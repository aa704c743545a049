/*
 * Binds setting names to form controls in one table and searches it row by row from either side,
 * so both lookups yield the same kind of index.
 */
#include "SettingKeys.h"

#include "window/ControlIds.h"

namespace cli {

// Row order is what an index means, here and in SettingTexts, so moving a row shifts every stored
// position. A row left out would still compile, leaving an entry with an empty name and control 0.
const std::array<SettingKey, kSettingCount> kSettingKeys = {{
    {"esn", ids::kEsn, true},
    {"model", ids::kModel, false},
    {"empty_freq", ids::kEmptyFreq, false},
    {"upper_freq", ids::kUpperFreq, false},
    {"power_cal", ids::kPowerCal, false},
    {"temp_cal", ids::kTempCal, false},
    {"hs_limit", ids::kHsLimit, false},
    {"run_time", ids::kRunTime, false},
    {"first_date", ids::kFirstDate, false},
}};

std::size_t FindSettingKey(std::string_view name) {
    for (std::size_t i = 0; i < kSettingCount; ++i) {
        if (kSettingKeys[i].name == name) return i;
    }
    return kSettingCount;
}

std::size_t SettingKeyOfControl(int controlId) {
    for (std::size_t i = 0; i < kSettingCount; ++i) {
        if (kSettingKeys[i].controlId == controlId) return i;
    }
    return kSettingCount;
}

std::string SettingKeyList() {
    std::string list;
    for (const SettingKey& key : kSettingKeys) {
        if (!list.empty()) list += ", ";
        list += key.name;
    }
    return list;
}

}  // namespace cli
