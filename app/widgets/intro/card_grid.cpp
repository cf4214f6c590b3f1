/*
 * Lays out its child cards in a grid without a QLayout. The width and column count give the card
 * size, which heightForWidth turns into a total height for the parent layout and resizeEvent into
 * card positions. Both work out the size with the same formula and must stay in step, or the cards
 * won't fit the height asked for.
 */
#include "widgets/intro/card_grid.h"

#include "services/intro/landing_rules.h"
#include "widgets/intro/platform_card.h"

#include <cmath>
#include <random>

namespace LandingUi {

CardGrid::CardGrid(bool mobile, QWidget *parent) : QWidget(parent), m_mobile(mobile)
{
    setObjectName(QStringLiteral("platformGrid"));
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

void CardGrid::addCard(PlatformCard *card)
{
    card->setParent(this);
    m_cards.append(card);
    // Another card can add a row, so the parent layout has to ask for the height again.
    updateGeometry();
}

int CardGrid::heightForWidth(int width) const
{
    const int cols = columns();
    const double cardWidth = (width - 16.0 * (cols - 1)) / cols;
    const double cardHeight = cardWidth / (m_mobile ? 2.5 : 1.4);
    // Rounds up to whole rows: 7 cards in 3 columns give (7 + 2) / 3 = 3.
    const int rows = int((m_cards.size() + cols - 1) / cols);
    return int(std::ceil(rows * cardHeight + 16.0 * std::max(0, rows - 1)));
}

QSize CardGrid::sizeHint() const
{
    return {1000, heightForWidth(1000)};
}

void CardGrid::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    const int cols = columns();
    const double cardWidth = (width() - 16.0 * (cols - 1)) / cols;
    const double cardHeight = cardWidth / (m_mobile ? 2.5 : 1.4);
    for (int i = 0; i < m_cards.size(); ++i) {
        const int row = i / cols;
        const int col = i % cols;
        // Rounded from the exact position, so rounding errors don't add up along a row.
        const int x = int(std::lround(col * (cardWidth + 16)));
        const int y = int(std::lround(row * (cardHeight + 16)));
        m_cards[i]->setGeometry(x, y, int(std::lround(cardWidth)), int(std::lround(cardHeight)));
    }
}

} // namespace LandingUi
