#pragma once

#include <QAbstractButton>
#include <QColor>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>

class QSvgRenderer;

class QLabel;
class QScrollArea;
class QVariantAnimation;

// One choice of the booking entry page.
struct BookOption
{
    QString title;
    QString description;
    QString actionLabel;
    QString image;   // resource path
    QString icon;    // drawn in the image band when the picture cannot be read
    QColor accent;
    std::function<void(QWidget *context)> action;
};

// The card of one choice: image band over the texts; lifts and takes its accent
// colour while the pointer is over it; a tap runs the choice's action.
class BookOptionCard : public QAbstractButton
{
    Q_OBJECT
public:
    static inline constexpr int kHoverMs = 180;

    BookOptionCard(BookOption option, bool compact, QWidget *parent = nullptr);

    const BookOption &option() const { return m_option; }
    bool compact() const { return m_compact; }
    void setCompact(bool compact);
    void setOption(BookOption option);
    bool hovered() const { return m_hovered; }
    double lift() const { return m_lift; }
    bool hasImage() const;
    void setHovered(bool hovered);
    // Height of the text block under the image band.
    int textBlockHeight() const;

protected:
    void paintEvent(QPaintEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    void placeFocusRing();

    BookOption m_option;
    bool m_compact;
    bool m_hovered = false;
    double m_lift = 0;   // 0 at rest, 1 lifted
    std::shared_ptr<QSvgRenderer> m_picture;
    QPointer<QVariantAnimation> m_animation;
};

// "/app/book": what would you like to book? An engagement, an event or a room.
class BookScreen : public QWidget
{
    Q_OBJECT
public:
    explicit BookScreen(QWidget *parent = nullptr);

    QList<BookOptionCard *> cards() const { return m_cards; }
    int columns() const { return m_columns; }
    bool fitted() const { return m_fitted; }
    QScrollArea *scrollArea() const { return m_scroll; }

    // The three choices, translated.
    static QList<BookOption> choices();

protected:
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void applyTheme();
    void relayout();
    void retranslate();

    QScrollArea *m_scroll;
    QWidget *m_content;
    QLabel *m_title;
    QLabel *m_notice;
    QList<BookOptionCard *> m_cards;
    int m_columns = 1;
    bool m_fitted = false;
};
