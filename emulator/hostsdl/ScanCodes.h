#pragma once

namespace qb2xxemu {

// SDL's scan codes (USB usage ids) to the PC keyboard's set-1 scan codes the
// emulator's key state is indexed by (extended keys with 0x80 added); 0 for
// keys without one.
int setOneScanCode(int sdlScanCode);

} // namespace qb2xxemu
