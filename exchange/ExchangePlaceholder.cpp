// Keeps the library non-empty until its windows land.
namespace exchange_detail { int placeholder = 0; }
