/*
 * Paints a full page in plain black or white and centres a title, an optional detail line and any
 * added buttons on it, recolouring the words and the ground whenever the theme provider reports a
 * mode change.
 */
#include "widgets/common/placeholder_page.h"

#include "providers/theme_provider.h"
#include "widgets/common/scaled_font.h"

#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

PlaceholderPage::PlaceholderPage(const QString &title, const QString &detail, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("placeholderPage"));
    setAccessibleName(title);
    auto *layout = new QVBoxLayout(this);
    layout->addStretch();
    m_title = new QLabel(title, this);
    m_title->setObjectName(QStringLiteral("placeholderTitle"));
    m_title->setAccessibleName(title);
    m_title->setAlignment(Qt::AlignCenter);
    m_title->setWordWrap(true);
    QFont f = scaledFont(m_title->font(), kTitleScale);
    f.setWeight(QFont::DemiBold);
    m_title->setFont(f);
    layout->addWidget(m_title);
    // With an empty detail no label is made and m_detail stays null, which applyTheme checks for.
    if (!detail.isEmpty()) {
        m_detail = new QLabel(detail, this);
        m_detail->setObjectName(QStringLiteral("placeholderDetail"));
        m_detail->setAccessibleName(detail);
        m_detail->setAlignment(Qt::AlignCenter);
        m_detail->setWordWrap(true);
        layout->addWidget(m_detail);
    }
    layout->addStretch();
    // Runs only once the labels exist, since applyTheme uses m_title without a check.
    applyTheme();
    setProperty("followsTheme", true);
    connect(&ThemeProvider::instance(), &ThemeProvider::themeModeChanged, this,
            &PlaceholderPage::applyTheme);
}

QColor PlaceholderPage::background() const
{
    return ThemeProvider::instance().isDark() ? QColor(Qt::black) : QColor(Qt::white);
}

void PlaceholderPage::addButton(QPushButton *button)
{
    auto *column = static_cast<QVBoxLayout *>(layout());
    // The closing stretch must stay last to keep the content centred, so both inserts go just
    // before it. With a title and a detail the layout holds 4 items: the spacing goes in at 3, the
    // count becomes 5, and the button goes in at 4.
    column->insertSpacing(column->count() - 1, 20);
    column->insertWidget(column->count() - 1, button, 0, Qt::AlignHCenter);
}

void PlaceholderPage::applyTheme()
{
    const bool dark = ThemeProvider::instance().isDark();
    // A label's own style wins over the navigator's dark-only rules for it.
    m_title->setStyleSheet(QStringLiteral("color: %1; background: transparent;")
                               .arg(dark ? QStringLiteral("#EEF0F4") : QStringLiteral("#18181B")));
    if (m_detail)
        m_detail->setStyleSheet(QStringLiteral("color: %1; background: transparent;")
                                    .arg(dark ? QStringLiteral("#A1A1AA") : QStringLiteral("#52525B")));
    // The ground is painted by hand from the current mode, so it needs a repaint of its own.
    update();
}

void PlaceholderPage::paintEvent(QPaintEvent *)
{
    QPainter(this).fillRect(rect(), background());
}
