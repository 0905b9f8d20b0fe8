#pragma once

#include <QString>

#include <cstddef>
#include <cstdint>

// What every fuzz target needs before its first input: private XDG folders
// (settings, data, cache and the temporary folder: nothing of the user's is
// read or changed, and what a run leaves goes with it), Qt's offscreen
// platform with an application object, and messages answered with the box's
// default instead of shown. Safe to call for every input.
void InitFuzzTarget();

// The input as the file at path (replaced).
void WriteInputFile(const QString& path, const uint8_t* data, size_t size);

// Removes what a reader left beside its input (a damaged file set aside).
void ClearFolder(const QString& folder);
