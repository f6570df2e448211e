/*
 * Fixed position layout: its children keep the positions and sizes they were
 * given and are driven by the framework's base slots.
 */
#include "Vx_Kro_Layout_Fixed.h"

void Vx_Kro_Layout_Fixed__Initializer(Vx_Kro_Layout_Fixed *context)
{
	Vx_Kro_Widget__Initializer(&context->Widget);
}

/* end of file */
