#pragma once

#include <QPointer>
#include <QWidget>

class QPushButton;

// The "What is my user?" link and the sheet it opens, explaining that the corporate
// user is the part of the corporate e-mail before the "@".
class UsernameHelp
{
public:
    // An inline link with a small help icon; a click opens the sheet over the window.
    static QPushButton *button(QWidget *context);
    // Opens the sheet as an adaptive panel over the context's window (a dialog at most
    // 460 pixels wide, or a bottom sheet on a narrow window) and returns the panel.
    static QWidget *show(QWidget *context);

    static constexpr int kMaxWidth = 460;
};
