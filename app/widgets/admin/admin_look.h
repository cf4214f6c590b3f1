#pragma once

#include <QColor>
#include <QLabel>
#include <QString>

class QPushButton;

// The colours and label helper both administration pages draw with.
namespace AdminLook {

// Below this width the pages lay their cards out in one column.
inline constexpr int kWide = 768;

inline QString ink(bool dark)
{
    return dark ? QStringLiteral("#F4F4F5") : QStringLiteral("#111827");
}

inline QString muted(bool dark)
{
    return dark ? QStringLiteral("#9CA3AF") : QStringLiteral("#6B7280");
}

inline QString rgba(const QColor &c, qreal alpha)
{
    return QStringLiteral("rgba(%1,%2,%3,%4)").arg(c.red()).arg(c.green()).arg(c.blue()).arg(alpha);
}

// Names and descriptions come from the service: always plain text.
inline QLabel *plain(const QString &text, const QString &style, QWidget *parent)
{
    auto *l = new QLabel(text, parent);
    l->setTextFormat(Qt::PlainText);
    l->setStyleSheet(style);
    return l;
}

// The page a failed load shows: an icon, the error text (set by the caller) and Retry
// (wired by the caller). Its parts are named "<name>Error" and "<name>Retry".
struct ErrorPage
{
    QWidget *page;
    QLabel *text;
    QPushButton *retry;
};
ErrorPage errorPage(const QString &name);

} // namespace AdminLook
