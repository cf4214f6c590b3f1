/*
 * Turns each bound text into a small closure that looks up the translation and writes it to its
 * widget. The typed methods build such a closure and pass it to bind(), which runs and stores it;
 * retranslate() replays them in binding order. Widgets are held by QPointer, so a deleted one is
 * skipped. The source is kept as a bare pointer, so it must outlive this object, as a string
 * literal does.
 */
#include "widgets/common/localized_texts.h"

#include "l10n/l10n.h"
#include "utils/service_text.h"

#include <QAbstractButton>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>

namespace {
QString translated(const char *source)
{
    return L10n::tr(QString::fromUtf8(source));
}
} // namespace

void LocalizedTexts::bind(std::function<void()> apply)
{
    // Must run before the next line, which moves the function away.
    apply();
    m_apply.push_back(std::move(apply));
}

void LocalizedTexts::label(QLabel *label, const char *source)
{
    bind([label = QPointer<QLabel>(label), source] {
        if (!label)
            return;
        label->setText(translated(source));
        label->setAccessibleName(label->text());
    });
}

void LocalizedTexts::button(QAbstractButton *button, const char *source)
{
    bind([button = QPointer<QAbstractButton>(button), source] {
        if (!button)
            return;
        const QString text = translated(source);
        button->setText(ServiceText::asButtonText(text));
        button->setAccessibleName(text);
    });
}

void LocalizedTexts::placeholder(QLineEdit *edit, const char *source)
{
    bind([edit = QPointer<QLineEdit>(edit), source] {
        if (edit)
            edit->setPlaceholderText(translated(source));
    });
}

void LocalizedTexts::accessibleName(QWidget *widget, const char *source)
{
    bind([widget = QPointer<QWidget>(widget), source] {
        if (widget)
            widget->setAccessibleName(translated(source));
    });
}

void LocalizedTexts::toolTip(QWidget *widget, const char *source)
{
    bind([widget = QPointer<QWidget>(widget), source] {
        if (widget)
            widget->setToolTip(translated(source));
    });
}

void LocalizedTexts::retranslate() const
{
    for (const auto &apply : m_apply)
        apply();
}
