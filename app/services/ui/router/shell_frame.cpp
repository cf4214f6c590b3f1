/*
 * Lays out two containers of the signed-in shell. ShellFrame stacks a fixed header over the page
 * area it is given, and KeyedShell fills itself with finished content while remembering the key
 * and the page area it was built for.
 */
#include "services/ui/router/shell_frame.h"

#include "l10n/l10n.h"

#include "services/ui/router/shell_page_area.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

ShellFrame::ShellFrame(QWidget *pageArea, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("appLayout"));
    setAccessibleName(L10n::tr("Workspace"));

    auto *header = new QWidget(this);
    header->setObjectName(QStringLiteral("shellHeader"));
    header->setAccessibleName(L10n::tr("Top bar"));
    header->setAttribute(Qt::WA_StyledBackground);
    header->setFixedHeight(52);
    auto *row = new QHBoxLayout(header);
    row->setContentsMargins(24, 0, 24, 0);
    auto *mark = new QLabel(header);
    mark->setObjectName(QStringLiteral("shellBrandMark"));
    mark->setFixedSize(10, 10);
    row->addWidget(mark);
    row->addSpacing(10);
    // The product name reads the same in every language.
    auto *name = new QLabel(QStringLiteral("Orvela Scheduler"), header);
    name->setObjectName(QStringLiteral("shellAppName"));
    name->setAccessibleName(name->text());
    row->addWidget(name);
    row->addStretch();

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(header);
    // Only the page area stretches, so it takes all the height the header leaves: 748 of 800
    // pixels.
    column->addWidget(pageArea, 1);
}

// `content` becomes a child through the layout; `area` is only remembered, and stays valid only as
// long as the content that holds it.
KeyedShell::KeyedShell(const QString &key, QWidget *content, ShellPageArea *area, QWidget *parent)
    : QWidget(parent)
    , m_key(key)
    , m_area(area)
{
    setObjectName(QStringLiteral("appShell"));
    setAccessibleName(L10n::tr("Workspace"));
    setProperty("shellKey", key);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(content);
}
