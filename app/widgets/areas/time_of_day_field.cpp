#include "widgets/areas/time_of_day_field.h"

#include "l10n/l10n.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>

namespace {

// Two digits always ("09", "05"), as times are written everywhere else.
class TwoDigitSpinBox : public QSpinBox
{
public:
    TwoDigitSpinBox(int maximum, QWidget *parent)
        : QSpinBox(parent)
    {
        setRange(0, maximum);
        setWrapping(true);
        setAlignment(Qt::AlignCenter);
        setButtonSymbols(QAbstractSpinBox::UpDownArrows);
        setMinimumSize(72, 40);
    }
    QLineEdit *editor() const { return lineEdit(); }

protected:
    QString textFromValue(int value) const override { return QStringLiteral("%1").arg(value, 2, 10, QLatin1Char('0')); }
};

} // namespace

TimeOfDayField::TimeOfDayField(QTime initial, const QString &title, QWidget *parent)
    : QWidget(parent)
    , m_title(title)
{
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(6);
    auto *hours = new TwoDigitSpinBox(23, this);
    hours->setObjectName(QStringLiteral("timeOfDayHours"));
    auto *minutes = new TwoDigitSpinBox(59, this);
    minutes->setObjectName(QStringLiteral("timeOfDayMinutes"));
    m_hours = hours;
    m_minutes = minutes;
    auto *colon = new QLabel(QStringLiteral(":"), this);
    colon->setAccessibleName(QStringLiteral(":"));
    colon->setAlignment(Qt::AlignCenter);
    row->addWidget(m_hours, 1);
    row->addWidget(colon);
    row->addWidget(m_minutes, 1);
    setFocusProxy(m_hours);
    setTime(initial.isValid() ? initial : QTime(0, 0));
    hours->editor()->installEventFilter(this);
    minutes->editor()->installEventFilter(this);
    // However the keyboard arrives in a part (Tab, a click, the picker opening), what
    // it types replaces the part's two digits.
    m_hours->installEventFilter(this);
    m_minutes->installEventFilter(this);
    connect(hours->editor(), &QLineEdit::textEdited, this, [this, hours](const QString &text) {
        const QString digits = text.trimmed();
        // Complete: two digits, or one that no second digit could follow (3 to 9).
        if (digits.size() >= 2 || (digits.size() == 1 && digits[0] >= u'3' && digits[0] <= u'9')) {
            // The hour is taken (and shown as two digits) before the keyboard moves on:
            // the box reads what was typed only after this signal, and leaving it first
            // would show the hour it held one digit earlier ("01" for a typed "12").
            bool ok = false;
            const int hour = digits.toInt(&ok);
            if (ok && hour >= hours->minimum() && hour <= hours->maximum())
                hours->setValue(hour);
            toMinutes();
        }
    });
    for (QSpinBox *box : {m_hours, m_minutes})
        connect(box, &QSpinBox::valueChanged, this, [this] { Q_EMIT timeChanged(time()); });
    retranslate();
}

QTime TimeOfDayField::time() const
{
    return QTime(m_hours->value(), m_minutes->value());
}

void TimeOfDayField::setTime(QTime time)
{
    m_hours->setValue(time.hour());
    m_minutes->setValue(time.minute());
}

void TimeOfDayField::toMinutes()
{
    m_minutes->setFocus(Qt::TabFocusReason);
    m_minutes->selectAll();
}

bool TimeOfDayField::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::FocusIn && (watched == m_hours || watched == m_minutes)) {
        static_cast<QSpinBox *>(watched)->selectAll();
    }
    if (event->type() == QEvent::KeyPress && watched == m_hours) {
        const auto *key = static_cast<QKeyEvent *>(event);
        // The separator a person types between hours and minutes moves on to them.
        if (key->text() == u":" || key->text() == u"." || key->text() == u"h") {
            m_hours->interpretText();
            toMinutes();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void TimeOfDayField::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange)
        retranslate();
    QWidget::changeEvent(event);
}

void TimeOfDayField::retranslate()
{
    setAccessibleName(m_title);
    const QString prefix = m_title.isEmpty() ? QString() : m_title + QStringLiteral(", ");
    m_hours->setAccessibleName(prefix + L10n::tr("Hour"));
    m_minutes->setAccessibleName(prefix + L10n::tr("Minute"));
}
