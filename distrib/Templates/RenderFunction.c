/* $(BaseName): a render function the screen editor can place. */
#include "$(BaseName).h"

void $(BaseName)(vx_int16_t x, vx_int16_t y)
{
    (void)x;
    (void)y;
}
