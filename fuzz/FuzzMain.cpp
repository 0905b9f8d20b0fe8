// The libFuzzer entry of one reader; each fuzz program is this file built
// with VELMORA_FUZZ_READER naming its reader (see FuzzReaders.h).
#include "FuzzHarness.h"
#include "FuzzReaders.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const FuzzReader reader = [] {
        InitFuzzTarget();
        return FuzzReaderNamed(VELMORA_FUZZ_READER);
    }();
    reader(data, size);
    return 0;
}

// The system libraries' own allocations at exit (the font configuration
// above all) are not the readers' leaks; tests/lsan.supp says the same for
// the test programs.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libfontconfig\nleak:libQt6Gui\nleak:libQt6Core\nleak:libglib\n";
}
