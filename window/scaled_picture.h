#pragma once
// What the presenters that scale on the processor take from the scaler they share.

#include "screen/framebuffer.h"
#include "window/sharp_scaler.h"

namespace window {

// The picture to scale: the one given, whose rows outside `drawn` did not change, or else the
// one the scaler drew last.
inline const screen::Framebuffer& Scaled(SharpScaler& scaler, const screen::Framebuffer* picture,
                                         screen::RowSpan drawn) {
    if (!picture) return scaler.shown();
    scaler.only_drawn(drawn);
    return *picture;
}

} // namespace window
