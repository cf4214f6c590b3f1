#pragma once

#include <QAbstractButton>
#include <QWidget>

class AvatarDoUsuario;
class Spinner;

namespace profile {

// The picture with its upload control: a camera button over the bottom-right edge,
// and while an upload runs a dark veil with a spinner over the picture.
class AvatarGroup : public QWidget
{
    Q_OBJECT
public:
    static inline constexpr int kDiameter = 56;
    static inline constexpr int kCameraSize = 26;
    static inline constexpr int kCameraOutside = 14;

    AvatarGroup(const QString &avatarUrl, const QString &name, QWidget *parent = nullptr);
    void setUser(const QString &avatarUrl, const QString &name);
    void setUploading(bool uploading);
    bool uploading() const { return m_uploading; }
    AvatarDoUsuario *avatar() const { return m_avatar; }
    QAbstractButton *camera() const { return m_camera; }
    QString avatarUrl() const { return m_url; }

Q_SIGNALS:
    void uploadRequested();

private:
    AvatarDoUsuario *m_avatar;
    QWidget *m_veil;
    Spinner *m_veilSpinner;
    QAbstractButton *m_camera;
    QString m_url;
    QString m_name;
    bool m_uploading = false;
};

} // namespace profile
