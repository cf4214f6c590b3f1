#pragma once

#include <QWidget>

// A face title: upper case, orange, with a short graded rule under it.
class TituloDeFace : public QWidget
{
    Q_OBJECT
public:
    explicit TituloDeFace(const QString &text, QWidget *parent = nullptr);
    QString text() const { return m_text; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *) override;

private:
    QString m_text;
};
