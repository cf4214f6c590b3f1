#include "widgets/profile/field.h"

#include "l10n/l10n.h"
#include "widgets/common/icon.h"
#include "widgets/common/keyboard_access.h"
#include "widgets/sign_in/sign_in_widgets.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QStyle>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace profile {

Field::Field(const QString &objectName, const QString &label, const QString &icon, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(objectName);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    auto *caption = new QLabel(label, this);
    caption->setObjectName(objectName + QStringLiteral("Label"));
    caption->setProperty("role", QStringLiteral("caption"));
    column->addWidget(caption);

    m_box = new QFrame(this);
    m_box->setProperty("role", QStringLiteral("fieldBox"));
    auto *row = new QHBoxLayout(m_box);
    row->setContentsMargins(12, 0, 6, 0);
    row->setSpacing(8);
    auto *glyph = Icon::glyphLabel(icon, 18, m_box);
    glyph->setProperty("role", QStringLiteral("fieldIcon"));
    row->addWidget(glyph);
    m_edit = new QLineEdit(m_box);
    m_edit->setObjectName(objectName + QStringLiteral("Edit"));
    m_edit->setAccessibleName(label);
    m_edit->setFrame(false);
    m_edit->setMinimumHeight(44);
    row->addWidget(m_edit, 1);
    // Reached by the keyboard, the field comes into view with its border and its eye.
    KeyboardAccess::setShownWith(m_edit, m_box);
    column->addWidget(m_box);

    m_error = new QLabel(this);
    m_error->setObjectName(objectName + QStringLiteral("Error"));
    m_error->setProperty("role", QStringLiteral("error"));
    m_error->setWordWrap(true);
    m_error->hide();
    column->addWidget(m_error);
}

QString Field::text() const
{
    return m_edit->text();
}

void Field::setText(const QString &text)
{
    m_edit->setText(text);
}

void Field::makePassword(const QString &eyeObjectName)
{
    m_eye = new QPushButton(m_box);
    m_eye->setObjectName(eyeObjectName);
    m_eye->setProperty("role", QStringLiteral("eye"));
    m_eye->setCursor(Qt::PointingHandCursor);
    // A Tab stop after its input, so the keyboard can check what it typed: Space and
    // Enter flip the masking.
    m_eye->setFocusPolicy(Qt::StrongFocus);
    m_eye->setFixedSize(36, 36);
    m_eye->setFont(Icon::font(18));
    static_cast<QHBoxLayout *>(m_box->layout())->addWidget(m_eye);
    // The field with its eye is a group named as the field, so a reader tells the eyes
    // of the three password fields apart.
    KeyboardAccess::setAccessibleRole(this, QAccessible::Grouping);
    setAccessibleName(m_edit->accessibleName());
    connect(m_eye, &QPushButton::clicked, this, [this] { setMasked(!m_masked); });
    // Passwords are not names or sentences: no completion, no smart input.
    m_edit->setInputMethodHints(Qt::ImhHiddenText | Qt::ImhSensitiveData | Qt::ImhNoAutoUppercase
                                | Qt::ImhNoPredictiveText);
    setMasked(true);
}

void Field::setMasked(bool masked)
{
    m_masked = masked;
    m_edit->setEchoMode(masked ? QLineEdit::Password : QLineEdit::Normal);
    if (m_eye) {
        m_eye->setText(Icon::glyph(masked ? QStringLiteral("visibility_off")
                                          : QStringLiteral("visibility")));
        m_eye->setAccessibleName(masked ? L10n::tr("Show password") : L10n::tr("Hide password"));
        m_eye->setToolTip(m_eye->accessibleName());
    }
}

void Field::setError(const std::optional<QString> &message)
{
    m_errorText = message;
    m_error->setText(message.value_or(QString()));
    m_error->setAccessibleName(message.value_or(QString()));
    m_error->setVisible(message.has_value());
    m_box->setProperty("invalid", message.has_value());
    m_box->style()->unpolish(m_box);
    m_box->style()->polish(m_box);
}

void Field::setBusy(bool busy)
{
    m_edit->setEnabled(!busy);
    if (m_eye)
        m_eye->setEnabled(!busy);
}

} // namespace profile
