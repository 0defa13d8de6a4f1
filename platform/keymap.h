// The mapping of physical keys (SDL scancodes) to the Windows virtual-key
// numbers scripts use, and the 256-byte keyboard snapshot built from SDL's
// key and button state. The only place that knows SDL's scancode numbers.
#pragma once

#include <cstdint>

namespace orv::platform {

// The virtual key of an SDL scancode (0: none). Keys of the Japanese
// keyboard map by position to what a Japanese layout reports there; left
// and right modifiers give their own codes (160-165).
uint8_t VirtualKeyOfScancode(int32_t scancode);

// The generic modifier of a left/right one (16 shift, 17 control, 18 alt),
// or 0.
uint8_t GenericModifierOf(uint8_t virtualKey);

// Builds the 256 raw bytes (bit 7 = down, indexed by virtual key) from SDL's
// keyboard state (indexed by scancode, nonzero = down) and SDL's mouse
// button mask (bit 0 left, 1 middle, 2 right). A left/right modifier also
// sets its generic code, as the Windows key state does.
void BuildKeySnapshot(const uint8_t* scancodeState, int32_t scancodeCount, uint32_t mouseButtons, uint8_t raw[256]);

}  // namespace orv::platform
