#pragma once

#include <QWidget>

// The orange capsule of a countdown ("45m").
class PilulaDeContagem : public QWidget
{
    Q_OBJECT
public:
    explicit PilulaDeContagem(const QString &text, QWidget *parent = nullptr);
    QString text() const { return m_text; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *) override;

private:
    QString m_text;
};
