#pragma once

#include "models/available_period.h"

#include <QDate>
#include <QList>
#include <QTime>
#include <QWidget>

#include <functional>
#include <optional>

class AdaptivePanel;
class QAbstractButton;
class QLabel;
class QPushButton;
class QVBoxLayout;

// Choosing a morning or an afternoon of one day from the periods the service reported,
// and confirming it to the owner. Sends no request itself; the owner (the reschedule
// drawer) opens it in an adaptive panel and decides what a confirm does.
class SlotPickerContent : public QWidget
{
    Q_OBJECT

public:
    struct Config
    {
        QDate date;
        QList<AvailablePeriod> allPeriods;
        QString subtitle;
        QString engagementType; // wire name; "ORVELA_VISIT" when the booking has none
        bool isDark = true;
        // The chosen start, and 6 hours for whole-day formats, 2 for the others.
        std::function<void(QTime, int)> onConfirm;
        // After the close button closed the panel.
        std::function<void()> onClose;
    };

    explicit SlotPickerContent(Config config, QWidget *parent = nullptr);

    // Opens the picker in an adaptive panel over `context`'s window: a bottom sheet of
    // three quarters of the height on narrow windows, a dialog on wide ones.
    static AdaptivePanel *open(QWidget *context, Config config);

    QSize sizeHint() const override;

    std::optional<int> selectedIndex() const { return m_selected; }
    static int hoursFor(const QString &engagementType);

protected:
    void changeEvent(QEvent *event) override;

private:
    void select(int index);
    void confirm();
    void close();
    void retranslate();

    Config m_config;
    std::optional<int> m_selected;
    QList<QAbstractButton *> m_cards;
    QLabel *m_title = nullptr;
    QLabel *m_date = nullptr;
    QLabel *m_loading = nullptr;
    QPushButton *m_closeButton = nullptr;
    QPushButton *m_confirm = nullptr;
};
