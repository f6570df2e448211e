#ifndef $(BaseName)_H
#define $(BaseName)_H

#include "Vx_Kro_Annotations.h"
#include "Vx_Kro_Types.h"

/* Draws at (x, y) of the screen. */
KRO_RENDER($(BaseName))
KRO_PARAMETER(x, Type = vx_int16_t)
KRO_PARAMETER(y, Type = vx_int16_t)
void $(BaseName)(vx_int16_t x, vx_int16_t y);

#endif /* $(BaseName)_H */
