#pragma once

#include <windows.h>

#include <optional>

namespace orvela::host {

inline constexpr wchar_t kPersonalizeKey[] =
    L"Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize";
inline constexpr wchar_t kAppsUseLightThemeValue[] = L"AppsUseLightTheme";
// DWMWA_USE_IMMERSIVE_DARK_MODE; older SDK headers lack the name.
constexpr DWORD kDwmUseImmersiveDarkMode = 20;

// Thin seam over the registry and the window manager so the theme rule can be
// checked without a desktop that honours the attribute.
class ThemeApi {
public:
    virtual ~ThemeApi() = default;
    virtual std::optional<DWORD> ReadAppsUseLightTheme() const = 0;
    virtual void SetDarkTitleBar(HWND window, bool dark) const = 0;
};

// The registry and DWM of the running system.
const ThemeApi &SystemThemeApi();

// Dark title bar only when the user asked apps for the dark theme (value 0);
// no answer when the value cannot be read, so the title bar stays as Windows
// draws it.
constexpr std::optional<bool> DarkTitleBarFor(std::optional<DWORD> appsUseLightTheme)
{
    if (!appsUseLightTheme)
        return std::nullopt;
    return *appsUseLightTheme == 0;
}

void ApplySystemTheme(HWND window, const ThemeApi &api = SystemThemeApi());

} // namespace orvela::host
