/* A shared library without the flash device export. */
int flash_test_unrelated_function(void)
{
    return 1;
}
