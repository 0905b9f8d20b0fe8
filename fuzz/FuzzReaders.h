#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// One input through one of the program's file readers, as a fuzz target
// feeds it and as the plain replay test (tests/fuzz/) does with the seed
// corpora and with every input that once failed. true when the reader
// accepted the input (the album reader: as an album or as a thumbnail
// cache); damaged input is refused, never a crash. Each leaves
// nothing behind: no recovery-list entry, no storage, no set-aside file.
bool ReadAlbumFileInput(const uint8_t* data, size_t size);
bool ReadStoredObjectsInput(const uint8_t* data, size_t size);
bool ReadRecordInput(const uint8_t* data, size_t size);
bool ReadSettingsInput(const uint8_t* data, size_t size);
bool ReadCalendarParamsInput(const uint8_t* data, size_t size);
bool ReadTexturePackInput(const uint8_t* data, size_t size);
// A self-viewing album file imported into a fresh album and storage.
bool ReadViewerFileInput(const uint8_t* data, size_t size);

// The reader of a fuzz target by its corpus folder name ("albumfile", ...).
using FuzzReader = bool (*)(const uint8_t*, size_t);
FuzzReader FuzzReaderNamed(const std::string& name);
