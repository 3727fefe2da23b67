// Kid-Secure mode: every key moves on to a random phase with a tone sweep; only three
// Esc presses in a row return to normal mode. Both routines end in the scheduler.
#pragma once

namespace vurn {

// Space in normal mode. Throws a Transfer to the scheduler.
[[noreturn]] void EnterKidSecure();

// Any key while kidSecure is 1 (in shared.lastKey). Throws a Transfer to the scheduler.
[[noreturn]] void HandleKidSecureKey();

}  // namespace vurn
