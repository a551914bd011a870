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
// What a name is matched in, made once per name rather than once per keystroke: the normalised
// name, the same without spaces, and the first letters of its words (at most 39).
struct NameForms {
    char normal[MATCH_NAME_MAX];
    char joined[MATCH_NAME_MAX];
    char initials[40];
};
void name_forms(const char* name, NameForms* out);
// A normalised query with what every name is compared against made once.
struct MatchQuery {
    char text[MATCH_QUERY_MAX];
    size_t length;
    char joined[MATCH_QUERY_MAX];  // without spaces
    size_t joined_length;
    char words[MATCH_QUERY_MAX + 2];  // its words, each zero-terminated, an empty one last
};
void prepare_query(const char* normalised, MatchQuery* out);
int query_match_score(const NameForms* forms, const MatchQuery* query);
// 0 to 4 for a name against a query already normalised.
int forms_match_score(const NameForms* forms, const char* query);
int name_match_score(const char* name, const char* query);
int match_score(const Game* game, const char* query);
