#pragma once

#include <QList>
#include <QMap>
#include <QPointer>
#include <QPushButton>
#include <QWidget>

#include <functional>

class CappedLabel;
class QLabel;
class QVariantAnimation;
class QScrollArea;
class QToolButton;
class QVBoxLayout;
class FlowFooter;

// The frame of every step of the guided booking flow: back arrow, step label, an
// optional trailing button and the close button; title, subtitle and the step dots;
// the body in the panel's scroll area; an optional footer.
class FlowPanelShell : public QWidget
{
    Q_OBJECT
public:
    struct Options
    {
        QString title;
        QString stepLabel;
        int step = 1;
        int total = 1;
        QString subtitle;
        std::function<void()> onBack;
        QWidget *trailing = nullptr;
        QWidget *body = nullptr;
        FlowFooter *footer = nullptr;
        QScrollArea *scroll = nullptr;   // the panel's; a new one when none
        // On a narrow window the sheet starts at this share of the window height.
        double mobileHeightFactor = 0.85;
        // A step that shows its own progress and goes back from its own footer: the
        // frame leaves out its back arrow and its step dots, so neither shows twice.
        bool ownProgress = false;
    };

    explicit FlowPanelShell(Options options, QWidget *parent = nullptr);

    QScrollArea *scrollArea() const { return m_scroll; }
    FlowFooter *footer() const { return m_footer; }
    QSize sizeHint() const override;
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void applyTheme();
    int mobileFloor() const;
    bool mobile() const;

    QScrollArea *m_scroll;
    FlowFooter *m_footer;
    QLabel *m_label;
    CappedLabel *m_title;
    CappedLabel *m_subtitle;
    QToolButton *m_back;
    QToolButton *m_close;
    double m_mobileFactor;
    int m_themed = -1;
};

// The label style of the flow's text fields (grey 14 px label over an outlined field).
QString flowFieldStyle(bool dark);

// Shared by the flow parts' own files.

inline constexpr QRgb kFlowGreen = 0xFF10B981;

QColor flowGreyText(bool dark);

QColor flowHairline(bool dark);
