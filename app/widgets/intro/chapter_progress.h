#pragma once

#include <QColor>
#include <QWidget>

namespace IntroUi {

// One bar per chapter, each filled while the reader moves onto its chapter.
class ChapterProgress : public QWidget
{
    Q_OBJECT
public:
    explicit ChapterProgress(QWidget *parent = nullptr);
    void setState(double page, const QColor &accent);
    QSize sizeHint() const override { return {200, 3}; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    double m_page = 0;
    QColor m_accent;
};

} // namespace IntroUi
