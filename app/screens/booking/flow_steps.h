#pragma once

#include "screens/booking/attendees_drawer.h"
#include "screens/booking/base_info_drawer.h"
#include "screens/booking/questionnaire_drawer.h"
#include "services/booking/engagement_options.h"

#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

class FlowFooter;
class QLineEdit;
class QScrollArea;

// The fit step until its full form comes: it keeps the contract of the full form (same
// inputs, a result of the same shape through the same callbacks) and hands on a sample
// assessment so a booking can be made end to end. The other steps have their own files.

class FitAssessmentDrawer : public QWidget
{
    Q_OBJECT
public:
    struct Inputs
    {
        QString stepLabel;
        int total = 5;
        std::optional<QJsonObject> partial;
        std::function<void(const QJsonObject &)> onComplete;
        std::function<void()> onClose;
        std::function<void(const QJsonObject &)> onPartial;
    };
    explicit FitAssessmentDrawer(Inputs inputs, QWidget *parent = nullptr);
    // The saved assessment this step hands on.
    static QJsonObject amostra();
    FlowFooter *footer() const { return m_footer; }

private:
    Inputs m_inputs;
    FlowFooter *m_footer = nullptr;
};
