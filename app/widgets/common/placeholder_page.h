#pragma once

#include <QWidget>

class QLabel;
class QPushButton;

// A plain page with a title, shown where a screen is not part of this build yet. It
// draws its own ground in the theme's colours so its words read in both themes,
// wherever it stands (inside the shell or on its own).
class PlaceholderPage : public QWidget
{
    Q_OBJECT
public:
    explicit PlaceholderPage(const QString &title, const QString &detail = {},
                             QWidget *parent = nullptr);

    QLabel *titleLabel() const { return m_title; }
    QColor background() const;
    // Places a button of the page's own (a way on) below its words.
    void addButton(QPushButton *button);

    // The title's size next to the body text's.
    static constexpr qreal kTitleScale = 1.6;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void applyTheme();

    QLabel *m_title = nullptr;
    QLabel *m_detail = nullptr;
};
