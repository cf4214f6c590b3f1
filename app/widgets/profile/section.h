#pragma once

#include <QAbstractButton>
#include <QFrame>
#include <QPointer>
#include <QWidget>

class QVariantAnimation;

namespace profile {

// A card with a header row (icon tile, title, chevron) that opens and closes its body.
// Open, the card has a thicker border, a shadow, a stronger tile and a bold title, and
// the chevron points up; the body unfolds from the top.
class Section : public QFrame
{
    Q_OBJECT
    // Open or closed, carried over when the panel is built again in another language.
    Q_PROPERTY(bool expanded READ expanded WRITE setExpandedAtOnce USER true)
public:
    static inline constexpr int kEmphasisMs = 300;
    static inline constexpr int kBodyMs = 350;

    Section(const QString &objectName, const QString &icon, const QString &title, QWidget *body,
            QWidget *parent = nullptr);

    bool expanded() const { return m_expanded; }
    // No signal: the owner decides what else a toggle does.
    void setExpanded(bool expanded, bool animate = true);
    void setExpandedAtOnce(bool expanded) { setExpanded(expanded, false); }
    QWidget *body() const { return m_body; }
    QAbstractButton *header() const { return m_header; }
    // 0 closed .. 1 open, animated.
    double emphasis() const { return m_emphasis; }
    // Whether the body takes space at all (false once a close has played out).
    bool bodyShown() const;

Q_SIGNALS:
    void headerClicked();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void setBodyHeight(double share);

    QAbstractButton *m_header;
    QWidget *m_clip;
    QWidget *m_body;
    bool m_expanded = false;
    double m_emphasis = 0.0;
    double m_open = 0.0;
    QPointer<QVariantAnimation> m_emphasisAnimation;
    QPointer<QVariantAnimation> m_bodyAnimation;
};

} // namespace profile
