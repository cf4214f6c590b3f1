#pragma once

#include "services/intro/intro_chapters.h"

#include <QAbstractButton>
#include <QColor>
#include <QImage>
#include <QPointer>
#include <QTransform>
#include <QWidget>

#include <vector>

#include <QVariantAnimation>

// The pieces of the intro chapters page (IntroScreen): painted so that every piece
// follows the pager's fractional position continuously.
namespace IntroUi {

inline constexpr QColor kGrey{0x9C, 0xA3, 0xAF};
inline constexpr QColor kTrack{0x27, 0x27, 0x2A};

// The faint grid, `offset` px along x, faded out towards the bottom left.
void paintGrid(QPainter &p, const QRectF &area, double offset);

// The phone drawing (body, screen, notch, icon, placeholder lines and button) of width
// `a` in accent `c`, with room for its glow around it; `bodyRect` receives where the
// body lies in the picture.
QImage phonePicture(double a, const QColor &c, const QString &icon, QRectF *bodyRect = nullptr);

// One chapter: icon tile, eyebrow, title lines and body, each sliding and fading by how
// far the chapter is from view.
class ChapterView : public QWidget
{
    Q_OBJECT
public:
    ChapterView(int index, QWidget *parent = nullptr);
    void setChapter(const IntroChapters::Chapter &chapter, const QString &languageCode);
    void setPage(double page);
    const IntroChapters::Chapter &chapter() const { return m_chapter; }
    int index() const { return m_index; }
    // Pixel size of the title (for checks of the low-screen sizes).
    int titleSize() const;
    int iconSize() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    bool low() const;
    int m_index;
    double m_page = 0;
    IntroChapters::Chapter m_chapter;
};

// The pager: one chapter per page, dragged or wheeled sideways, snapping to a chapter.
class ChapterPager : public QWidget
{
    Q_OBJECT
public:
    explicit ChapterPager(QWidget *parent = nullptr);
    double page() const { return m_page; }
    void setPage(double page);
    // Runs to `target` (a chapter) in `ms` with an ease-out cubic curve; at once with
    // reduced motion.
    void animateTo(int target, int ms);
    bool isAnimating() const;
    QVariantAnimation *animation() const { return m_animation; }
    const std::vector<ChapterView *> &views() const { return m_views; }

Q_SIGNALS:
    void pageChanged(double page);

protected:
    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void place();
    std::vector<ChapterView *> m_views;
    double m_page = 0;
    QPointer<QVariantAnimation> m_animation;
    bool m_dragging = false;
    double m_dragStartX = 0;
    double m_dragStartPage = 0;
    qint64 m_lastWheel = 0;
};

// One bar per chapter, each filled while the reader moves onto its chapter.
class ChapterProgress : public QWidget
{
    Q_OBJECT
public:
    explicit ChapterProgress(QWidget *parent = nullptr);
    void setState(double page, const QColor &accent);
    QSize sizeHint() const override { return {200, 3}; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    double m_page = 0;
    QColor m_accent;
};

// The page's two wide buttons: filled white, or outlined in the accent.
class ActionButton : public QAbstractButton
{
    Q_OBJECT
public:
    enum class Kind { filled, outlined };
    ActionButton(Kind kind, const QString &objectName, QWidget *parent = nullptr);
    void setLabel(const QString &text);
    void setAccent(const QColor &accent);
    void setReveal(double share);
    QSize sizeHint() const override;
    static constexpr int kHeight = 52;

protected:
    void paintEvent(QPaintEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    Kind m_kind;
    QColor m_accent;
    double m_reveal = 1.0;
};

// The tilted phone at the right edge, floating and turning with the pager.
class PhoneLayer : public QWidget
{
    Q_OBJECT
public:
    explicit PhoneLayer(QWidget *parent = nullptr);
    void setState(double page, double floatValue, const QColor &accent, const QString &icon);
    // The float alone: only the part of the layer the phone covers, before and after,
    // is drawn again.
    void setFloat(double floatValue);
    // The part of the layer the phone is drawn in now (empty when it is not drawn).
    QRect drawnArea() const;
    double opacity() const;
    // Width of the phone (0.62 × the window's shorter side).
    double phoneWidth() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    // Where the phone's picture goes on the layer, for its body rectangle `body`.
    QTransform placement(double width, const QRectF &body) const;

    double m_page = 0;
    double m_float = 0;
    QColor m_accent;
    QString m_icon;
};

} // namespace IntroUi
