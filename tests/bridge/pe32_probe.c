/* A 32-bit program that only says it ran: the tests of the 32-bit bridge ask it whether
   this machine runs 32-bit Windows programs. */
#include <stdio.h>

int main(void)
{
    puts("32-bit code runs");
    return 0;
}
