/*
 * Reads the user's light or dark app preference from the registry and hands the outcome to the
 * window manager, while DarkTitleBarFor in the header makes the decision.
 */
#include "theme.h"

#include <dwmapi.h>

namespace orvela::host {
namespace {

class RealThemeApi final : public ThemeApi {
public:
    std::optional<DWORD> ReadAppsUseLightTheme() const override
    {
        DWORD value = 0;
        DWORD size = sizeof(value);
        const LONG result = ::RegGetValueW(HKEY_CURRENT_USER, kPersonalizeKey,
                                           kAppsUseLightThemeValue, RRF_RT_REG_DWORD, nullptr,
                                           &value, &size);
        // A missing value or one of another registry type also ends here.
        if (result != ERROR_SUCCESS)
            return std::nullopt;
        return value;
    }

    void SetDarkTitleBar(HWND window, bool dark) const override
    {
        const BOOL enable = dark ? TRUE : FALSE;
        ::DwmSetWindowAttribute(window, kDwmUseImmersiveDarkMode, &enable, sizeof(enable));
    }
};

} // namespace

const ThemeApi &SystemThemeApi()
{
    static const RealThemeApi api;
    return api;
}

void ApplySystemTheme(HWND window, const ThemeApi &api)
{
    // Tests for an answer, not for darkness: a stored 1 gives an optional holding false, which
    // still switches dark off.
    if (const auto dark = DarkTitleBarFor(api.ReadAppsUseLightTheme()))
        api.SetDarkTitleBar(window, *dark);
}

} // namespace orvela::host
