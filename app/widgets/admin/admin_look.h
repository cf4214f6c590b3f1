#pragma once

#include <QColor>
#include <QLabel>
#include <QString>

class QPushButton;
class QScrollBar;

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

// The filled, outlined look of the administration dialogs' text fields.
inline QString inputStyle(bool dark)
{
    return QStringLiteral("QLineEdit, QPlainTextEdit { background: %1; color: %2; border: 1px solid %3;"
                          " border-radius: 10px; padding: 9px 12px; font-size: 14px; }"
                          "QLineEdit:focus, QPlainTextEdit:focus { border: 2px solid #F05E1B; }"
                          "QLineEdit:disabled, QPlainTextEdit:disabled { color: %4; }")
        .arg(dark ? QStringLiteral("#27272A") : QStringLiteral("#F9FAFB"), ink(dark),
             dark ? QStringLiteral("#3F3F46") : QStringLiteral("#D1D5DB"), muted(dark));
}

// The ticks of roles and areas: bold when ticked.
inline QString tickStyle(bool dark)
{
    return QStringLiteral("QCheckBox { color: %1; font-size: 14px; spacing: 10px; padding: 4px 0; }"
                          "QCheckBox:checked { font-weight: 700; }"
                          "QCheckBox:disabled { color: %2; }")
        .arg(ink(dark), muted(dark));
}

// A plain-text label that wraps, for the dialogs' lines of service text.
inline QLabel *plainLabel(const QString &text, QWidget *parent)
{
    auto *l = new QLabel(text, parent);
    l->setTextFormat(Qt::PlainText);
    l->setWordWrap(true);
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
