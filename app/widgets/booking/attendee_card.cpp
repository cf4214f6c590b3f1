/*
 * Edits one attendee in a foldable card. The line edits hold the text, and data reads it straight
 * from them whether the body is shown or not. retranslate writes the labels, hints and error lines
 * and ends with refreshTitle, so the constructor, validate and a language change pass through it.
 * setOpen owns the body's visibility and the fold button's icon and name. Error messages are kept
 * as the rules return them and translated on display, which lets a language change show them again
 * in the new language.
 */
#include "widgets/booking/attendee_card.h"

#include "l10n/l10n.h"
#include "widgets/common/icon.h"
#include "widgets/common/palette_colors.h"
#include "widgets/common/keyboard_access.h"

#include <QAction>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

QString attendeeFieldStyle(bool dark)
{
    return dark ? QStringLiteral("QLineEdit { background: #18181B; color: white; border: 1px solid #3F3F46; border-radius: 8px; padding: 8px 10px; }"
                                 "QLineEdit:focus { border-color: #A1A1AA; }")
                : QStringLiteral("QLineEdit { background: #F9FAFB; color: #111827; border: 1px solid #D1D5DB; border-radius: 8px; padding: 8px 10px; }"
                                 "QLineEdit:focus { border-color: #111827; }");
}

// Starts hidden; retranslate shows it while its message is not empty. The accessible description
// marks it as an alert for assistive tools.
QLabel *attendeeErrorLabel(QWidget *parent)
{
    auto *l = new QLabel(parent);
    l->setStyleSheet(QStringLiteral("color: #EF4444; font-size: 12px;"));
    l->setAccessibleDescription(QStringLiteral("alert"));
    l->hide();
    return l;
}

} // namespace

AttendeeCard::AttendeeCard(const AttendeeFormData &data, int position, bool last, std::function<void()> remove,
                           QWidget *parent)
    : QWidget(parent)
    , m_position(position)
    , m_open(last)
{
    setObjectName(QStringLiteral("attendeeCard"));
    const bool dark = Palette::isDarkTheme(parent);
    const QColor muted = dark ? Palette::colour(Palette::kSoftText) : QColor(0x6B, 0x72, 0x80);
    auto *col = new QVBoxLayout(this);
    col->setContentsMargins(14, 8, 10, 10);
    col->setSpacing(6);

    auto *head = new QHBoxLayout;
    m_title = new QToolButton(this);
    m_title->setObjectName(QStringLiteral("attendeeCardTitle"));
    m_title->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    m_title->setCursor(Qt::PointingHandCursor);
    m_title->setStyleSheet(QStringLiteral("QToolButton { border: none; text-align: left; font-weight: 600; font-size: 14px; color: %1; padding: 6px 0; }")
                               .arg(dark ? QStringLiteral("white") : QStringLiteral("#111827")));
    connect(m_title, &QToolButton::clicked, this, [this] { setOpen(!m_open); });
    head->addWidget(m_title, 1);
    m_remove = new QToolButton(this);
    m_remove->setObjectName(QStringLiteral("attendeeRemoveButton"));
    m_remove->setIcon(QIcon(Icon::pixmap(QStringLiteral("delete"), 20, Palette::colour(Palette::kRed), devicePixelRatioF())));
    m_remove->setAutoRaise(true);
    m_remove->setCursor(Qt::PointingHandCursor);
    connect(m_remove, &QToolButton::clicked, this, [remove] {
        if (remove)
            remove();
    });
    head->addWidget(m_remove);
    m_fold = new QToolButton(this);
    m_fold->setObjectName(QStringLiteral("attendeeFoldButton"));
    m_fold->setAutoRaise(true);
    m_fold->setCursor(Qt::PointingHandCursor);
    connect(m_fold, &QToolButton::clicked, this, [this] { setOpen(!m_open); });
    head->addWidget(m_fold);
    col->addLayout(head);

    m_body = new QWidget(this);
    auto *b = new QVBoxLayout(m_body);
    b->setContentsMargins(0, 0, 4, 6);
    b->setSpacing(4);
    // Builds one label and edit pair and stores both through the references, so a call also sets
    // the two members. The order of the calls is the order on screen, which is why the error
    // labels are added between them: that puts a message right under its own field.
    auto field = [&](QLineEdit *&edit, QLabel *&label, const QString &icon, const QString &name) {
        label = new QLabel(m_body);
        label->setWordWrap(true);
        label->setStyleSheet(QStringLiteral("color: %1; font-size: 12px;").arg(muted.name()));
        edit = new QLineEdit(m_body);
        edit->setObjectName(name);
        edit->setStyleSheet(attendeeFieldStyle(dark));
        KeyboardAccess::addFieldIcon(edit, QIcon(Icon::pixmap(icon, 18, muted, devicePixelRatioF())));
        b->addWidget(label);
        b->addWidget(edit);
    };
    field(m_name, m_nameLabel, QStringLiteral("person"), QStringLiteral("attendeeName"));
    m_nameError = attendeeErrorLabel(m_body);
    b->addWidget(m_nameError);
    field(m_email, m_emailLabel, QStringLiteral("email"), QStringLiteral("attendeeEmail"));
    m_emailError = attendeeErrorLabel(m_body);
    b->addWidget(m_emailError);
    field(m_role, m_roleLabel, QStringLiteral("work_outline"), QStringLiteral("attendeeRole"));
    field(m_positionField, m_positionLabel, QStringLiteral("badge"), QStringLiteral("attendeePosition"));
    col->addWidget(m_body);

    // Texts go in before textChanged is connected, so filling the card doesn't touch the title;
    // retranslate below sets it.
    m_name->setText(data.name);
    m_email->setText(data.email);
    m_role->setText(data.role);
    m_positionField->setText(data.position);
    connect(m_name, &QLineEdit::textChanged, this, [this] { refreshTitle(); });
    // The sample address stays the same in every language.
    m_email->setPlaceholderText(QStringLiteral("name@example.com"));
    m_email->setInputMethodHints(Qt::ImhEmailCharactersOnly);
    // Both messages are still empty here, so a new card shows no errors even when its fields are
    // blank. setOpen then gives the fold button its first icon and name.
    retranslate();
    setOpen(m_open);
}

