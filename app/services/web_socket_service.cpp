#include "services/web_socket_service.h"

WebSocketService &WebSocketService::instance()
{
    static WebSocketService service;
    return service;
}

void WebSocketService::disconnect()
{
    ++m_disconnects;
}
