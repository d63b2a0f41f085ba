#pragma once
// What Culture asks of the platform's own number formatting and language: ICU on the desktop,
// the browser's Intl on the web. One of culture_icu.cpp and culture_browser.cpp is built.
#include <string>
#include <vector>

namespace engine::culture_backend {

// "n1": one decimal, rounded half away from zero, grouped at every thousand; in the user's
// culture, or the invariant one. Written into `out`, reusing its memory.
void formatN1(float value, bool invariant, std::string& out);
// The user's culture's decimal separator ("." for the invariant culture).
std::string decimalSeparator();
// English names of the user's languages, most wanted first ("Portuguese"; "English" for C).
std::vector<std::string> preferredLanguages();
// The id of the locale of shown numbers, "de_DE"; "en_US_POSIX" for C and POSIX.
std::string numbersLocaleName();
// Chooses the user's culture by locale id; empty goes back to the system's.
void setLocale(const std::string& id);

}  // namespace engine::culture_backend
