// Finding the current user's default Firefox profile.
#pragma once

#include <cstddef>

// Appends the profile directory named first in "profiles.ini" of the
// user's Firefox folder (in the roaming application data) to `buffer`
// (`capacity` characters, holding an empty text on entry) and sets
// `hasCert9` to whether the profile holds the SQLite database "cert9.db".
//
// True and nothing changed when there is no "profiles.ini": the caller then
// works with an empty path. False, with the reason in the system's last
// error, when the application data folder is unknown, the file names no
// profile or the profile's directory does not exist; `hasCert9` is then
// left alone.
[[nodiscard]] bool FindFirefoxProfile(wchar_t* buffer, size_t capacity, bool* hasCert9);

// The same with the application data folder given.
[[nodiscard]] bool FindFirefoxProfileUnder(const wchar_t* appDataFolder, wchar_t* buffer,
                                           size_t capacity, bool* hasCert9);
