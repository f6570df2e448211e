/* Runs every $PERIOD$ ms. */
static void $NAME$(void *context)
{
    (void)context;
}
