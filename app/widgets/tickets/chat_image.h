#pragma once

#include <QAbstractButton>
#include <QImage>
#include <QPointer>

class FramePlayer;
class Spinner;

// A picture of the chat loaded from an address (shared cache, no cookie), drawn to fill
// its square with rounded corners: a spinner over a dark veil while it loads, a
// broken-image icon when it fails. A moving GIF plays (still on its first frame while the
// user asks for reduced motion). Activating it runs `clicked` like any button.
class ChatImage : public QAbstractButton
{
    Q_OBJECT
public:
    ChatImage(QString url, QSize size, int radius, QWidget *parent = nullptr);
    // A picture already at hand (a file being sent): no loading.
    ChatImage(QImage image, QSize size, int radius, QWidget *parent = nullptr);

    bool loaded() const { return !m_image.isNull(); }
    bool failed() const { return m_failed; }
    QSize pictureSize() const { return m_image.size(); }
    // The frame shown and how many the picture has (one for a still picture).
    int frameIndex() const;
    int frameCount() const;
    // Its frames follow one another now.
    bool playing() const;
    const QImage &shownImage() const { return m_image; }
    int radius() const { return m_radius; }
    // The corner drawn square (the bubble's tail), none by default.
    void setSquareCorner(std::optional<Qt::Corner> corner) { m_square = corner; update(); }
    void setVeiled(bool veiled);
    QSize sizeHint() const override { return m_size; }

    // Forgets the cached pictures (tests; sign-out clears the shared cache itself).
    static void clearCache();

Q_SIGNALS:
    void finishedLoading(bool ok);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void start();

    QString m_url;
    QSize m_size;
    int m_radius;
    QImage m_image;
    bool m_failed = false;
    bool m_veiled = false;
    std::optional<Qt::Corner> m_square;
    Spinner *m_spinner = nullptr;
    FramePlayer *m_player = nullptr;
};
