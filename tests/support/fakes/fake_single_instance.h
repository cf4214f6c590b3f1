#pragma once

#include "platform/single_instance.h"

// Plays either copy: `primary` decides what tryAcquire answers; hand-overs are recorded
// and answered with `handOverAnswer`.
class FakeSingleInstance : public SingleInstance
{
    Q_OBJECT
public:
    using SingleInstance::SingleInstance;

    bool tryAcquire() override
    {
        ++acquireCalls;
        return primary;
    }
    bool handOver(const QStringList &arguments) override
    {
        handedOver << arguments;
        return handOverAnswer;
    }

    // What the first copy's socket would do with a later start's request.
    void receive(const QStringList &arguments)
    {
        const Request request = readRequest(requestFor(arguments));
        if (!request.valid)
            return;
        if (!request.link.isEmpty())
            Q_EMIT linkReceived(request.link);
        Q_EMIT showRequested();
    }

    bool primary = true;
    bool handOverAnswer = true;
    int acquireCalls = 0;
    QList<QStringList> handedOver;
};