AttendeeFormData AttendeeCard::data() const
{
    return {m_name->text(), m_email->text(), m_role->text(), m_positionField->text()};
}

// position counts from zero: 2 with an empty name gives the title "Attendee 3". The new number
// reaches the screen through refreshTitle.
void AttendeeCard::setPosition(int position)
{
    m_position = position;
    refreshTitle();
}

// Applies the state even when it equals the current one. The constructor and changeEvent rely on
// that to set the icon and the translated name without folding anything.
void AttendeeCard::setOpen(bool open)
{
    m_open = open;
    m_body->setVisible(open);
    const bool dark = Palette::isDarkTheme(this);
    m_fold->setIcon(QIcon(Icon::pixmap(open ? QStringLiteral("expand_less") : QStringLiteral("expand_more"), 22,
                                       dark ? Palette::colour(Palette::kSoftText) : QColor(0x6B, 0x72, 0x80), devicePixelRatioF())));
    m_fold->setAccessibleName(open ? L10n::tr("Collapse") : L10n::tr("Expand"));
}

QString AttendeeCard::title() const
{
    const QString typed = m_name->text();
    // The fallback word is shown as it is in every language.
    return typed.isEmpty() ? QStringLiteral("Attendee %1").arg(m_position + 1) : typed;
}

void AttendeeCard::refreshTitle()
{
    // A button reads a single & as the mark of a shortcut letter, so "R&D" is written as "R&&D"
    // and shown as typed. The accessible name takes the plain text.
    m_title->setText(QString(title()).replace(u'&', QStringLiteral("&&")));
    m_title->setAccessibleName(title());
}

// Stores the outcome of both rules, then lets retranslate show or hide the two labels. An empty
// message means the rule passed. The messages stay until the next call, so typing doesn't clear
// them; role and position have no rule here.
bool AttendeeCard::validate()
{
    m_nameMessage = ReservationForm::nameParticipantError(m_name->text());
    m_emailMessage = ReservationForm::emailError(m_email->text());
    retranslate();
    return m_nameMessage.isEmpty() && m_emailMessage.isEmpty();
}

void AttendeeCard::retranslate()
{
    m_nameLabel->setText(L10n::tr("Name"));
    m_name->setPlaceholderText(L10n::tr("Attendee full name"));
    m_name->setAccessibleName(L10n::tr("Name"));
    m_emailLabel->setText(L10n::tr("Email"));
    m_email->setAccessibleName(L10n::tr("Email"));
    m_roleLabel->setText(L10n::tr("Role (optional)"));
    m_role->setPlaceholderText(L10n::tr("e.g., Decision Maker, Influencer"));
    m_role->setAccessibleName(L10n::tr("Role (optional)"));
    m_positionLabel->setText(L10n::tr("Position (optional)"));
    m_positionField->setPlaceholderText(L10n::tr("Job title or position"));
    m_positionField->setAccessibleName(L10n::tr("Position (optional)"));
    m_remove->setToolTip(L10n::tr("Remove attendee"));
    m_remove->setAccessibleName(L10n::tr("Remove attendee"));
    m_nameError->setText(L10n::tr(m_nameMessage));
    m_nameError->setVisible(!m_nameMessage.isEmpty());
    m_emailError->setText(L10n::tr(m_emailMessage));
    m_emailError->setVisible(!m_emailMessage.isEmpty());
    refreshTitle();
}

void AttendeeCard::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange) {
        // retranslate doesn't reach the fold button, so setOpen runs with the unchanged state to
        // renew its name.
        retranslate();
        setOpen(m_open);
    }
    QWidget::changeEvent(event);
}

void AttendeeCard::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const bool dark = Palette::isDarkTheme(this);
    p.setPen(QPen(dark ? Palette::colour(Palette::kBorder) : QColor(0xE5, 0xE7, 0xEB), 1));
    p.setBrush(dark ? Palette::colour(Palette::kSurface) : QColor(Qt::white));
    // A pen 1 wide is centred on its path, so the half-pixel inset keeps the whole border inside:
    // at a width of 200 the path runs from 0.5 to 199.5 and the stroke from 0 to 200.
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
}
