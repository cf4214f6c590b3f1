#pragma once

#include "services/booking/engagement_options.h"

#include <QCoroTask>
#include <QString>

#include <functional>

class QWidget;

// How the areas' widgets reach the area approval panel, which is a screen: widgets never
// include screens, so the readiness block asks for the panel through here. The default
// opens the real panel.
struct AreaHooks
{
    // Opens the approval panel of `area` for the booking over `context` and completes when
    // it closes. `userId` is the signed-in user; `onSaved` runs after every successful save.
    std::function<QCoro::Task<void>(QWidget *context, AreaAprovacao area, QString bookingId,
                                    std::function<void()> onSaved, QString title, QString userId)>
        openApprovalPanel;

    static AreaHooks &instance();
};
