// The window's tests start SDL's video subsystem, which opens a D-Bus
// connection that libdbus keeps for the life of the process (SDL 2.26 offers
// no way to shut it down). LeakSanitizer reads this hook at exit; builds
// without it never call it. Programs the tests start read lsan.supp instead.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libdbus-1.so\n";
}
