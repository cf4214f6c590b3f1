#pragma once

#include <QFrame>
#include <QPointer>

#include <functional>

class QLabel;
class QHBoxLayout;
class QVBoxLayout;
class StepRow;

// The list card shared by bookings and room bookings: a row of facts over a step row,
// on a raised surface while it waits for someone and a muted one once decided, that
// fades and grows in when created and runs its callback when clicked.
class ReviewCard : public QFrame
{
    Q_OBJECT
public:
    static inline constexpr int kEntranceMs = 600;

    ReviewCard(bool raised, std::function<void()> onTap, QWidget *parent = nullptr);

    bool isRaised() const { return m_raised; }
    // The surface colours of the current theme: fill and border.
    QColor surfaceColour() const;
    QColor borderColour() const;
    QLabel *titleLabel() const { return m_title; }
    QLabel *whenLabel() const { return m_when; }
    QLabel *badgeLabel() const { return _badge; }
    StepRow *stepRow() const { return _steps; }
    void click();

protected:
    // Builds the row: icon, title, optional badge (text and colour), when text.
    void buildRow(const QString &icon, const QString &title, const QString &badgeText, QRgb badgeColour,
                  const QString &when);
    void setStepRow(StepRow *row);
    // Shows new facts in the row of a card that stays where it is (a reload): its focus,
    // hover and running motion go on.
    void setRowTexts(const QString &title, const QString &badgeText, QRgb badgeColour, const QString &when);
    void setRaised(bool raised);
    // Names the card for listeners by its row and its current step.
    void nameForListeners();
    void setOnTap(std::function<void()> onTap) { m_onTap = std::move(onTap); }
    QHBoxLayout *row() const { return m_row; }
    bool dark() const { return m_dark; }

    void paintEvent(QPaintEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void elide();
    // Shows, restyles or removes the review reason's badge before the day and hours.
    void placeBadge(const QString &text, QRgb colour);
    // Colours the row's icon and texts for the theme the card is drawn in.
    void colourRow();

    bool m_raised;
    bool m_dark;
    std::function<void()> m_onTap;
    QVBoxLayout *m_column = nullptr;
    QHBoxLayout *m_row = nullptr;
    QLabel *m_glyph = nullptr;
    QString m_glyphName;
    QLabel *m_title = nullptr;
    QLabel *m_when = nullptr;
    QLabel *_badge = nullptr;
    QString m_fullTitle;
    QString m_fullWhen;
    QString m_spoken;
    StepRow *_steps = nullptr;
    double m_opacity = 1.0;
    double m_scale = 1.0;
};
