// Keeps the library non-empty until the kit lands.
namespace http_detail { int placeholder = 0; }
