#pragma once

// Sets the fare core's digit-group separator from QLocale::system(): a one-byte separator as it
// is, an empty one as none, anything longer in UTF-8 (U+202F, U+2019, ...) as ','.
void LoadGroupSeparator();

// Makes the next QLocale::system() read LANG, LC_ALL and LC_NUMERIC again; Qt caches them.
void ReloadSystemLocale();
