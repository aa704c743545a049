// The chart as an SVG document, drawn from the same scene as the windows.
#pragma once

#include <string>

#include "chart/Scene.h"

namespace chart {

std::string ToSvg(const Scene& scene);

}  // namespace chart
