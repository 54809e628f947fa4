#pragma once

// Resource paths of the program's pictures. Linking qv_assets embeds the files; these constants
// keep the path strings in one place.

#include <array>

namespace qv::assets {

inline constexpr char Splash[] = ":/assets/splash.bmp";
inline constexpr char Background[] = ":/assets/background.jpg";
inline constexpr char Icon[] = ":/assets/icon.ico";
inline constexpr char Logo[] = ":/assets/logo.gif";
inline constexpr char Close[] = ":/assets/close.gif";
inline constexpr char CloseHover[] = ":/assets/close_hover.gif";
inline constexpr char Minimise[] = ":/assets/minimise.gif";
inline constexpr char MinimiseHover[] = ":/assets/minimise_hover.gif";

inline constexpr std::array<const char*, 8> All{Splash, Background, Icon,     Logo,
                                                Close,  CloseHover, Minimise, MinimiseHover};

}  // namespace qv::assets
