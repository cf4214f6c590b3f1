#pragma once

#include "services/intro/landing_rules.h"

#include <QAbstractButton>
#include <QPointer>
#include <QWidget>

#include <chrono>

class QGraphicsOpacityEffect;
#include <QVariantAnimation>

// The parts of the product landing page (LandingScreen). None is used elsewhere.
namespace LandingUi {

inline constexpr const char *kHeadingFamily = "HouskaPro";
inline constexpr const char *kTextFamily = "NeueHaasGrotesk";
inline constexpr QColor kPageColour{0x0A, 0x0A, 0x0A};
// Maps the page's two brand families onto the app's free fonts (once).
void installFonts();
QFont landingFont(const char *family, double px, QFont::Weight weight = QFont::Normal, double spacing = 0);

// The white brand mark at a given height.
class BrandMark : public QWidget
{
public:
    BrandMark(int height, QWidget *parent = nullptr);
    void setMarkHeight(int height);

protected:
    void paintEvent(QPaintEvent *event) override;
};

// The bar at the top: the brand mark and one button, "Sign In" (signed out) or
// "Open App" (signed in); icon-only on a narrow window.
class LandingHeader : public QWidget
{
    Q_OBJECT
public:
    LandingHeader(bool signedIn, QWidget *parent = nullptr);
    bool signedIn() const { return m_signedIn; }
    void setSignedIn(bool signedIn);
    void setMobile(bool mobile);
    bool isMobile() const { return m_mobile; }
    QAbstractButton *button() const { return m_button; }
    void retranslate();

Q_SIGNALS:
    void buttonPressed();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void restyle();
    bool m_signedIn;
    bool m_mobile = false;
    BrandMark *m_mark;
    QAbstractButton *m_button;
};

// A fade-and-slide entrance that starts the first time a fifth of its content is in
// view, after `delay`; it never runs backwards and never repeats.
class ScrollReveal : public QWidget
{
    Q_OBJECT
public:
    ScrollReveal(QWidget *child, std::chrono::milliseconds delay,
                 std::chrono::milliseconds duration = std::chrono::milliseconds(800),
                 QWidget *parent = nullptr);
    QWidget *child() const { return m_child; }
    bool started() const { return m_started; }
    double progress() const { return m_progress; }
    QVariantAnimation *controller() const { return m_controller; }
    // Reports the visible fraction of this element (0..1).
    void setVisibleFraction(double fraction);
    // The fraction of this element inside `viewport` (a widget it lies within).
    double visibleFractionIn(const QWidget *viewport) const;

    bool hasHeightForWidth() const override { return m_child->hasHeightForWidth(); }
    int heightForWidth(int width) const override { return m_child->heightForWidth(width); }
    QSize sizeHint() const override { return m_child->sizeHint(); }
    QSize minimumSizeHint() const override { return m_child->minimumSizeHint(); }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void _triggerAnimation();
    void apply();

    QWidget *m_child;
    QGraphicsOpacityEffect *m_fade;
    QVariantAnimation *m_controller;
    std::chrono::milliseconds m_delay;
    bool m_started = false;
    double m_progress = 0.0;
};

// A dark fill with a slowly drifting grid and floating dots (a 20 s cycle).
class AnimatedBackground : public QWidget
{
    Q_OBJECT
public:
    explicit AnimatedBackground(QWidget *parent = nullptr);
    QVariantAnimation *controller() const { return m_controller; }
    static void paintBackground(QPainter &p, const QRectF &area, double t);

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    QVariantAnimation *m_controller;
};

// Placeholder feature section: a device drawn on the page's dark ground. It keeps only
// its key ("section_0", "section_1"), which decides the device and its side.
class Device3DSection : public QWidget
{
public:
    Device3DSection(const QString &key, QWidget *parent = nullptr);
    const QString &key() const { return m_key; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_key;
};

// Placeholder globe section: a wireframe globe with a few glowing points.
class GlobeSection : public QWidget
{
public:
    GlobeSection(bool showArcs, bool showPoints, QWidget *parent = nullptr);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    bool m_arcs;
    bool m_points;
};

// One platform of the download grid. An unavailable one is drawn dimmed with a
// "COMING SOON" tag and does nothing when pressed.
class PlatformCard : public QAbstractButton
{
    Q_OBJECT
public:
    PlatformCard(const Landing::PlatformCard &card, bool mobile, QWidget *parent = nullptr);
    const Landing::PlatformCard &card() const { return m_card; }
    bool available() const { return m_card.available; }
    bool rippling() const;
    void retranslate();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    void startRipple(const QPointF &at);
    Landing::PlatformCard m_card;
    bool m_mobile;
    QPointer<QVariantAnimation> m_ripple;
    QPointF m_rippleAt;
};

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
