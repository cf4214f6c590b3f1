// Replaced by the stand-in server.
namespace standin { int placeholder() { return 0; } }
