/*
 * Declares a booking step made of attendee rows, set up from an Inputs struct that carries
 * starting values, step labels and callbacks. Each Row groups raw pointers to the widgets of one
 * entry, and the rows leave the class as JSON objects, the same shape that onSubmit and onChange
 * receive.
 */
#pragma once

#include "services/booking/step_rules.h"

#include <QJsonObject>
#include <QList>
#include <QWidget>

#include <functional>
#include <optional>

class FlowFooter;
class QLineEdit;
class QPushButton;
class QScrollArea;
class QVBoxLayout;
class StepField;

// The people who will come, one access badge each: rows of name, e-mail and position.
class AttendeesDrawer : public QWidget
{
    Q_OBJECT
public:
    static inline constexpr int kMaxRows = 50;

    struct Inputs
    {
        QString stepLabel;
        int step = 2;
        int total = 2;
        // An unset optional stays distinct from a list that is present but empty.
        std::optional<QList<QJsonObject>> initial;
        bool quickFill = false;
        std::function<void(const QList<QJsonObject> &)> onSubmit;
        std::function<void()> onBack;
        std::function<void(const QList<QJsonObject> &)> onChange;
        QScrollArea *scroll = nullptr;
    };
    explicit AttendeesDrawer(Inputs inputs, QWidget *parent = nullptr);
    ~AttendeesDrawer() override;

    struct Row
    {
        QWidget *card = nullptr;
        QLineEdit *name = nullptr;
        QLineEdit *email = nullptr;
        QLineEdit *position = nullptr;
        StepField *nameField = nullptr;
        StepField *emailField = nullptr;
        QPushButton *remove = nullptr;
        StepRules::Participant valor() const;
    };

    int rowCount() const { return int(_entries.size()); }
    // `i` must lie between 0 and rowCount() - 1, since the list is indexed directly with no bounds
    // handling here. Don't hold the reference across a change to the list, which can move or drop
    // the entry.
    const Row &row(int i) const { return _entries[i]; }
    QList<QJsonObject> itemList() const;
    QPushButton *addButton() const { return m_add; }
    FlowFooter *footer() const { return m_footer; }

    void _add();
    void _remove(int index);
    void _submit();
    void _fillMockData();

protected:
    void changeEvent(QEvent *event) override;

private:
    // Gives `target` the focus once its new row is shown.
    void focusLater(QWidget *target, QWidget *shown = nullptr);
    void appendRow(const StepRules::Participant &p);
    void refresh();
    bool validateAll();

    Inputs m_inputs;
    QList<Row> _entries;
    QVBoxLayout *m_rows = nullptr;
    QPushButton *m_add = nullptr;
    FlowFooter *m_footer = nullptr;
};
