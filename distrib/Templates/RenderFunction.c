/* $NAME$: a render function the screen editor can place. */
#include "Vx_Kro_Annotations.h"
#include "Vx_Kro_Widget.h"

void $NAME$(Vx_Kro_Widget *widget)
{
    (void)widget;
}
