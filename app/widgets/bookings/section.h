/*
 * A framed panel stacking the widgets handed to add(); titleLabel() is null when the title given
 * was empty.
 */
#pragma once

#include <QFrame>

class QLabel;
class QVBoxLayout;

namespace BookingPanels {

class Section : public QFrame
{
    Q_OBJECT
public:
    Section(const QString &title, bool dark, QWidget *parent = nullptr);
    void add(QWidget *widget);
    QLabel *titleLabel() const { return m_title; }

private:
    QLabel *m_title = nullptr;
    QVBoxLayout *m_rows = nullptr;
};

} // namespace BookingPanels
