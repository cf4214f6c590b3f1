#pragma once

#include <QAbstractButton>
#include <QImage>
#include <QPixmap>

class QVariantAnimation;

namespace BookingPanels {

// A square tile of the attachment grid. A picture is fetched from its address and drawn
// cropped to the tile, with a ring while it arrives (the received part when the size is
// known); anything else, or a picture that cannot be fetched, shows its file icon.
class AttachmentTile : public QAbstractButton
{
    Q_OBJECT
public:
    enum class State { icon, loading, picture };
    AttachmentTile(const QString &address, bool dark, QWidget *parent = nullptr);
    State state() const { return m_state; }
    // The decoded picture's size (empty until one is shown).
    QSize pictureSize() const { return m_picture.size(); }
    QString address() const { return m_address; }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int w) const override { return w; }
    QSize sizeHint() const override { return {96, 96}; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    // The largest side, in device pixels, a tile's picture is decoded to.
    static constexpr int kTilePixels = 400;

    void fetch();

    QString m_address;
    bool m_dark;
    State m_state = State::icon;
    QImage m_picture;
    QPixmap m_scaled;
    qint64 m_received = 0;
    qint64 m_total = -1;
    double m_angle = 0;
    class QVariantAnimation *m_spin = nullptr;
};

} // namespace BookingPanels
