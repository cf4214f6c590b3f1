#include "services/ui/router/fallback_pages.h"

#include "l10n/l10n.h"
#include "services/router/location.h"
#include "services/router/navigator.h"
#include "widgets/common/placeholder_page.h"

#include <QPushButton>

QWidget *notFoundPage(const Location &location, Navigator &nav)
{
    auto *page = new PlaceholderPage(L10n::tr("Page not found"),
                                     L10n::trArgs("Nothing lives at %s.", {location.path}));
    page->setObjectName(QStringLiteral("notFoundPage"));
    auto *back = new QPushButton(L10n::tr("Go to start"), page);
    back->setObjectName(QStringLiteral("notFoundStartButton"));
    back->setAccessibleName(back->text());
    // The lambda holds `nav` by reference, so the navigator must outlive the page; with `page` as
    // context, the connection ends when the page is destroyed.
    QObject::connect(back, &QPushButton::clicked, page, [&nav] { nav.go(QStringLiteral("/")); });
    page->addButton(back);
    return page;
}

QWidget *tooManyRedirectsPage(const Location &location, Navigator &)
{
    auto *page = new PlaceholderPage(
        L10n::tr("Too many redirects"),
        L10n::trArgs("The address %s keeps sending you elsewhere.", {location.path}));
    page->setObjectName(QStringLiteral("redirectLoopPage"));
    return page;
}
