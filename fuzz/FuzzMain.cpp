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
