// A library of the manager's name without its ordinal-1 entry point.
extern "C" int __stdcall NotTheEntryPoint()
{
    return 0;
}
