#pragma once

#include <QLabel>
#include <QLayout>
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
    // The text as given (the button's own text doubles "&" so it is not a shortcut).
    QString option() const { return m_option; }
    // Room for the bold text of the marked state, so marking never clips the text.
    QSize sizeHint() const override;
    void setMarked(bool marked);
    bool marked() const { return isChecked(); }

private:
    void refreshIcon();
    QString m_icon;
    QString m_option;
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

// Lays its items out left to right and wraps them onto new lines, each item at its
// preferred width (never wider than the line).
class StepFlowLayout : public QLayout
{
public:
    explicit StepFlowLayout(QWidget *parent = nullptr, int spacing = 8);
    ~StepFlowLayout() override;

    void addItem(QLayoutItem *item) override;
    int count() const override { return int(m_items.size()); }
    QLayoutItem *itemAt(int index) const override { return m_items.value(index); }
    QLayoutItem *takeAt(int index) override;
    Qt::Orientations expandingDirections() const override { return {}; }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override { return arrange(QRect(0, 0, width, 0), true); }
    QSize minimumSize() const override;
    QSize sizeHint() const override { return minimumSize(); }
    void setGeometry(const QRect &rect) override;

private:
    int arrange(const QRect &rect, bool dryRun) const;
    QList<QLayoutItem *> m_items;
    int m_spacing;
};

// The body of a step form: it keeps its style sheet in step with the theme of the
// window it is shown in.
class StepBody : public QWidget
{
    Q_OBJECT
public:
    explicit StepBody(QWidget *parent = nullptr);
    // Fills itself with the panel colour of the theme (for sheets that have no frame).
    void setPaintsBackground(bool on) { m_background = on; }

protected:
    void showEvent(QShowEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void applyTheme();
    int m_dark = -1;
    bool m_background = false;
};
