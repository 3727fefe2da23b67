// A host's frames, from the screen to an output's pixels: what each frame must draw anew
// and drawing it. The screen knows the box around what was drawn since the last frame;
// comparing that box with the frame shown (frame_diff.h) narrows it to the parts that
// really differ, each is scaled into the output's pixels on its own, and the output is
// told of them under the one rule of rect_list.h. The desktop's windows and the
// browser's canvas both show the screen through this, so they draw the same pixels for
// the same frames; only getting the pixels onto the display is theirs.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "platform/model/picture_scaler.h"
#include "platform/model/screen.h"

namespace vurn {

class FrameChanges {
 public:
  using Palette = std::array<std::uint32_t, 256>;

  // The output's pixels were lost (a new pixel format, new memory): the next frame draws
  // everything.
  void Invalidate() { whole_ = true; }
  // Changes someone else took from the screen, for this output to show too.
  void Note(const DirtyRect& changed) { dirty_.Add(changed); }
  // Takes what changed on `screen` since; whether the next frame would draw anything.
  bool Changed(Screen& screen);

  // Finds what the next frame on an output of w x h pixels must draw: everything (after a
  // change of mode, of the output's size or of the picture's, or Invalidate()), or the
  // output pixels of Areas(). Until Shown(), finding again finds all of it again.
  void Find(Screen& screen, int w, int h);
  bool Whole() const { return whole_; }
  bool Nothing() const { return !whole_ && areas_.empty(); }
  // Each part that changed, as output pixels, on its own (what is drawn) ...
  const std::vector<PixelRect>& Areas() const { return areas_; }
  // ... and as the output is told of them (RectsToSend: a few as they are, many as
  // their box). Empty when the frame is whole.
  const std::vector<PixelRect>& Sent() const { return sent_; }

  // Draws the whole output found for: the picture and the black bars beside it.
  void DrawWhole(const Screen& screen, const Palette& palette, std::uint32_t* out,
                 int pitch) const;
  // Draws `areas` (output pixels inside the picture) from the screen as it stands:
  // Areas(), and any earlier frame's that an output's buffer does not show yet.
  void DrawAreas(const Screen& screen, const Palette& palette, std::uint32_t* out, int pitch,
                 const std::vector<PixelRect>& areas) const;

  // The frame found is on the output: it shows the screen as it stands.
  void Shown(const Screen& screen);

  // The colour indices as last shown (ShownWidth() x ShownHeight()), for checking an
  // output against a fresh conversion.
  const std::vector<std::uint8_t>& ShownPixels() const { return shown_; }
  int ShownWidth() const { return scaler_.SourceWidth(); }
  int ShownHeight() const { return scaler_.SourceHeight(); }

 private:
  PictureScaler scaler_;
  DirtyRect dirty_;                  // changes taken from the screen and not yet shown
  std::vector<std::uint8_t> shown_;  // the colour indices as last shown
  std::vector<DirtyRect> changed_;   // where the screen differs from them, as found
  std::vector<PixelRect> areas_, sent_;
  ScreenMode shownMode_ = ScreenMode::Text;
  std::uint32_t shownGeneration_ = 0;
  int outW_ = -1, outH_ = -1;
  bool whole_ = true;
};

}  // namespace vurn
