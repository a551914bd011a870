// Telling which system a game file is for: by its extension, by a few bytes at fixed offsets
// (cartridge headers, disc volume descriptors, cue sheets, zip directories) and by its folders.
// Reads only; never more than a few kilobytes of a file.
#pragma once

#include <stddef.h>
#include <stdint.h>

// Where the bytes come from: a file on disk, or memory (tests and fuzzing).
struct ByteSource {
    const char* path;       // read with read_file_at when data is null
    const uint8_t* data;
    int64_t size;           // of data; for a file, -1 until asked
};
ByteSource file_source(const char* path);
ByteSource memory_source(const void* data, size_t size);
// Bytes read at the offset (short at the end), -1 when nothing can be read.
int64_t source_read(const ByteSource* source, int64_t offset, void* out, size_t size);
int64_t source_size(ByteSource* source);

// The shared disc-image extensions, each between single spaces.
extern const char* const DISC_IMAGE_EXTENSIONS;

// The system index of a game file (or -1), and whether it is a zip holding the game.
int identify_game_file(const char* path, const char* extension, bool* is_zip);
// The same for a file whose size a folder listing already gave, so that it is not asked again.
int identify_listed_file(const char* path, const char* extension, int64_t size, bool* is_zip);
// False when the extension's header check fails; true for extensions without one.
bool cartridge_looks_right(ByteSource* source, const char* extension);
// What a disc image's content says: a system id, "" (surely no game) or null (content can't tell).
// `path` is the file's own path: cue sheets name their data file relative to it, and the folders
// decide between PlayStation and PlayStation 2.
const char* disc_system(ByteSource* source, const char* path, const char* extension);
// The system id of the one game inside a zip archive, or null.
const char* zip_system(ByteSource* source);
// The byte offset of a file in an Xbox disc image's root folder, or -1.
int64_t xiso_find(ByteSource* source, const char* name);
// An Xbox 360 disc's title id as "%08X"; false when it has none.
bool xbox360_title_id(ByteSource* source, char out[9]);

enum { CUE_NAME_WIDTH = 400 };
// The data file named by a cue sheet's first FILE "..." line (lines up to 400 bytes); false when
// there is none.
bool cue_data_file(const char* text, size_t size, char* out, size_t width);

// Joins a name met in a playlist or cue sheet to the folder of the file that named it:
// backslashes become "/", "." and ".." parts are resolved (at most 64 parts). Refused (false):
// UNC paths, and results outside `folder`, since a file handed to us must not steer us to
// network shares or elsewhere on the disk.
bool resolve_inside(const char* folder, const char* name, char* out, size_t width);

// The folder part of a path, without its last separator, with "/" for "\\" (cut to width - 1).
void folder_of(const char* path, char* out, size_t width);
