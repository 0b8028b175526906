#pragma once

// Sets the fare core's digit-group separator from the numeric locale the environment names
// (LC_ALL, then LC_NUMERIC, then LANG; none is C): a one-byte separator as it is, an empty one as
// none, anything longer in UTF-8 (U+202F, U+2019, ...) as ','. Reads the environment at each
// call, so a locale change is seen without restarting.
void LoadGroupSeparator();
