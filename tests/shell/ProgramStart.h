#pragma once

#include "tests/document/AlbumFixtures.h"
#include "tests/shell/DocumentFakes.h"

#include "document/CEnvParam.h"

namespace shelltest {

// The environment the real program starts offscreen in: as constructed, no
// recovery entries left by earlier tests, the library stand-in and no album
// type chooser at start. The test takes the stand-in out again at its end.
inline void PrepareProgramStart(FakeLibrary& library)
{
    Env().ResetToConstructed();
    doctest::ForgetRecoveryList();
    Env().m_pLibraryServices = &library;
    Env().m_chooseAlbumTypeAtStart = 0;
}

} // namespace shelltest
