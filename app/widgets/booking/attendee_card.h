#pragma once

#include "services/booking/booking_form_rules.h"

#include <QWidget>

#include <functional>

class QLabel;
class QLineEdit;
class QToolButton;

// One attendee of the booking edit form in a card that folds open and shut: name,
// e-mail, role and position. Its title follows the typed name ("Attendee N" while the
// name is empty). The card checks its rules only when the form asks.
class AttendeeCard : public QWidget
{
    Q_OBJECT
public:
    AttendeeCard(const AttendeeFormData &data, int position, bool last, std::function<void()> remove,
                 QWidget *parent = nullptr);

    AttendeeFormData data() const;
    void setPosition(int position);
    int position() const { return m_position; }
    bool isOpen() const { return m_open; }
    void setOpen(bool open);
    QString title() const;
    // Runs the card's rules, shows their messages; true when all pass.
    bool validate();

    QLineEdit *nameField() const { return m_name; }
    QLineEdit *emailField() const { return m_email; }
    QLineEdit *roleField() const { return m_role; }
    QLineEdit *positionField() const { return m_positionField; }
    QToolButton *removeButton() const { return m_remove; }
    QToolButton *titleButton() const { return m_title; }
    QLabel *nameError() const { return m_nameError; }
    QLabel *emailError() const { return m_emailError; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void retranslate();
    void refreshTitle();

    int m_position;
    bool m_open;
    QToolButton *m_title;
    QToolButton *m_fold;
    QToolButton *m_remove;
    QWidget *m_body;
    QLineEdit *m_name;
    QLineEdit *m_email;
    QLineEdit *m_role;
    QLineEdit *m_positionField;
    QLabel *m_nameLabel;
    QLabel *m_emailLabel;
    QLabel *m_roleLabel;
    QLabel *m_positionLabel;
    QLabel *m_nameError;
    QLabel *m_emailError;
    QString m_nameMessage;
    QString m_emailMessage;
};
