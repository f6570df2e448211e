/*
 * Basic types of the widget framework.
 *
 * The fixed-width integer types, truth values, colours, fixed-point numbers
 * and rectangles that widgets, the generated code and the designer share,
 * each annotated with how the designer stores and edits its values.
 */
#ifndef VX_KRO_TYPES_H
#define VX_KRO_TYPES_H

#include <stdint.h>

#include "Vx_Kro_Annotations.h"

typedef int8_t vx_int8_t;
typedef int16_t vx_int16_t;
typedef int32_t vx_int32_t;
typedef uint8_t vx_uint8_t;
typedef uint16_t vx_uint16_t;
typedef uint32_t vx_uint32_t;
typedef uint8_t vx_bool_t;
typedef uint32_t vx_rgb32_t;
typedef uint32_t vx_argb32_t;
typedef int32_t vx_fixed16_t;
typedef uint32_t kro_classid_t;

typedef struct
{
	vx_int16_t X;
	vx_int16_t Y;
	vx_int16_t Width;
	vx_int16_t Height;
} Vx_Kro_Rect16;

/* Standard C types */

// No value
KRO_TYPE(void, Native = void)
// Signed integer of the target's int width
KRO_TYPE(int, Native = int32, Edit = int)
// Unsigned integer of the target's int width
KRO_TYPE(unsigned int, Native = uint32, Edit = int)
// Truth value
KRO_TYPE(_Bool, Native = uint8, Edit = bool)
// Single-precision floating-point number
KRO_TYPE(float, Native = float, Edit = real)
// Double-precision floating-point number
KRO_TYPE(double, Native = double, Edit = real)
// Character
KRO_TYPE(char, Native = char, Edit = string)
// Zero-terminated UTF-8 text
KRO_TYPE(char *, Native = utf8, Edit = string)
// Untyped pointer
KRO_TYPE(void *, Native = pointer)
// Signed 8-bit integer
KRO_TYPE(int8_t, Native = int8, Edit = int)
// Signed 16-bit integer
KRO_TYPE(int16_t, Native = int16, Edit = int)
// Signed 32-bit integer
KRO_TYPE(int32_t, Native = int32, Edit = int)
// Signed 64-bit integer
KRO_TYPE(int64_t, Native = int64, Edit = int)
// Unsigned 8-bit integer
KRO_TYPE(uint8_t, Native = uint8, Edit = int)
// Unsigned 16-bit integer
KRO_TYPE(uint16_t, Native = uint16, Edit = int)
// Unsigned 32-bit integer
KRO_TYPE(uint32_t, Native = uint32, Edit = int)
// Unsigned 64-bit integer
KRO_TYPE(uint64_t, Native = uint64, Edit = int)

/* Framework types */

// Signed 8-bit integer
KRO_TYPE(vx_int8_t, Native = int8, Edit = int)
// Signed 16-bit integer, the unit of positions and sizes
KRO_TYPE(vx_int16_t, Native = int16, Edit = int)
// Signed 32-bit integer
KRO_TYPE(vx_int32_t, Native = int32, Edit = int)
// Unsigned 8-bit integer
KRO_TYPE(vx_uint8_t, Native = uint8, Edit = int)
// Unsigned 16-bit integer
KRO_TYPE(vx_uint16_t, Native = uint16, Edit = int)
// Unsigned 32-bit integer
KRO_TYPE(vx_uint32_t, Native = uint32, Edit = int)
// Truth value stored in one byte
KRO_TYPE(vx_bool_t, Native = uint8, Edit = bool)
// Colour as 0x00RRGGBB
KRO_TYPE(vx_rgb32_t, Native = uint32, Edit = colorrgb)
// Colour with alpha as 0xAARRGGBB
KRO_TYPE(vx_argb32_t, Native = uint32, Edit = colorargb)
// Fixed-point number with 16 fraction bits
KRO_TYPE(vx_fixed16_t, Native = int32, Edit = fixed16)
// Numeric id of a widget type
KRO_TYPE(kro_classid_t, Native = uint32)
// Rectangle of 16-bit position and size
KRO_TYPE(Vx_Kro_Rect16, Native = struct)

#endif /* VX_KRO_TYPES_H */

/* end of file */
