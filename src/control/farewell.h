// The farewell screen: the only way out of the show.
#pragma once

namespace vurn {

// Tones, the closing text in a flashing frame, and the frame collapsing to a line and
// the line to a dot, like an old television switching off. Exit status 0 follows.
void Farewell();

}  // namespace vurn
