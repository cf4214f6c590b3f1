#pragma once

#include "widgets/intro/animated_background.h"
#include "widgets/intro/card_grid.h"
#include "widgets/intro/landing_header.h"
#include "widgets/intro/scroll_reveal.h"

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
    const QList<Section> &sections() const { return m_sections; }

    bool loading() const { return m_loading; }
    std::optional<QJsonObject> versionInfo() const { return m_versionInfo; }
    bool isMobile() const { return m_mobile; }
    QScrollArea *scrollArea() const { return m_scroll; }
    LandingUi::LandingHeader *header() const { return _header; }
    LandingUi::CardGrid *grid() const { return m_grid; }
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

    Navigator *m_navigator;
    QPointer<AuthProvider> m_auth;
    QNetworkAccessManager *m_http;
    std::optional<QJsonObject> m_versionInfo;
    bool m_loading = true;
    bool m_mobile = false;
    QList<Section> m_sections;

    LandingUi::AnimatedBackground *m_background;
    LandingUi::LandingHeader *_header;
    QScrollArea *m_scroll;
    QPointer<LandingUi::CardGrid> m_grid;
    QPointer<QWidget> m_footer;
    QPointer<QLabel> _badge;
};
