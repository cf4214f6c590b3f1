#pragma once

// The ticket channel. Only its close is here so far: the session closes it whenever a
// session ends, so that a later user never inherits a channel opened for another.
class WebSocketService
{
public:
    static WebSocketService &instance();

    // Closes the channel if it is open; safe to call at any time.
    void disconnect();

    int disconnectCount() const { return m_disconnects; }

private:
    WebSocketService() = default;
    int m_disconnects = 0;
};
