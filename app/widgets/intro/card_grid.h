#pragma once

#include "services/intro/landing_rules.h"
#include "widgets/intro/platform_card.h"

#include <QWidget>

namespace LandingUi {

// The platform cards in rows: three columns 1.4 times as wide as high, or one column
// 2.5 times as wide as high on a narrow window; 16 px between cards.
class CardGrid : public QWidget
{
public:
    CardGrid(bool mobile, QWidget *parent = nullptr);
    void addCard(PlatformCard *card);
    const QList<PlatformCard *> &cards() const { return m_cards; }
    int columns() const { return m_mobile ? 1 : 3; }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    bool m_mobile;
    QList<PlatformCard *> m_cards;
};

} // namespace LandingUi
