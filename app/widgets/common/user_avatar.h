#pragma once

#include <QCoro/QCoroTask>
#include <QImage>
#include <QPointer>
#include <QUrl>
#include <QWidget>

#include <functional>
#include <memory>

// The signed-in user's picture as a circle: the uploaded image when there is one,
// otherwise the initials on a soft gradient.
class AvatarDoUsuario : public QWidget
{
    Q_OBJECT
public:
    // Fetches an image; calls `progress` while bytes arrive. A null image means the
    // load failed. Tests replace it; the default uses the network.
    // Both arguments live until the returned task completes.
    using Loader = std::function<QCoro::Task<QImage>(const QUrl &url,
                                                     const std::function<void()> &progress)>;
    static void setLoader(Loader loader);

    // Turns an avatar address into the address to load: "/..." is taken from the
    // scheduling service's base address, "http(s)://..." as it is (getAbsoluteUrl).
    static QString absoluteUrl(const QString &address);

    AvatarDoUsuario(const QString &avatarUrl, const QString &name, int diameter = 56,
                    QWidget *parent = nullptr);

    // The initials: the first letter of one word, or of the first and last words, in
    // upper case; "?" for an empty name.
    static QString iniciais(const QString &name);

    // A new address: the image shown stays until the new one starts arriving or loads.
    void setAvatarUrl(const QString &avatarUrl);

    QString initials() const { return iniciais(m_name); }
    bool showingImage() const { return !m_image.isNull(); }
    // A picture is on its way.
    bool loading() const { return m_loading; }
    QImage image() const { return m_image; }
    QSize sizeHint() const override { return QSize(m_diameter, m_diameter) + QSize(0, 4); }

Q_SIGNALS:
    void imageLoaded();
    void imageFailed();
    // Bytes of the picture on their way; `total` is -1 while the size is not known.
    void bytesArrived(qint64 received, qint64 total);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QCoro::Task<> loadAll(QString address, int generation);

    QString m_address;
    QString m_name;
    int m_diameter;
    QImage m_image;
    int m_generation = 0;
    bool m_loading = false;
    std::shared_ptr<int> m_alive = std::make_shared<int>(0);
};

using UserAvatar = AvatarDoUsuario;
