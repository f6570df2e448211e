/*
 * Fixed position layout.
 *
 * Holds its child widgets at the positions and sizes they were given; the
 * children are updated and rendered by the framework's base slots.
 */
#ifndef VX_KRO_LAYOUT_FIXED_H
#define VX_KRO_LAYOUT_FIXED_H

#include "Vx_Kro_Widget.h"

// Places its child widgets at their own positions
KRO_WIDGET(Vx_Kro_Layout_Fixed, Layout, DisplayName = "Fixed Position", Width = 480, Height = 272)
typedef struct
{
	union
	{
		void *Owner;
		Vx_Kro_Widget Widget;
	};
} Vx_Kro_Layout_Fixed;
KRO_END()

void Vx_Kro_Layout_Fixed__Initializer(Vx_Kro_Layout_Fixed *context);

#endif /* VX_KRO_LAYOUT_FIXED_H */

/* end of file */
