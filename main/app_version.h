// The program's version numbers and legal notice, as the splash and About show them, and the
// maker's web page that the Help menu and the logos open.
#pragma once

namespace master {

inline constexpr int AppMajor = 3;
inline constexpr int AppMinor = 1;
inline constexpr int AppRevision = 7;
inline constexpr const char* AppLegalNotice = "Copyright \u00a9 Kelvarin. All rights reserved.";
// A placeholder until the maker's address is known.
inline constexpr const char* AppMakerUrl = "https://www.kelvarin.example/";

} // namespace master
