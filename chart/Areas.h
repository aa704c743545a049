// The parts of a picture that a new scene changes, so a window paints only those again: a line
// that grows by a sample changes only its newest few pixels, a newest value only its own line of
// text, while the whole picture is several megabytes to paint and to show.
#pragma once

#include <vector>

#include "chart/Scene.h"

namespace chart {

// Where two scenes of one size and one backdrop differ: of a line the segments from its first
// changed point on, of a label its line of text from where it starts to the picture's edge it
// runs to. In the scene's pixels, each grown to whole pixels and kept inside the picture, the
// ones that share a pixel column merged into one.
std::vector<Rect> ChangedAreas(const Scene& before, const Scene& after);

// What of a scene's values layer (the lines of values and the newest values) can reach into
// `area`: of each line the segments whose pixels can reach it, so it comes out as in the whole
// line; the labels whose line of text crosses it. Lines of values advance in time, so their x
// never falls.
Scene Within(const Scene& scene, const Rect& area);

}  // namespace chart
