#pragma once

#include <QCoroTask>
#include <QPointer>
#include <QWidget>

#include <functional>

class QLabel;
class QPushButton;
class QFrame;
class Spinner;

// The guest's consent to the use of their image, asked before the badge is shown.
// "I agree" runs `onAccept`; a failure keeps the gate with an error box, so the guest
// can agree again. Declining shows why no badge can be issued here.
class ImageRightsGate : public QWidget
{
    Q_OBJECT
public:
    ImageRightsGate(QString guestName, std::function<QCoro::Task<void>()> onAccept, QWidget *parent = nullptr);

    bool isSaving() const { return m_saving; }
    bool declined() const { return m_declined; }
    QString errorMessage() const { return m_error; }

    QCoro::Task<void> acceptRights();

protected:
    void changeEvent(QEvent *event) override;

private:
    void retranslate();
    void refresh();

    QString m_name;
    std::function<QCoro::Task<void>()> m_onAccept;
    bool m_saving = false;
    bool m_declined = false;
    QString m_error;

    QWidget *m_askPage = nullptr;
    QWidget *m_whyPage = nullptr;
    QLabel *m_title = nullptr;
    QLabel *m_ask = nullptr;
    QList<QLabel *> m_points;
    QFrame *m_errorBox = nullptr;
    QLabel *m_errorText = nullptr;
    QPushButton *m_accept = nullptr;
    Spinner *m_acceptSpinner = nullptr;
    QPushButton *m_decline = nullptr;
    QLabel *m_whyTitle = nullptr;
    QLabel *m_whyText = nullptr;
    QPushButton *m_back = nullptr;
};
