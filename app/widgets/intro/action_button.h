/*
 * Declares a button with a look chosen by its Kind and a height that follows a reveal share, on
 * top of the click, text and focus handling of QAbstractButton.
 */
#pragma once

#include <QAbstractButton>
#include <QColor>
#include <QWidget>

namespace IntroUi {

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
    // Share of kHeight on show, held within 0 to 1 by setReveal.
    double m_reveal = 1.0;
};

} // namespace IntroUi
