/*
 * Fixed position layout: its children keep the positions and sizes they were
 * given and are driven by the framework's base slots.
 */
#include "Vx_Kro_Layout_Fixed.h"

void Vx_Kro_Layout_Fixed__Initializer(Vx_Kro_Layout_Fixed *context)
{
	Vx_Kro_Widget__Initializer(&context->Widget);
	/* The size its type declares, as the designer shows it before it is
	   resized; a page's top-level layout is given the screen instead. */
	context->Widget.LocalWidth = 480;
	context->Widget.LocalHeight = 272;
}

#ifdef KRO_SIMULATION
#include <stdlib.h>

/* The live preview makes instances through these, as it does for
   generated types. */
void *Vx_Kro_Layout_Fixed__Create__KRO(void)
{
	Vx_Kro_Layout_Fixed *context = (Vx_Kro_Layout_Fixed *)calloc(1, sizeof(Vx_Kro_Layout_Fixed));
	if (!context)
		return 0;
	Vx_Kro_Layout_Fixed__Initializer(context);
	context->Owner = context;
	return context;
}

void Vx_Kro_Layout_Fixed__Destroy__KRO(void *context)
{
	free(context);
}

#endif /* KRO_SIMULATION */

/* end of file */
