/*
 * Maps kIdsAboutBox to its menu text, other ids to nothing.
 */
#include "resources/ResourceIds.h"

namespace resources {

std::wstring_view StringResource(int id) {
    return id == kIdsAboutBox ? kAboutMenuText : std::wstring_view{};
}

}  // namespace resources
