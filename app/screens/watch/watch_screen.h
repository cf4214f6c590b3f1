#pragma once

#include "services/ui/router/retranslatable_page.h"

#include <QColor>
#include <QPointer>
#include <QWidget>

class QLabel;
class QPushButton;
class RootNavigator;
class WatchAmbience;
class WatchApp;
class WatchDevice;

// The watch build's "/watch": the watch app and nothing else.
class WatchScreen : public QWidget, public RetranslatablePage
{
    Q_OBJECT
public:
    // `nav` gives the session the watch acts in.
    explicit WatchScreen(RootNavigator *nav = nullptr, QWidget *parent = nullptr);
    WatchApp *app() const { return m_app; }
    // The watch app follows a new language by itself, on the face it shows.
    void retranslate() override {}

protected:
    void resizeEvent(QResizeEvent *) override;

private:
    WatchApp *m_app;
};

// The desktop's "/watch": the live watch app on a dark stage, at the watch's own size,
// with a way back. A new language is set in place: the watch app keeps running on the
// face it shows (its intro film does not play again).
class WatchPreviewScreen : public QWidget, public RetranslatablePage
{
    Q_OBJECT
public:
    explicit WatchPreviewScreen(RootNavigator *nav, QWidget *parent = nullptr);
    WatchApp *app() const { return m_app; }
    // The logical size the watch app lays out for.
    static constexpr int kScreen = 328;
    // The brand orange the device and the stage are tinted with.
    static QColor accent() { return QColor(0xF0, 0x5E, 0x1B); }
    WatchDevice *device() const { return m_device; }

    void back();
    void retranslate() override;

protected:
    void paintEvent(QPaintEvent *) override;
    void resizeEvent(QResizeEvent *) override;
    void keyPressEvent(QKeyEvent *) override;
    void changeEvent(QEvent *) override;
    void showEvent(QShowEvent *) override;
    void hideEvent(QHideEvent *) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // When nothing has focus, Escape goes to the window: the page listens there.
    QPointer<QWidget> m_window;
    QPointer<RootNavigator> m_nav;
    QLabel *m_title;
    QLabel *m_subtitle;
    QPushButton *m_back;
    WatchAmbience *m_stage;
    WatchDevice *m_device;
    WatchApp *m_app;
};

// The page of "/watch": the watch app itself in a watch build, the preview otherwise.
QWidget *createWatchPage(bool watchBuild, RootNavigator &nav);
