#pragma once

#include <QCoroTask>

#include <functional>

// Biometric sign-in. For now it answers only whether the user switched it on and
// remembers that the next automatic prompt is to be skipped; the sign-in screen adds the
// device check and the stored credentials.
class BiometricService
{
public:
    static BiometricService &instance();

    // Reads the "biometric_enabled" switch of the key/value store; the start-up points it
    // there. Without a reader the switch is off.
    using SwitchReader = std::function<bool()>;
    void setSwitchReader(SwitchReader reader);

    // Throws when the switch cannot be read; callers decide what that means.
    QCoro::Task<bool> isEnabled();

    // After a sign-out the sign-in screen must not ask for the fingerprint straight away.
    void suppressNextAutoPrompt();
    // True once after suppressNextAutoPrompt; the sign-in screen asks before prompting.
    bool takeAutoPromptSuppressed();

    static constexpr const char *kEnabledKey = "biometric_enabled";

private:
    BiometricService() = default;
    SwitchReader m_reader;
    bool m_suppressNextAutoPrompt = false;
};
