#pragma once

#include <QLabel>
#include <QPushButton>
#include <QWidget>

#include <functional>

class QVBoxLayout;

// Controls the step forms of the booking flow share: a choice chip, a labelled field
// with its error line, and the style sheet of their inputs.

// A rounded, checkable chip; a marked chip is filled green and bold. An optional icon
// sits before the text and gives way to a check mark while marked.
class StepChip : public QPushButton
{
    Q_OBJECT
public:
    StepChip(const QString &text, const QString &icon = {}, QWidget *parent = nullptr);
    void setMarked(bool marked);
    bool marked() const { return isChecked(); }

private:
    void refreshIcon();
    QString m_icon;
};

// A caption over a field and an error line under it that shows only while set.
class StepField : public QWidget
{
    Q_OBJECT
public:
    StepField(const QString &caption, QWidget *field, QWidget *parent = nullptr);
    void setError(const QString &error);   // empty clears it
    QString error() const;
    QLabel *caption() const { return m_caption; }
    QWidget *field() const { return m_field; }

private:
    QLabel *m_caption;
    QWidget *m_field;
    QLabel *m_error;
};

// Style of the step forms' inputs, chips and secondary texts.
QString stepFormStyle(bool dark);

// A grey note in the step forms.
QLabel *stepNote(const QString &text, QWidget *parent);
// A section heading in the step forms.
QLabel *stepHeading(const QString &text, QWidget *parent);
