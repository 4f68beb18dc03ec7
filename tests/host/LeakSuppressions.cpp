// LeakSanitizer reads this hook at exit; builds without it never call it.
// Programs the tests start read lsan.supp instead, which says why each entry
// is there: SDL's D-Bus connection, Mesa's software driver, Cairo's patterns.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libdbus-1.so\n"
           "leak:swrast_dri.so\n"
           "leak:libcairo.so.2\n";
}
