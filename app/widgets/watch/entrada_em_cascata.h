#pragma once

#include <QWidget>

class QVBoxLayout;

// A column whose children enter one after another, `step` ms apart: each fades in
// while it slides up 10 px, over 300 ms.
class EntradaEmCascata : public QWidget
{
    Q_OBJECT
public:
    explicit EntradaEmCascata(int stepMs = 45, QWidget *parent = nullptr);
    // Replaces the children; `animate` plays the entrance for the new ones.
    void setChildren(const QList<QWidget *> &childWidgets, bool animate);
    QList<QWidget *> childWidgets() const;

private:
    int m_step;
    QVBoxLayout *m_column;
};
