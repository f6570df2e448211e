/*
 * The data types generated resource sources (bitmaps, themes) build on.
 */
#ifndef VX_DATATYPES_H
#define VX_DATATYPES_H

#include "Vx_Kro_Types.h"

#endif /* VX_DATATYPES_H */

/* end of file */
