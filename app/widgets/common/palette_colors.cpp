#include "widgets/common/palette_colors.h"

#include "providers/theme_provider.h"

namespace Palette {

bool isDarkTheme(const QWidget *context)
{
    if (context) {
        const QVariant v = context->window()->property("orvelaThemeDark");
        if (v.isValid())
            return v.toBool();
    }
    // Not in the shell's window yet (a panel being built before it is shown): the
    // app's own mode, which the shell also writes onto its window.
    return ThemeProvider::instance().isDark();
}

} // namespace Palette
