#include "widgets/booking/flow_footer.h"

#include "widgets/booking/flow_panel_shell.h"
#include "widgets/booking/flow_primary_button.h"
#include "widgets/common/icon.h"
#include "widgets/common/palette_colors.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>

FlowFooter::FlowFooter(const QString &label, std::function<void()> action, const QString &hint,
                       QWidget *parent)
    : QWidget(parent)
    , m_action(std::move(action))
{
    setObjectName(QStringLiteral("flowFooter"));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(20, 12, 20, 14);
    row->setSpacing(12);
    m_hint = new QLabel(hint, this);
    m_hint->setObjectName(QStringLiteral("flowFooterHint"));
    m_hint->setWordWrap(true);
    row->addWidget(m_hint, 1);
    m_button = new FlowPrimaryButton(this);
    m_button->setObjectName(QStringLiteral("flowFooterButton"));
    m_button->setText(label);
    m_button->setAccessibleName(label);
    row->addWidget(m_button);
    connect(m_button, &QPushButton::clicked, this, [this] {
        if (m_busy || !m_action)
            return;
        m_action();
    });
    refresh();
}

void FlowFooter::setAction(std::function<void()> action)
{
    m_action = std::move(action);
    refresh();
}

void FlowFooter::setBusy(bool busy)
{
    m_busy = busy;
    refresh();
}

void FlowFooter::setHint(const QString &hint)
{
    m_hint->setText(hint);
    refresh();
}

void FlowFooter::refresh()
{
    m_button->setBusy(m_busy);
    // A disabled button hands the keyboard to the next control of the panel (the
    // header's back arrow, where the next Enter would leave the step). The footer holds
    // it while the step works and gives it back to the button when the step stays.
    const bool enabled = !m_busy && bool(m_action);
    if (!enabled && m_button->hasFocus())
        setFocus(Qt::OtherFocusReason);
    m_button->setEnabled(enabled);
    if (enabled && hasFocus())
        m_button->setFocus(Qt::OtherFocusReason);
    m_hint->setVisible(!m_hint->text().isEmpty());
}

void FlowFooter::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    const bool dark = Palette::isDarkTheme(this);
    p.setPen(flowHairline(dark));
    p.drawLine(0, 0, width(), 0);
    QPalette pal = m_hint->palette();
    pal.setColor(QPalette::WindowText, flowGreyText(dark));
    m_hint->setPalette(pal);
}
