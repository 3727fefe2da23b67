// Which key presses reach the keyboard buffer when a key is held down.
#pragma once

namespace vurn {

// Whether a key-down event gives its key text. Holding a key repeats it, as on the PC,
// with one exception: while Kid-Secure mode is on, an Esc held down counts once, however
// long. Its repeats would otherwise add up to the three Esc that unlock the show, and a
// toddler leaning on the corner of the keyboard is the commonest thing there is. Only
// separate presses count towards the three.
constexpr bool KeyDownCounts(bool repeat, bool esc, bool locked) {
  return !(repeat && esc && locked);
}

}  // namespace vurn
