#pragma once

#include <QScrollArea>
#include <QWidget>

#include <utility>

// A vertically scrolling viewport whose top and bottom `fade` of the height fade out.
class JanelaDoMostrador : public QScrollArea
{
    Q_OBJECT
public:
    explicit JanelaDoMostrador(qreal fade = 0.2, QWidget *parent = nullptr);
    // How deep the top and the bottom fade (0 to 1) with the scroll at `valor` of
    // `maxValue`, for a band of `band` pixels.
    static std::pair<qreal, qreal> intensities(int valor, int maxValue, qreal band);

protected:
    void resizeEvent(QResizeEvent *) override;

private:
    QWidget *m_veil = nullptr;
};
