/*
 * Page switch layout.
 *
 * Holds the pages of an application; only one of its children is active at
 * a time, and activating a child deactivates the one shown before.
 */
#ifndef VX_KRO_LAYOUT_SWITCH_H
#define VX_KRO_LAYOUT_SWITCH_H

#include "Vx_Kro_Widget.h"

// Shows one of its child pages at a time
KRO_WIDGET(Vx_Kro_Layout_Switch, Layout, DisplayName = "Switch Page", Width = 480, Height = 272)
typedef struct
{
	union
	{
		void *Owner;
		Vx_Kro_Widget Widget;
	};
	/* The child shown; the others are kept inactive. */
	Vx_Kro_Widget *Current;
} Vx_Kro_Layout_Switch;
KRO_END()

void Vx_Kro_Layout_Switch__Initializer(Vx_Kro_Layout_Switch *context);

/* The switch's own Update slot: settles which child is shown, then updates
   it through the base slot. */
void Vx_Kro_Layout_Switch_Update(Vx_Kro_Layout_Switch *context);

/* Shows one child (any widget type's pointer), deactivating the others; a
   widget that is not a child of the switch is refused. */
void Vx_Kro_Layout_Switch_Show(Vx_Kro_Layout_Switch *context, void *child);
/* The child shown, or null. */
Vx_Kro_Widget *Vx_Kro_Layout_Switch_GetCurrent(Vx_Kro_Layout_Switch *context);

#endif /* VX_KRO_LAYOUT_SWITCH_H */

/* end of file */
