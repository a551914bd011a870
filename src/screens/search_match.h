// Matching a game's name against what was typed: the normalised form both are compared in and
// the score from 4 (the name begins with it) down to 1 (initials, or every word somewhere).
// Pure functions: the search screen ranks with them, the bench times them.
#pragma once

#include <stddef.h>

struct Game;

enum { MATCH_QUERY_MAX = 64, MATCH_NAME_MAX = 160 };

// Keeps ASCII letters (lower-cased), digits and every byte from 0x80 up; drops apostrophes;
// any run of other characters becomes one space between kept words, none at either end.
// At most size - 1 bytes are written, never part of a UTF-8 sequence.
void normalise(const char* text, char* out, size_t size);
// 0 to 4 for a name against a query already normalised.
int name_match_score(const char* name, const char* query);
int match_score(const Game* game, const char* query);
