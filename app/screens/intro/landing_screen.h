#pragma once

#include "widgets/intro/landing_widgets.h"

#include <QJsonObject>
#include <QLabel>
#include <QPointer>
#include <QWidget>

#include <optional>

class AuthProvider;
class Navigator;
class QNetworkAccessManager;
class QScrollArea;

namespace LandingUi {
class AnimatedBackground;
class CardGrid;
class LandingHeader;
class ScrollReveal;
} // namespace LandingUi

// "/": the product page. A header with the sign-in (or open-app) button, two feature
// sections, a globe, a download card per platform and a footer with the service's
// version, over a slowly drifting background. Downloads open in the system's handler.
class LandingScreen : public QWidget
{
    Q_OBJECT
public:
    // `auth` may be null (nobody signed in).
    LandingScreen(Navigator *navigator, AuthProvider *auth, QWidget *parent = nullptr);
    ~LandingScreen() override;

    // One feature section's content, as the page hands it to its section.
    struct Section
    {
        QString deviceType, animation;
        bool deviceOnLeft;
        QString title, description, badge;
    };
    const QList<Section> &sections() const { return _sections; }

    bool loading() const { return _loading; }
    std::optional<QJsonObject> versionInfo() const { return _versionInfo; }
    bool isMobile() const { return _mobile; }
    QScrollArea *scrollArea() const { return _scroll; }
    LandingUi::LandingHeader *header() const { return _header; }
    LandingUi::CardGrid *grid() const { return _grid; }
    QList<LandingUi::ScrollReveal *> reveals() const;
    // The version badge, or none.
    QLabel *versionBadge() const { return _badge; }

    // Opens a download address in the system's handler; the three failures are toasts.
    void _launchDownload(const QString &address);

Q_SIGNALS:
    // The version request has ended (either way).
    void versionLoaded();

protected:
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void _loadVersionInfo();
    void build();
    QWidget *_buildDownloadSection();
    QWidget *_buildFooter();
    void checkReveals();
    void onAuthChanged();

    Navigator *_navigator;
    QPointer<AuthProvider> _auth;
    QNetworkAccessManager *_http;
    std::optional<QJsonObject> _versionInfo;
    bool _loading = true;
    bool _mobile = false;
    QList<Section> _sections;

    LandingUi::AnimatedBackground *_background;
    LandingUi::LandingHeader *_header;
    QScrollArea *_scroll;
    QPointer<LandingUi::CardGrid> _grid;
    QPointer<QWidget> _footer;
    QPointer<QLabel> _badge;
};
