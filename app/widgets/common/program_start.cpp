#include "widgets/common/program_start.h"

#include "config/app_config.h"
#include "platform/freed_memory.h"
#include "widgets/common/font_warm_up.h"
#include "widgets/common/input_guard.h"
#include "widgets/common/keyboard_access.h"
#include "widgets/common/plain_text.h"
#include "widgets/common/unnamed_containers.h"

#include <QCoreApplication>

namespace ProgramStart {

void beforeApplication()
{
    FreedMemory::releaseLoaderTables();
    FontWarmUp::start();
}

void prepare()
{
    AppConfig::applyApplicationIdentity();
    QCoreApplication::setApplicationVersion(QStringLiteral(ORVELA_VERSION));
    PlainText::install();
    UnnamedContainers::install();
    InputGuard::install();
    KeyboardAccess::install();
    // The application object's teardown closes fontconfig; a warm-up still running then
    // (a start handed over to a running copy ends at once) is waited for first.
    qAddPostRoutine(FontWarmUp::wait);
}

} // namespace ProgramStart
