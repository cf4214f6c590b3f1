#pragma once

#include "widgets/common/toast_notification.h"
#include "app_start.h"

#include "platform/key_value_store.h"
#include "providers/theme_provider.h"
#include "widgets/common/theme.h"
#include "platform/reduced_motion.h"
#include "platform/device_auth.h"
#include "providers/auth_provider.h"
#include "services/api_service.h"
#include "services/sign_in/biometric_service.h"
#include "services/router/navigator.h"
#include "services/token_storage.h"
#include "standin_service.h"
#include "support/fake_credential_store.h"
#include "support/fakes/fake_device_auth.h"
#include "support/standin_fixture.h"

#include <QApplication>
#include <QLabel>
#include <QScopeGuard>
#include <QStringList>
#include <QTest>
#include <QWidget>

// Records where the screens send the user.
class RecordingNavigator : public Navigator
{
public:
    void go(const QString &location) override { visited << location; }
    void push(const QString &location) override { visited << location; }
    void pop() override {}
    void replace(const QString &location) override { visited << location; }
    QString currentLocation() const override { return visited.value(visited.size() - 1); }
    void refresh() override {}
    QStringList visited;
};

class NoMotion : public ReducedMotion
{
public:
    bool enabled() const override { return true; }
};

// The stand-in, a fresh provider, a fake device check, fake stores and a window that
// hosts the screen (toasts land on it).
struct SignInWorld
{
    std::unique_ptr<testsupport::StandinFixture> fx = std::make_unique<testsupport::StandinFixture>();
    std::shared_ptr<standin::StandinService> service = std::make_shared<standin::StandinService>();
    std::shared_ptr<FakeCredentialStore> credentials = std::make_shared<FakeCredentialStore>();
    std::shared_ptr<InMemoryKeyValueStore> settings = std::make_shared<InMemoryKeyValueStore>();
    std::shared_ptr<fakes::FakeDeviceAuth> device = std::make_shared<fakes::FakeDeviceAuth>();
    RecordingNavigator navigator;
    std::unique_ptr<QWidget> window = std::make_unique<QWidget>();
    std::unique_ptr<AuthProvider> auth;

    // `clock` pins the stand-in's clock from its start, demo days included.
    explicit SignInWorld(std::function<QDateTime()> clock = {})
        : service(clock ? std::make_shared<standin::StandinService>(standin::StandinService::demoSeed(), clock)
                        : std::make_shared<standin::StandinService>())
    {
        fx->server().setHandler(service);
        ApiService::instance().resetForTesting();
        TokenStorage::instance().setStore(credentials);
        BiometricService::instance().setCredentialStore(credentials);
        BiometricService::instance().setSwitchReader({});
        BiometricService::instance().consumeAutoPromptSuppression();
        KeyValueStore::setInstance(settings);
        DeviceAuth::setInstance(device);
        ReducedMotion::setInstance(std::make_shared<NoMotion>());
        window->resize(1280, 820);
        auth = std::make_unique<AuthProvider>();
        QTRY_VERIFY(!auth->isLoading());
    }
    ~SignInWorld()
    {
        window.reset();
        auth.reset();
        // The stand-in answers what was asked before it goes: a request cut off with its
        // server can hang until its time-out, and a later test would count its task.
        const bool settled = QTest::qWaitFor([] { return AppStart::detachedRunning() == 0; });
        ApiService::sessionExpiredHandler = nullptr;
        DeviceAuth::setInstance(nullptr);
        ReducedMotion::setInstance(nullptr);
        KeyValueStore::setInstance(nullptr);
        BiometricService::instance().setCredentialStore(nullptr);
        TokenStorage::instance().setStore(nullptr);
        fx.reset();
        QVERIFY2(settled, "a task was still running when the test ended");
    }

    QString passwordOf(const QString &login) const
    {
        for (const auto &a : service->demoAccounts())
            if (a.login == login)
                return a.password;
        qFatal("no demo account %s", qPrintable(login));
        return {};
    }

    void turnBiometricsOn(const QString &login, const QString &password)
    {
        settings->setBool(QLatin1String(BiometricService::kEnabledKey), true);
        credentials->setEntry(QLatin1String(BiometricService::kNicknameKey), login);
        credentials->setEntry(QLatin1String(BiometricService::kPasswordKey), password);
    }

    // Toasts shown so far, as "type: message".
    QStringList toasts() const
    {
        QStringList out;
        for (ToastCard *t : window->findChildren<ToastCard *>(QStringLiteral("toast")))
            out << toString(t->type()).section(u'.', 1) + QStringLiteral(": ") + t->message();
        return out;
    }

    // Every text a user can read in the window.
    QStringList visibleTexts() const
    {
        QStringList out;
        for (QLabel *l : window->findChildren<QLabel *>())
            out << l->text();
        for (QWidget *w : window->findChildren<QWidget *>())
            out << w->accessibleName() << w->toolTip();
        return out;
    }
};

// Puts the program's own font and style sheet on the application (their taller lines
// in some languages are what a layout must make room for) until the guard goes.
inline auto programLook()
{
    const QFont font = QApplication::font();
    const QPalette palette = QApplication::palette();
    const QString sheet = qApp->styleSheet();
    AppTheme::installFonts();
    ThemeProvider::instance().applyTo(*qApp);
    return qScopeGuard([=] {
        qApp->setStyleSheet(sheet);
        QApplication::setPalette(palette);
        QApplication::setFont(font);
    });
}

// Labels under `root` that are shown lower than their text needs (cut at the top and
// the bottom).
inline QStringList cutLabels(QWidget *root)
{
    QStringList out;
    for (QLabel *l : root->findChildren<QLabel *>())
        if (l->isVisible() && l->wordWrap() && l->height() < l->heightForWidth(l->width()))
            out << QStringLiteral("%1 \"%2\": %3 of %4 pixels high")
                       .arg(l->objectName(), l->text())
                       .arg(l->height())
                       .arg(l->heightForWidth(l->width()));
    return out;
}
