// LeakSanitizer reads this hook at exit; builds without it never call it.
// Programs the tests start read lsan.supp instead, which says why each entry
// is there.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libdbus-1.so\n"
           "leak:libcairo.so.2\n";
}
