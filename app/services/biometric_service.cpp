/*
 * Keeps the sign-in state of the one shared instance: a reader called afresh by each isEnabled,
 * and a flag that taking also clears, so one suppression skips one automatic prompt.
 */
#include "services/biometric_service.h"

BiometricService &BiometricService::instance()
{
    static BiometricService service;
    return service;
}

void BiometricService::setSwitchReader(SwitchReader reader)
{
    m_reader = std::move(reader);
}

QCoro::Task<bool> BiometricService::isEnabled()
{
    co_return m_reader ? m_reader() : false;
}

void BiometricService::suppressNextAutoPrompt()
{
    m_suppressNextAutoPrompt = true;
}

bool BiometricService::takeAutoPromptSuppressed()
{
    return std::exchange(m_suppressNextAutoPrompt, false);
}
